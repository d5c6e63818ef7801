#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The red of form errors: field borders and error lines.
inline constexpr tk::Color kFieldErrorColor{0xFFEC4726};

struct FieldContainerOptions {
  std::string labelText;
  tk::Color labelColor;
  bool hasError = false;
  std::optional<std::string> errorText;
  std::optional<double> errorSpacing;  // the gap under the field while hasError is set
};

// A form field with its label above and, on error, the red error line under it.
class FieldContainer final : public tk::StatelessWidget {
 public:
  FieldContainer(FieldContainerOptions options, tk::WidgetPtr child)
      : _options(std::move(options)), _child(std::move(child)) {}
  const FieldContainerOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  FieldContainerOptions _options;
  tk::WidgetPtr _child;
};

}  // namespace quorvel
