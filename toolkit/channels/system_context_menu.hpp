#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

// The platform's own edit menu (cut, copy, paste…) over the platform channel:
// "ContextMenu.show" with the anchor's global rectangle and the item titles,
// "ContextMenu.hide". The host tells when it hid the menu by itself
// ("ContextMenu.onDismissSystemContextMenu") and which item was picked
// ("ContextMenu.onPerformItem" with its index). One controller listens at a
// time: the last one made. Never fails outward.
class SystemContextMenu {
public:
  struct Rect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
  };
  struct Item {
    std::string title;
    std::function<void()> onPressed;
  };

  SystemContextMenu(std::shared_ptr<BinaryMessenger> messenger,
                    std::function<void()> onSystemHide);
  SystemContextMenu(const SystemContextMenu &) = delete;
  SystemContextMenu &operator=(const SystemContextMenu &) = delete;
  // Hides a shown menu and stops listening.
  ~SystemContextMenu();

  // Shows the menu, or moves it and replaces its items when it shows already.
  void show(Rect globalRect, std::vector<Item> items);
  // Nothing is sent when the menu is not shown.
  void hide();
  [[nodiscard]] bool isShown() const;

private:
  struct State;
  std::shared_ptr<State> _state;
  MethodChannel _channel;
};

} // namespace tk
