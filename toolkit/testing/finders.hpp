#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include "toolkit/testing/finder.hpp"
#include "toolkit/ui/key.hpp"
#include "toolkit/ui/widget.hpp"

// Finders: `tk::find::byText("OK")`, `tk::find::byType<MyView>()`.
namespace tk::find {

using testing::Finder;

// Text widgets (plain or rich) whose whole text is `text`, and text fields holding it.
Finder byText(const std::string& text);
Finder byTextContaining(const std::string& part);
Finder byKey(const Key& key);
Finder byIcon(const std::string& nameOrAsset);
Finder bySemanticsLabel(const std::string& label);
Finder byWidgetPredicate(std::function<bool(const Widget&)> predicate, std::string description);
Finder byElementPredicate(std::function<bool(const Element&)> predicate, std::string description);
// Exact type: byType<Row>() finds rows, not columns.
template <class W>
Finder byType() {
  return byWidgetPredicate([](const Widget& w) { return typeid(w) == typeid(W); },
                           "type " + demangledTypeName(typeid(W)));
}
// Widgets matching `matching` below those found by `of`.
Finder descendant(const Finder& of, const Finder& matching, bool matchRoot = false);
Finder ancestor(const Finder& of, const Finder& matching, bool matchRoot = false);

}  // namespace tk::find
