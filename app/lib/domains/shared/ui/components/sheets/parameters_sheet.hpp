#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/parameters_sheet_item.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct ParametersSheetOptions {
  std::string title;  // already translated
  std::vector<ParametersSheetItem> items;
  std::optional<std::string> initialValue;  // selected when the sheet opens
  tk::Callback<void(const std::string& value)> onSelect;
  double horizontalPadding = 16;
};

// The bottom sheet listing choices: marks the selected one and reports every
// tap, the selected row's included. It never closes itself.
class ParametersSheet final : public tk::StatefulWidget {
 public:
  explicit ParametersSheet(ParametersSheetOptions options) : _options(std::move(options)) {}
  const ParametersSheetOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  ParametersSheetOptions _options;
};

}  // namespace quorvel
