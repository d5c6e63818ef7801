/*
 * Hashes and prints keys by the kind of value they hold, gives shared widgets a key by wrapping
 * them, and resolves a global key's slot to the element carrying it now. The slot functions return
 * null while no element is attached.
 */
#include "toolkit/ui/key.hpp"

#include <functional>
#include <utility>

#include "toolkit/ui/element.hpp"
#include "toolkit/ui/proxy_widget.hpp"

namespace tk {

std::size_t Key::hash() const noexcept {
  switch (_value.index()) {
    // Where the library's integer hash is the identity, the XOR keeps key 0 from sharing the null
    // key's hash of 0.
    case 1: return std::hash<std::int64_t>{}(std::get<1>(_value)) ^ 0x9e3779b97f4a7c15ULL;
    case 2: return std::hash<std::string>{}(std::get<2>(_value));
    // Hashes the slot's address, matching shared_ptr equality, so copies of a global key hash
    // alike.
    case 3: return std::hash<const void*>{}(std::get<3>(_value).get());
    default: return 0;
  }
}

std::string Key::toString() const {
  switch (_value.index()) {
    case 1: return "[" + std::to_string(std::get<1>(_value)) + "]";
    case 2: return "['" + std::get<2>(_value) + "']";
    case 3: return "[GlobalKey]";
    default: return "";
  }
}

WidgetPtr keyed(Key key, WidgetPtr widget) { return KeyedSubtree(std::move(key), std::move(widget)); }

namespace detail {
::tk::StateBase* globalKeyState(const GlobalKeySlot& slot) {
  return slot.element != nullptr ? slot.element->stateOrNull() : nullptr;
}
BuildContext* globalKeyContext(const GlobalKeySlot& slot) { return slot.element; }
const Widget* globalKeyWidget(const GlobalKeySlot& slot) {
  return slot.element != nullptr ? &slot.element->widget() : nullptr;
}
}  // namespace detail

}  // namespace tk
