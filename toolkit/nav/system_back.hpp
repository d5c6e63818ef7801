#pragma once

namespace tk {

class Element;

// The system back gesture (a device's back button, a page's Escape): the
// innermost navigator shown whose top can go is asked to pop (maybePop), so
// pop guards may refuse it. Returns whether a route went.
bool handleSystemBack(Element* root);

}  // namespace tk
