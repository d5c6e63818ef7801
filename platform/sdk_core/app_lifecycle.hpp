#pragma once

#include <functional>
#include <memory>

namespace vorlix::native {

// The app's passage between foreground and background, after the
// application's state: active is the foreground, background the background.
class AppLifecycle {
 public:
  AppLifecycle() = delete;
  // Main-thread callbacks until the token is released.
  [[nodiscard]] static std::shared_ptr<void> subscribe(std::function<void()> onForeground,
                                                       std::function<void()> onBackground);
};

}  // namespace vorlix::native
