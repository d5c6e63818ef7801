/*
 * Turns the application's state changes into foreground and background callbacks that last as long
 * as the returned token.
 */
#include "platform/sdk_core/app_lifecycle.hpp"

#include "platform/uikit/ui_application.hpp"

namespace vorlix::native {

std::shared_ptr<void> AppLifecycle::subscribe(std::function<void()> onForeground,
                                              std::function<void()> onBackground) {
  using State = ios::UIApplication::State;
  auto& app = ios::UIApplication::shared();
  const auto id = app.addStateObserver([onForeground = std::move(onForeground),
                                        onBackground = std::move(onBackground)](State state) {
    // Other states call nothing, and an empty callback is skipped.
    if (state == State::active && onForeground) onForeground();
    if (state == State::background && onBackground) onBackground();
  });
  // The pointer is null, yet its deleter still runs when the last copy goes. Do not test the token
  // for null.
  return std::shared_ptr<void>(nullptr, [id](void*) { ios::UIApplication::shared().removeStateObserver(id); });
}

}  // namespace vorlix::native
