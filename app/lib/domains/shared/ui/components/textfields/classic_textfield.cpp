/*
 * Builds a themed text field with an optional label, and keeps two facts the options don't hold:
 * whether secret text is shown, and the last focus state reported. initState sets both and hooks a
 * listener to the state's own focus node, which turns focus changes into onFocusChange calls.
 * build reads the current options, asks endIcon for the trailing icon and fits the padding to its
 * answer. Edits go straight to the caller's onChanged. dispose takes down what initState set up,
 * in reverse.
 */
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"

#include <algorithm>
#include <memory>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

class ClassicTextfieldState final : public tk::State<ClassicTextfield> {
 protected:
  void initState() override {
    // Secret text starts hidden. For a plain field the flag is true but has no effect while
    // obscureText is off, because build and endIcon consult it together with obscureText.
    _isTextVisible = !widget().options().obscureText;
    _focus = std::make_unique<tk::FocusNode>("ClassicTextfield");
    // Taken before the listener is attached, so that the first notification is compared with the
    // node's real state.
    _hadFocus = _focus->hasFocus();
    _focusListener = tk::ScopedListener(*_focus, [this] {
      const bool now = _focus->hasFocus();
      // A notification that leaves hasFocus unchanged stops here, so the caller hears true and
      // false strictly in turn.
      if (now == _hadFocus) return;
      _hadFocus = now;
      // The options are read at each notification, not captured, so the callback comes from the
      // current widget; it may be empty.
      if (widget().options().onFocusChange) widget().options().onFocusChange(now);
    });
  }

  void dispose() override {
    // The listener's lambda uses the node, so it is detached before the node is disposed.
    _focusListener.reset();
    _focus->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    tk::WidgetPtr suffix = endIcon(context);
    // With a suffix the right padding drops to 0, since endIcon's widgets bring their own margins:
    // 12 before the icon and 6 after it. A read-only field has the same border colour with and
    // without focus, so its border does not react to being focused.
    tk::InputDecoration decoration{
        .hintStyle = CustomTextStyles::body(
            {.color = o.readOnly ? CustomTokens::textLow(context) : CustomTokens::textModerate(context).withOpacity(0.4),
             .fontSize = BodyFontSizeHelper::M_regular}),
        .fillColor = o.fillColor ? *o.fillColor
                                 : (o.readOnly ? CustomTokens::layoutDeep(context) : CustomTokens::layoutSurfaceWhite(context)),
        .contentPadding = suffix ? tk::EdgeInsets{24, 24, 0, 24} : tk::EdgeInsets::all(24),
        .border = tk::BorderSide{CustomTokens::borderLow(context), 1},
        .focusedBorder =
            tk::BorderSide{o.readOnly ? CustomTokens::borderLow(context) : CustomTokens::textNormal(context), 1},
        .borderRadius = tk::BorderRadius::circular(16),
        .suffix = suffix,
    };
    if (!o.hintText.empty()) decoration.hintText = o.hintText;
    const tk::Color ink = CustomTokens::textNormal(context);
    // maxLines is raised to minLines when it is smaller: minLines 3 with the default maxLines 1
    // gives 3 and 3. The focus node is lent as a raw pointer; this state keeps owning it.
    tk::WidgetPtr field = tk::TextField({
        .controller = o.controller,
        .focusNode = _focus.get(),
        .keyboardType = o.keyboardType,
        .textInputAction = o.textInputAction,
        .textCapitalization = o.textCapitalization,
        .obscureText = o.obscureText && !_isTextVisible,
        .readOnly = o.readOnly,
        .minLines = o.minLines,
        .maxLines = std::max(o.minLines, o.maxLines),
        .onChanged = o.onChanged,
        .style = CustomTextStyles::body({.color = ink, .fontSize = BodyFontSizeHelper::M_regular}),
        .cursorColor = ink,
        .cursorWidth = 2,
        .decoration = std::move(decoration),
    });
    // The test is for presence, not for text: an empty label string still adds the label line and
    // its gap of 6.
    if (!o.labelText) return field;
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                      {
                          tk::Text(*o.labelText, CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                                         .fontSize = BodyFontSizeHelper::S_semi_bold,
                                                                         .lineHeight = 1.3})),
                          tk::SizedBox({.height = 6}),
                          field,
                      });
  }

 private:
  // The eye switch for secret text, else the lock of a read-only field, else nothing.
  tk::WidgetPtr endIcon(tk::BuildContext& context) {
    const auto& o = widget().options();
    // obscureText wins over readOnly: a field with both gets the eye and no lock, so its text can
    // still be revealed. The icon shows what a tap will do, not the present state.
    if (o.obscureText) {
      return tk::GestureDetector(
          {.onTap = [this] { setState([this] { _isTextVisible = !_isTextVisible; }); },
           .behavior = tk::HitTestBehavior::opaque},
          tk::Padding(tk::EdgeInsets::only(12, 0, 6, 0),
                      tk::SvgPicture::asset(_isTextVisible ? CustomImages::iconEyeOff() : CustomImages::iconEye(),
                                            {.width = 16, .height = 16, .color = CustomTokens::textModerate(context)})));
    }
    if (o.readOnly) {
      // The lock takes the tap so that it does not reach the field; it does nothing.
      return tk::GestureDetector(
          {.onTap = [] {}, .behavior = tk::HitTestBehavior::opaque},
          tk::Padding(tk::EdgeInsets::only(12, 0, 6, 0),
                      tk::SvgPicture::asset(CustomImages::iconLocker(),
                                            {.height = 20, .color = CustomTokens::iconSubtle(context)})));
    }
    // build tests for this null to keep the even padding of 24.
    return nullptr;
  }

  std::unique_ptr<tk::FocusNode> _focus;
  // Declared after _focus, so it is destroyed before the node it listens to.
  tk::ScopedListener _focusListener;
  bool _hadFocus = false;
  bool _isTextVisible = true;
};

}  // namespace

std::shared_ptr<tk::StateBase> ClassicTextfield::createState() const {
  return std::make_shared<ClassicTextfieldState>();
}

}  // namespace quorvel
