#pragma once

#include <functional>
#include <string_view>

namespace tk {

class WidgetsBinding;

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

std::string_view toString(AppLifecycleState state);

// Told of changes of the app's environment. Register with
// WidgetsBinding::addObserver and remove before going away.
class WidgetsBindingObserver {
 public:
  virtual ~WidgetsBindingObserver() = default;
  virtual void didChangeAppLifecycleState(AppLifecycleState /*state*/) {}
  virtual void didChangeMetrics() {}
  virtual void didChangePlatformBrightness() {}
  virtual void didChangeLocales() {}
};

// Calls back on lifecycle changes while alive.
class AppLifecycleListener final : public WidgetsBindingObserver {
 public:
  struct Callbacks {
    std::function<void(AppLifecycleState)> onStateChange;
    std::function<void()> onResume;
    std::function<void()> onInactive;
    std::function<void()> onHide;
    std::function<void()> onPause;
    std::function<void()> onDetach;
  };

  explicit AppLifecycleListener(Callbacks callbacks);
  AppLifecycleListener(const AppLifecycleListener&) = delete;
  AppLifecycleListener& operator=(const AppLifecycleListener&) = delete;
  ~AppLifecycleListener() override;

  void didChangeAppLifecycleState(AppLifecycleState state) override;

 private:
  Callbacks _callbacks;
  WidgetsBinding* _binding;
};

}  // namespace tk
