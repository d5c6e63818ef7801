/*
 * Wraps a toolkit text field in a container that adds the label and error text. The state owns the
 * text controller, so typed text outlives rebuilds, while colours, hint, icons and callbacks are
 * taken afresh from the options at each build. Edits reach the owner through onChanged, with an
 * emptied field reported as nullopt.
 */
#include "app/lib/domains/shared/ui/components/textfields/base_text_field.hpp"

#include <memory>

#include "app/lib/domains/shared/ui/components/textfields/field_container.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

namespace {

class BaseTextFieldState final : public tk::State<BaseTextField> {
 protected:
  void initState() override {
    // Runs once per state, so a later change of initialValue does not overwrite what the user
    // typed. No initial value starts the field empty.
    _controller = std::make_unique<tk::TextEditingController>(widget().options().initialValue.value_or(""));
  }

  // The controller is created here, not by the owner, so releasing it is this state's job.
  void dispose() override { _controller->dispose(); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    // An error overrides both border colours, so the field stays in the error colour whether or
    // not it has focus.
    const tk::Color idle = o.hasError ? kFieldErrorColor : CustomTokens::borderLow(context);
    const tk::Color focused = o.hasError ? kFieldErrorColor : CustomTokens::textNormal(context);
    const auto text = CustomTextStyles::body({.color = o.textColor, .fontSize = BodyFontSizeHelper::M_regular});
    // With a suffix icon the right padding drops from 24 to 0, leaving that side's spacing to the
    // icon.
    tk::InputDecoration decoration{
        .hintStyle = CustomTextStyles::body({.color = o.hintColor, .fontSize = BodyFontSizeHelper::M_regular}),
        .fillColor = CustomTokens::layoutSurfaceWhite(context),
        .contentPadding = o.suffixIcon ? tk::EdgeInsets{24, 24, 0, 24} : tk::EdgeInsets::all(24),
        .border = tk::BorderSide{idle, 1},
        .focusedBorder = tk::BorderSide{focused, 1},
        .borderRadius = tk::BorderRadius::circular(16),
        .suffix = o.suffixIcon,
    };
    // An empty hint is left unset rather than passed on as an empty text.
    if (!o.hintText.empty()) decoration.hintText = o.hintText;
    // The field gets a bare pointer to the controller, which stays owned by the state. Text is
    // masked only if obscureText is set and isTextVisible is not, so a visibility toggle has no
    // effect on a plain field.
    tk::TextFieldOptions field{
        .controller = _controller.get(),
        .focusNode = o.focusNode,
        .keyboardType = o.keyboardType,
        .textInputAction = o.textInputAction,
        .textCapitalization = o.textCapitalization,
        .obscureText = o.obscureText && !o.isTextVisible,
        .maxLength = BaseTextField::kMaxLength,
        .onChanged = [cb = o.onChanged](const std::string& value) {
          // The callback is optional; without one, edits stay in the controller.
          if (!cb) return;
          // An emptied field reports no text rather than an empty one.
          cb(value.empty() ? std::nullopt : std::optional<std::string>(value));
        },
        .style = text,
        .cursorColor = o.textColor,
        .decoration = std::move(decoration),
    };
    return FieldContainer({.labelText = o.labelText,
                           .labelColor = o.labelColor,
                           .hasError = o.hasError,
                           .errorText = o.errorText,
                           .errorSpacing = o.errorSpacing},
                          tk::TextField(std::move(field)));
  }

 private:
  std::unique_ptr<tk::TextEditingController> _controller;
};

}  // namespace

std::shared_ptr<tk::StateBase> BaseTextField::createState() const { return std::make_shared<BaseTextFieldState>(); }

}  // namespace quorvel
