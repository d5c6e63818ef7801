#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace quorvel {

struct BaseTextFieldOptions {
  std::string labelText;
  std::string hintText;
  std::optional<std::string> initialValue;  // read once, when the field is first shown
  bool hasError = false;
  std::optional<std::string> errorText;
  bool obscureText = false;
  bool isTextVisible = false;  // with obscureText: the text shows in clear
  // At the end of the field, flush with its edge: the suffix brings its own margins.
  tk::WidgetPtr suffixIcon;
  tk::TextInputType keyboardType = tk::TextInputType::text;
  std::optional<double> errorSpacing;
  tk::Color labelColor;
  tk::Color textColor;  // text and cursor
  tk::Color hintColor;
  tk::TextCapitalization textCapitalization = tk::TextCapitalization::none;
  std::optional<tk::TextInputAction> textInputAction;
  tk::FocusNode* focusNode = nullptr;  // owned by the caller
  // The text, or nothing when the field is empty.
  tk::Callback<void(const std::optional<std::string>&)> onChanged;
};

// The form field of the account screens: label, field and error line. It owns
// its text controller, made with `initialValue`; input stops at 200 characters.
class BaseTextField final : public tk::StatefulWidget {
 public:
  static constexpr int kMaxLength = 200;

  explicit BaseTextField(BaseTextFieldOptions options) : _options(std::move(options)) {}
  const BaseTextFieldOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  BaseTextFieldOptions _options;
};

}  // namespace quorvel
