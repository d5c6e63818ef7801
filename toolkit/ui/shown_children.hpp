#pragma once

#include "toolkit/ui/function_ref.hpp"
#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

// The children of `e` that show on screen: none under an offstage node that
// hides its child, only the shown child of an indexed stack, all of any other.
// Finders, the system back gesture and a host's accessible overlay walk the
// shown tree through this.
inline void forEachShownChild(Element& e, FunctionRef<void(Element&)> visit) {
  if (auto* r = e.asRenderObject()) {
    if (r->kind() == "offstage" && r->props().value("offstage", false)) return;
    if (r->kind() == "indexedStack") {
      const int index = r->props().value("index", 0);
      int i = 0;
      e.forEachChild([&](Element& child) {
        if (i++ == index) visit(child);
      });
      return;
    }
  }
  e.forEachChild(visit);
}

}  // namespace tk
