/*
 * Asks the host to show or hide its edit menu and runs the callback of the item the user picks.
 * Only the titles cross the channel; the host answers with an index into the stored items, so
 * their order must match what was sent. The shown flag decides whether dismissals, picks and
 * hide() have any effect.
 */
#include "toolkit/channels/system_context_menu.hpp"

#include "toolkit/async/spawn.hpp"
#include "toolkit/channels/detail/quiet_invoke.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace tk {

struct SystemContextMenu::State {
  std::function<void()> onSystemHide;
  std::vector<Item> items;
  bool shown = false;
};

namespace system_context_menu_detail {

Future<void> send(MethodChannel channel, std::string method,
                  EncodableValue arguments) {
  co_await detail::invokeQuietly(std::move(channel), "ContextMenu",
                                 std::move(method), std::move(arguments));
}

} // namespace system_context_menu_detail

SystemContextMenu::SystemContextMenu(std::shared_ptr<BinaryMessenger> messenger,
                                     std::function<void()> onSystemHide)
    : _state(std::make_shared<State>()),
      _channel(std::string(SystemChannels::platform), std::move(messenger)) {
  _state->onSystemHide = std::move(onSystemHide);
  // A weak pointer keeps the handler from extending the state's life; a call arriving after the
  // menu is destroyed finds nothing and returns null.
  std::weak_ptr<State> weak = _state;
  _channel.setMethodCallHandler([weak](MethodCall call) -> EncodableValue {
    auto state = weak.lock();
    if (!state)
      return {};
    if (call.method == "ContextMenu.onDismissSystemContextMenu") {
      if (!state->shown)
        return {};
      // Cleared before the callback, so a callback that shows the menu again does not have its new
      // flag overwritten.
      state->shown = false;
      if (state->onSystemHide)
        state->onSystemHide();
    } else if (call.method == "ContextMenu.onPerformItem") {
      const auto index = call.arguments.asInt();
      // The index is tested for presence before it is read and for a negative value before the
      // cast to an unsigned type. With three items, 0 to 2 pass.
      if (!state->shown || !index || *index < 0 ||
          static_cast<std::size_t>(*index) >= state->items.size())
        return {};
      // The action may show or hide the menu again: run a copy.
      auto action = state->items[static_cast<std::size_t>(*index)].onPressed;
      if (action)
        action();
    }
    return {};
  });
}

SystemContextMenu::~SystemContextMenu() {
  // Sends a last hide if the menu is showing; onSystemHide is not called for it.
  hide();
  _channel.setMethodCallHandler(nullptr);
}

void SystemContextMenu::show(Rect globalRect, std::vector<Item> items) {
  // The titles must be copied out before the items are moved into the state below.
  EncodableList titles;
  for (const auto &item : items)
    titles.emplace_back(item.title);
  _state->items = std::move(items);
  // State is updated before sending, so a pick that comes back at once finds the new items.
  _state->shown = true;
  spawn(system_context_menu_detail::send(
      _channel, "ContextMenu.show",
      EncodableMap{{"rect", EncodableMap{{"x", globalRect.left},
                                         {"y", globalRect.top},
                                         {"width", globalRect.width},
                                         {"height", globalRect.height}}},
                   {"items", std::move(titles)}}));
}

void SystemContextMenu::hide() {
  if (!_state->shown)
    return;
  _state->shown = false;
  spawn(system_context_menu_detail::send(_channel, "ContextMenu.hide", {}));
}

bool SystemContextMenu::isShown() const { return _state->shown; }

} // namespace tk
