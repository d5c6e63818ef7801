#pragma once

namespace quorvel {

// The onboarding manager's switch between its questions and its sign-up
// screens.
class OnboardingAuthScreens {
 public:
  virtual ~OnboardingAuthScreens() = default;
  // Shows (true) or hides the sign-up screens inside the onboarding view.
  virtual void updateIsOnAuth(bool value) = 0;
};

}  // namespace quorvel
