#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/options_selector/option.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct OptionsSelectorOptions {
  std::vector<Option> options;
  bool isMultipleChoice = false;
  bool showCheckbox = false;  // reserve a check box at each row's end (drawn in multiple choice)
  tk::EdgeInsets optionPadding = tk::EdgeInsets::all(24);
  std::optional<std::string> disabledTagText;  // tag on disabled rows
  bool isBold = false;
  tk::Color borderColor;  // unselected rows; fully transparent: no border
  tk::Color selectedBorderColor;
  tk::Color backgroundColor;
  tk::Color selectedBackgroundColor;
  std::optional<tk::Color> textColor;          // enabled rows; textNormal when empty
  std::optional<tk::Color> disabledTextColor;  // textLow when empty
  double spacing = 8;                          // gap under each row
  std::vector<std::string> initialSelection;
  tk::Callback<void(const std::vector<std::string>& selected, int index)> onSelect;
};

// A vertical list of tappable rows for single or multiple choice. A tap
// updates the selection and reports it; the new selection shows when the
// screen rebuilds the list (screens do from onSelect). To start over with
// another initial selection, give the list a new key.
class OptionsSelector final : public tk::StatefulWidget {
 public:
  explicit OptionsSelector(OptionsSelectorOptions options) : _options(std::move(options)) {}
  const OptionsSelectorOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  OptionsSelectorOptions _options;
};

}  // namespace quorvel
