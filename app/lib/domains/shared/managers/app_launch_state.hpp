#pragma once

namespace quorvel {

// What the auth manager changes in the app state. Each setter notifies the
// app state's listeners, so that the global redirect runs again. The app
// state implements it.
class AppLaunchState {
 public:
  virtual ~AppLaunchState() = default;

  // Stores the preference "isOnboardingCompleted".
  virtual void setOnboarding(bool completed) = 0;
  // False restarts the launch sequence at /start.
  virtual void setInitialized(bool initialized) = 0;
};

}  // namespace quorvel
