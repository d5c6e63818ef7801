#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace tk {

class BuildContext;
class Element;
class StateBase;
class Widget;
class WidgetPtr;

namespace detail {
// Identity of a global key; it knows the element that carries the key now.
struct GlobalKeySlot {
  Element* element = nullptr;
};
::tk::StateBase* globalKeyState(const GlobalKeySlot& slot);
::tk::BuildContext* globalKeyContext(const GlobalKeySlot& slot);
const ::tk::Widget* globalKeyWidget(const GlobalKeySlot& slot);
}  // namespace detail

// Identifies a widget among its siblings (value keys) or in the whole tree
// (global keys), so that its element and state follow it when it moves.
class Key {
 public:
  Key() = default;

  static Key ofString(std::string v) { return Key(Value(std::in_place_index<2>, std::move(v))); }
  static Key ofInt(std::int64_t v) { return Key(Value(std::in_place_index<1>, v)); }
  static Key ofGlobal(std::shared_ptr<detail::GlobalKeySlot> slot) {
    return Key(Value(std::in_place_index<3>, std::move(slot)));
  }

  bool isNull() const noexcept { return _value.index() == 0; }
  bool isGlobal() const noexcept { return _value.index() == 3; }
  detail::GlobalKeySlot* globalSlot() const noexcept {
    return isGlobal() ? std::get<3>(_value).get() : nullptr;
  }
  std::size_t hash() const noexcept;
  std::string toString() const;

  friend bool operator==(const Key&, const Key&) = default;

 private:
  using Value = std::variant<std::monostate, std::int64_t, std::string, std::shared_ptr<detail::GlobalKeySlot>>;
  explicit Key(Value v) : _value(std::move(v)) {}
  Value _value;
};

inline Key ValueKey(std::string v) { return Key::ofString(std::move(v)); }
inline Key ValueKey(const char* v) { return Key::ofString(v); }
template <std::integral I>
Key ValueKey(I v) {
  return Key::ofInt(static_cast<std::int64_t>(v));
}

// A shared widget carrying `key`: it cannot be copied to take the key itself, so
// a KeyedSubtree around it carries it (`tk::keyed(tk::ValueKey(id), tiles[i])`).
// Widget values take the key themselves through the overload in widget.hpp.
WidgetPtr keyed(Key key, WidgetPtr widget);

// A key unique in the whole tree; it reaches the element, widget and state that
// carry it. Copies are the same key.
template <class S = StateBase>
class GlobalKey {
 public:
  GlobalKey() : _slot(std::make_shared<detail::GlobalKeySlot>()) {}

  operator Key() const { return Key::ofGlobal(_slot); }  // NOLINT(google-explicit-constructor)

  BuildContext* currentContext() const { return detail::globalKeyContext(*_slot); }
  const Widget* currentWidget() const { return detail::globalKeyWidget(*_slot); }
  S* currentState() const { return dynamic_cast<S*>(detail::globalKeyState(*_slot)); }

  friend bool operator==(const GlobalKey&, const GlobalKey&) = default;

 private:
  std::shared_ptr<detail::GlobalKeySlot> _slot;
};

}  // namespace tk

template <>
struct std::hash<tk::Key> {
  std::size_t operator()(const tk::Key& k) const noexcept { return k.hash(); }
};
