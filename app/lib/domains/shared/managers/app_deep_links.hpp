#pragma once

#include <memory>

namespace quorvel {

class AppManager;
class DeepLinkManager;

// The app's link routes, registered in this order before the manager starts:
// - "/w2a/register/:id": the id becomes the app state's web-to-app
//   registration id (the app state notifies); an empty id is none;
// - "/share/:id": the id, a whole number, becomes the app state's received
//   shared-sheet id, without notifying; a link whose id is not one (empty,
//   out of range) is ignored with a console line. The handlers hold the app state weakly.
void registerAppDeepLinks(DeepLinkManager& manager, std::weak_ptr<AppManager> appManager);

}  // namespace quorvel
