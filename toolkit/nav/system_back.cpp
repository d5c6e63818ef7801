#include "toolkit/nav/system_back.hpp"

#include <vector>

#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/shown_children.hpp"

namespace tk {

namespace system_back_detail {

// The navigators shown, in tree order.
void collectShown(Element& e, std::vector<NavigatorState*>& out) {
  if (auto* nav = dynamic_cast<NavigatorState*>(e.stateOrNull())) out.push_back(nav);
  forEachShownChild(e, [&](Element& child) { collectShown(child, out); });
}

}  // namespace system_back_detail

bool handleSystemBack(Element* root) {
  if (root == nullptr) return false;
  std::vector<NavigatorState*> shown;
  system_back_detail::collectShown(*root, shown);
  if (shown.empty()) return false;
  // From the outermost navigator, into the one inside its top page while that one can pop.
  NavigatorState* target = shown.front();
  for (bool deeper = true; deeper;) {
    deeper = false;
    Route* top = target->topRoute();
    if (top == nullptr || !top->isPage()) break;
    for (auto* nav : shown) {
      if (nav != target && nav->canPop() && ModalRoute::peek(nav->context()) == top) {
        target = nav;
        deeper = true;
        break;
      }
    }
  }
  return target->maybePop();
}

}  // namespace tk
