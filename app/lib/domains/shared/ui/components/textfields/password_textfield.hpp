#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace quorvel {

struct PasswordTextfieldOptions {
  std::string labelText;
  std::string hintText;
  bool hasError = false;
  std::optional<std::string> errorText;
  tk::Color textColor;
  tk::Color labelColor;
  tk::Color hintColor;
  tk::Color iconColor;  // the eye switch
  std::optional<tk::TextInputAction> textInputAction;
  // As the base field reports it: nothing when the field is empty.
  tk::Callback<void(const std::optional<std::string>&)> onChanged;
};

// A password field: hidden until its eye switch shows it, and masked in
// session recordings. It starts hidden each time it is shown anew.
class PasswordTextfield final : public tk::StatefulWidget {
 public:
  explicit PasswordTextfield(PasswordTextfieldOptions options) : _options(std::move(options)) {}
  const PasswordTextfieldOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  PasswordTextfieldOptions _options;
};

}  // namespace quorvel
