#pragma once

#include <functional>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_state.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The three tabs of the sheet screen (read view, memo cards, podcast). A tap
// calls back with the tapped tab, again for the selected one; only a change
// plays the selection click. A new current tab from the screen is followed.
class SheetToggle final : public tk::StatefulWidget {
 public:
  SheetToggle(std::function<void(SheetTabState)> onTabChanged, SheetTabState currentTab)
      : _onTabChanged(std::move(onTabChanged)), _currentTab(currentTab) {}
  const std::function<void(SheetTabState)>& onTabChanged() const noexcept { return _onTabChanged; }
  SheetTabState currentTab() const noexcept { return _currentTab; }
  static std::string labelKey(SheetTabState tab);
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::function<void(SheetTabState)> _onTabChanged;
  SheetTabState _currentTab;
};

// One tab: its label on a box with rounded top corners; the selected one takes
// the page colour and, 10 ms after it becomes selected, the two corner pieces
// that join it to the page.
class SheetToggleTab final : public tk::StatefulWidget {
 public:
  static constexpr auto kCornerDelay = std::chrono::milliseconds(10);

  SheetToggleTab(std::string label, bool selected, std::function<void()> onTap)
      : _label(std::move(label)), _selected(selected), _onTap(std::move(onTap)) {}
  const std::string& label() const noexcept { return _label; }
  bool selected() const noexcept { return _selected; }
  const std::function<void()>& onTap() const noexcept { return _onTap; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::string _label;
  bool _selected;
  std::function<void()> _onTap;
};

}  // namespace quorvel
