/*
 * Passes the app's edit-menu calls to a presenter and sends the person's answer back to the app.
 * Observer wraps the handler registered for the platform channel, so State::observe acts on show
 * and hide before that handler gets the same message; calls registered elsewhere than on
 * systemMessenger() go unseen. State holds the single shown menu and the counters. pick and
 * dismiss close that menu first and only then tell the app, keeping State alive by a shared copy
 * while they wait.
 */
#include "platform/host/context_menu_host.hpp"

#include <cmath>

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/standard_method_codec.hpp"
#include "toolkit/channels/system_channels.hpp"

namespace platform::host {

namespace context_menu_host_detail {

// Integers are widened, so 12 reads as 12.0. A missing key, another type, NaN or an infinity gives
// none; NaN has to stop here because "NaN < 0" is false and would pass the size check in menuOf.
std::optional<double> number(const tk::EncodableMap& map, const char* key) {
  const auto* value = map.find(key);
  if (value == nullptr) return std::nullopt;
  std::optional<double> out;
  if (const auto* d = value->getIf<double>()) out = *d;
  else if (const auto i = value->asInt()) out = static_cast<double>(*i);
  if (!out || !std::isfinite(*out)) return std::nullopt;
  return out;
}

// The menu a "ContextMenu.show" asks for; none when its arguments are not a
// rectangle with a list of titles.
std::optional<ContextMenuHost::Menu> menuOf(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* rectValue = map == nullptr ? nullptr : map->find("rect");
  const auto* rect = rectValue == nullptr ? nullptr : rectValue->getIf<tk::EncodableMap>();
  const auto* itemsValue = map == nullptr ? nullptr : map->find("items");
  const auto* items = itemsValue == nullptr ? nullptr : itemsValue->getIf<tk::EncodableList>();
  if (rect == nullptr || items == nullptr) return std::nullopt;
  ContextMenuHost::Menu menu;
  const auto x = number(*rect, "x");
  const auto y = number(*rect, "y");
  const auto width = number(*rect, "width");
  const auto height = number(*rect, "height");
  // Zero sizes and negative positions are accepted; only a negative width or height rejects the
  // menu.
  if (!x || !y || !width || !height || *width < 0 || *height < 0) return std::nullopt;
  menu.x = *x;
  menu.y = *y;
  menu.width = *width;
  menu.height = *height;
  for (const auto& item : *items) {
    auto title = item.asString();
    // One item that is not a text rejects the whole menu. Skipping it would shift the later
    // titles, and the index sent back by pick must match the app's own list.
    if (!title) return std::nullopt;
    menu.items.push_back(std::move(*title));
  }
  return menu;
}

}  // namespace context_menu_host_detail

struct ContextMenuHost::State {
  std::shared_ptr<tk::BinaryMessenger> messenger;
  Presenter presenter;
  std::optional<Menu> shown;
  // Incremented before use, so the first menu gets id 1 and the default 0 of Menu matches no shown
  // menu. Example: titles [Cut, Copy] get id 1, the same titles at a new rectangle keep 1, and
  // [Paste] then gets 2.
  std::int64_t lastId = 0;
  // Counts accepted shows, including those that keep their id, so that pick can notice a repeated
  // show that lastId would not reveal.
  std::int64_t shows = 0;

  void observe(const tk::MethodCall& call) {
    if (call.method == "ContextMenu.show") {
      auto menu = context_menu_host_detail::menuOf(call.arguments);
      // A malformed show leaves the current menu as it was.
      if (!menu) return;
      ++shows;
      // Moving a menu keeps its id: a choice made meanwhile still counts.
      menu->id = shown && shown->items == menu->items ? shown->id : ++lastId;
      shown = std::move(*menu);
      if (presenter.show) presenter.show(*shown);
    } else if (call.method == "ContextMenu.hide") {
      if (!shown) return;
      // Emptied before the presenter runs, so a callback that asks for the shown menu finds none.
      // The same order holds in close.
      shown.reset();
      if (presenter.hide) presenter.hide();
    }
  }

  // Closes the shown menu `menuId`; false when another (or none) shows.
  bool close(std::int64_t menuId) {
    if (!shown || shown->id != menuId) return false;
    shown.reset();
    if (presenter.hide) presenter.hide();
    return true;
  }

  // An app that does not listen (yet) is no failure of the host.
  static tk::Future<void> tell(std::shared_ptr<tk::BinaryMessenger> messenger, std::string method,
                               tk::EncodableValue arguments = {}) {
    // The catch covers a throw while sending as well as an error that surfaces at the co_await, so
    // pick can go on to its second message.
    try {
      co_await tk::MethodChannel(std::string(tk::SystemChannels::platform), std::move(messenger))
          .invokeMethod(std::move(method), std::move(arguments));
    } catch (...) {
    }
  }
};

// The messenger the system host registers on: its "tk/platform" handler is
// wrapped so that the edit-menu calls are seen before it answers them.
class ContextMenuHost::Observer final : public tk::BinaryMessenger {
 public:
  Observer(std::shared_ptr<tk::BinaryMessenger> inner, std::weak_ptr<State> state)
      : _inner(std::move(inner)), _state(std::move(state)) {}

  tk::Future<std::optional<tk::ByteBuffer>> send(std::string channel, tk::ByteBuffer message) override {
    return _inner->send(std::move(channel), std::move(message));
  }
  void setMessageHandler(std::string channel, tk::BinaryMessageHandler handler) override {
    // An empty handler goes through unwrapped: the lambda below is never empty, so wrapping would
    // turn a removal into a registration.
    if (!handler || channel != tk::SystemChannels::platform) {
      _inner->setMessageHandler(std::move(channel), std::move(handler));
      return;
    }
    // The handler holds State weakly. State owns the messenger, so a strong reference kept by the
    // messenger would form a cycle; once State is gone, messages still reach the wrapped handler.
    _inner->setMessageHandler(std::move(channel), [handler = std::move(handler), weak = _state](
                                                      tk::ByteBuffer message, tk::BinaryReply reply) {
      if (auto state = weak.lock()) {
        // Decoding must come before the message is moved on below. A message that does not decode
        // is left to the handler alone.
        if (const auto call = tk::StandardMethodCodec::decodeMethodCall(message)) state->observe(*call);
      }
      handler(std::move(message), std::move(reply));
    });
  }
  [[nodiscard]] bool hasMessageHandler(std::string_view channel) const override {
    return _inner->hasMessageHandler(channel);
  }

 private:
  std::shared_ptr<tk::BinaryMessenger> _inner;
  std::weak_ptr<State> _state;
};

ContextMenuHost::ContextMenuHost(std::shared_ptr<tk::BinaryMessenger> messenger, Presenter presenter)
    : _state(std::make_shared<State>()) {
  // Copied here for outgoing calls, because the last line of the constructor moves the messenger
  // into the observer.
  _state->messenger = messenger;
  _state->presenter = std::move(presenter);
  _observer = std::make_shared<Observer>(std::move(messenger), _state);
}

ContextMenuHost::~ContextMenuHost() {
  // A menu left on the page would answer a host that is gone.
  if (_state->shown && _state->presenter.hide) _state->presenter.hide();
  // A waiting pick or dismiss can keep State alive after the host, so the presenter's callbacks
  // are dropped here.
  _state->presenter = {};
}

std::shared_ptr<tk::BinaryMessenger> ContextMenuHost::systemMessenger() const { return _observer; }

// Refers to the live state: the value changes with later calls and the reference must not outlive
// the host.
const std::optional<ContextMenuHost::Menu>& ContextMenuHost::shown() const { return _state->shown; }

tk::Future<void> ContextMenuHost::pick(std::int64_t menuId, std::int64_t index) {
  auto state = _state;
  // All checks come before closing, so a stale id or a bad index leaves the menu open and sends
  // nothing. With three items the valid indexes are 0 to 2.
  if (!state->shown || state->shown->id != menuId || index < 0 ||
      index >= static_cast<std::int64_t>(state->shown->items.size())) {
    co_return;
  }
  // Closed before the app hears of the choice, so a show the app makes while running the item
  // counts as a new menu and is not closed by this call.
  state->close(menuId);
  // Example: with 4 here, an app that shows a menu again while handling the item makes it 5, and
  // the dismissal message is left out because it would concern the new menu.
  const std::int64_t showsBefore = state->shows;
  co_await State::tell(state->messenger, "ContextMenu.onPerformItem", tk::EncodableValue(index));
  if (state->shows == showsBefore) co_await State::tell(state->messenger, "ContextMenu.onDismissSystemContextMenu");
}

tk::Future<void> ContextMenuHost::dismiss(std::int64_t menuId) {
  auto state = _state;
  // Closing also serves as the check: an id that is no longer shown returns false and sends
  // nothing.
  if (!state->close(menuId)) co_return;
  co_await State::tell(state->messenger, "ContextMenu.onDismissSystemContextMenu");
}

}  // namespace platform::host
