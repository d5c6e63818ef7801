#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/ui/key.hpp"

namespace tk {

class Element;

// An immutable description of part of the interface. Widgets are cheap values:
// a build method creates new ones every time, and the element tree decides what
// really changed. They are shared through WidgetPtr and never modified.
class Widget {
 public:
  virtual ~Widget() = default;

  const Key& key() const noexcept { return _key; }
  virtual std::unique_ptr<Element> createElement() const = 0;

  // The class name, for finders' failure messages and tree dumps.
  virtual std::string typeName() const;
  // A short account of this widget's own data for the element-tree dump.
  virtual std::string describe() const { return {}; }

 protected:
  Widget() = default;
  explicit Widget(Key key) : _key(std::move(key)) {}
  Widget(const Widget&) = default;
  Widget(Widget&&) noexcept = default;
  Widget& operator=(const Widget&) = default;
  Widget& operator=(Widget&&) noexcept = default;

 private:
  friend struct WidgetAccess;
  Key _key;
};

struct WidgetAccess {
  static void setKey(Widget& w, Key key) { w._key = std::move(key); }
};

// A shared, immutable widget: what build methods return and children lists hold.
// It converts from a widget value, so `tk::Text("Hi")` or `MyButton({...})` can be
// written where a child is expected.
class WidgetPtr : public std::shared_ptr<const Widget> {
 public:
  using Base = std::shared_ptr<const Widget>;

  WidgetPtr() = default;
  WidgetPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  template <class W>
    requires std::derived_from<W, Widget>
  WidgetPtr(std::shared_ptr<W> p) : Base(std::move(p)) {}  // NOLINT(google-explicit-constructor)
  template <class W>
    requires(std::derived_from<std::remove_cvref_t<W>, Widget> && !std::is_abstract_v<std::remove_cvref_t<W>>)
  WidgetPtr(W&& widget)  // NOLINT(google-explicit-constructor)
      : Base(std::make_shared<const std::remove_cvref_t<W>>(std::forward<W>(widget))) {}
};

using WidgetList = std::vector<WidgetPtr>;

// `widget` carrying `key`: `tk::keyed(tk::ValueKey(item.id), ItemTile({...}))`.
template <class W>
  requires std::derived_from<std::remove_cvref_t<W>, Widget>
std::remove_cvref_t<W> keyed(Key key, W&& widget) {
  std::remove_cvref_t<W> copy(std::forward<W>(widget));
  WidgetAccess::setKey(copy, std::move(key));
  return copy;
}

template <class W, class... Args>
WidgetPtr make(Args&&... args) {
  return std::make_shared<const W>(std::forward<Args>(args)...);
}

// Demangled name of a type, for messages.
std::string demangledTypeName(const std::type_info& type);

}  // namespace tk
