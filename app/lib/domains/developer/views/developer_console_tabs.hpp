#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// A tab bar over the pages of a console: tapping a title shows its page. A
// page is built when first shown and kept (with its state) until the tabs go.
class DeveloperConsoleTabs final : public tk::StatefulWidget {
 public:
  struct Tab {
    std::string title;
    std::function<tk::WidgetPtr()> page;
  };

  explicit DeveloperConsoleTabs(std::vector<Tab> tabs, int initialIndex = 0)
      : _tabs(std::move(tabs)), _initialIndex(initialIndex) {}
  const std::vector<Tab>& tabs() const noexcept { return _tabs; }
  int initialIndex() const noexcept { return _initialIndex; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::vector<Tab> _tabs;
  int _initialIndex;
};

}  // namespace quorvel
