#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct SheetContentEditionChoice {
  std::string labelKey;
  bool marked = false;
  std::function<void()> onTap;
};

// A column of tappable rows, one per choice, in a bottom sheet.
class SheetContentEditionChoiceList final : public tk::StatelessWidget {
 public:
  explicit SheetContentEditionChoiceList(std::vector<SheetContentEditionChoice> choices)
      : _choices(std::move(choices)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::vector<SheetContentEditionChoice> _choices;
};

}  // namespace quorvel
