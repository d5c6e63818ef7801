#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace quorvel {

struct ClassicTextfieldOptions {
  tk::TextInputType keyboardType = tk::TextInputType::text;
  tk::TextEditingController* controller = nullptr;  // owned by the caller; holds the text
  std::string hintText;
  std::optional<std::string> labelText;  // shown above the field
  int minLines = 1;
  int maxLines = 1;  // the field shows the larger of the two
  bool obscureText = false;  // dots, and an eye switch to show the text
  std::optional<tk::TextInputAction> textInputAction;
  tk::TextCapitalization textCapitalization = tk::TextCapitalization::none;
  bool readOnly = false;  // a lock icon unless the text is secret
  tk::Callback<void(const std::string&)> onChanged;
  tk::Callback<void(bool hasFocus)> onFocusChange;
  std::optional<tk::Color> fillColor;
};

// The general field of the app's forms, single- or multi-line, with an
// optional label above it. It owns its focus node.
class ClassicTextfield final : public tk::StatefulWidget {
 public:
  explicit ClassicTextfield(ClassicTextfieldOptions options) : _options(std::move(options)) {}
  const ClassicTextfieldOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ClassicTextfieldOptions _options;
};

}  // namespace quorvel
