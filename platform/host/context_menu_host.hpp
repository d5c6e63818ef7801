#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"

namespace platform::host {

// The host's end of the system edit menu on "tk/platform" (see
// tk::SystemContextMenu). "ContextMenu.show" ({"rect": {x, y, width, height}
// in the app's logical pixels, "items": [titles]}) and "ContextMenu.hide"
// reach the presenter, which draws a small menu of its own at the rectangle
// (the page's); the person's choice comes back through `pick` and is sent to
// the app as "ContextMenu.onPerformItem" with the item's index, a tap
// elsewhere through `dismiss` as "ContextMenu.onDismissSystemContextMenu".
// Each shown menu has its own id, so an answer about a menu since replaced is
// dropped. The platform channel's other methods belong to the system host,
// which registers on `systemMessenger()`: the edit-menu calls are seen there
// on their way to it.
class ContextMenuHost {
 public:
  struct Menu {
    std::int64_t id = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::vector<std::string> items;
    friend bool operator==(const Menu&, const Menu&) = default;
  };
  struct Presenter {
    std::function<void(const Menu&)> show;  // shows, or moves and replaces the shown one
    std::function<void()> hide;
  };

  ContextMenuHost(std::shared_ptr<tk::BinaryMessenger> messenger, Presenter presenter);
  ContextMenuHost(const ContextMenuHost&) = delete;
  ContextMenuHost& operator=(const ContextMenuHost&) = delete;
  ~ContextMenuHost();

  [[nodiscard]] std::shared_ptr<tk::BinaryMessenger> systemMessenger() const;
  [[nodiscard]] const std::optional<Menu>& shown() const;

  // The person chose item `index` of menu `menuId`: the menu closes (as a
  // system menu does), the app runs the item, then hears of the closing
  // unless it showed a menu again meanwhile.
  tk::Future<void> pick(std::int64_t menuId, std::int64_t index);
  // The person closed menu `menuId` without a choice.
  tk::Future<void> dismiss(std::int64_t menuId);

 private:
  struct State;
  class Observer;
  std::shared_ptr<State> _state;
  std::shared_ptr<tk::BinaryMessenger> _observer;
};

}  // namespace platform::host
