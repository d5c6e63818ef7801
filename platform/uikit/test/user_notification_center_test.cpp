/*
 * Sends notifications through a center with no delegate, then with one that has a single method,
 * and checks that the completions are called either way. The center must not keep its delegate
 * alive.
 */
#include <gtest/gtest.h>

#include "platform/uikit/un_user_notification_center.hpp"

namespace ios {
namespace {

// Claims only `didReceive`. The other overrides fail the test when called, so the center has to
// ask `implements` before each call.
class OnlyResponses final : public UNUserNotificationCenterDelegate {
 public:
  int responses = 0;
  [[nodiscard]] bool implements(Method method) const override { return method == Method::didReceive; }
  void willPresent(UNUserNotificationCenter&, const UNNotification&, PresentationCompletion) override {
    ADD_FAILURE() << "called without the method";
  }
  void didReceive(UNUserNotificationCenter&, const UNNotificationResponse&, Completion completion) override {
    ++responses;
    // The delegate has to call this itself; it is what brings `completed` to 2.
    completion();
  }
  void openSettings(UNUserNotificationCenter&, const UNNotification*) override {
    ADD_FAILURE() << "called without the method";
  }
};

TEST(UNUserNotificationCenterTest, DeliversToTheMethodsADelegateHasAndHoldsItWeakly) {
  UNUserNotificationCenter center;
  const UNNotification push{{"n1", {"T", "B", "{}"}}};
  std::optional<UNNotificationPresentationOptions> shown;
  int completed = 0;

  center.deliverForeground(push, [&](UNNotificationPresentationOptions o) { shown = o; });
  center.deliverResponse({push}, [&] { ++completed; });
  EXPECT_EQ(shown, UNNotificationPresentationOptions::none) << "no delegate: nothing shown in the foreground";
  EXPECT_EQ(completed, 1);

  auto delegate = std::make_shared<OnlyResponses>();
  center.setDelegate(delegate);
  // Cleared so that the `none` left from the first delivery can't satisfy the second check.
  shown.reset();
  center.deliverForeground(push, [&](UNNotificationPresentationOptions o) { shown = o; });
  center.deliverResponse({push}, [&] { ++completed; });
  // Passes only if nothing happens, since `openSettings` would record a failure.
  center.requestSettings(&push);
  EXPECT_EQ(shown, UNNotificationPresentationOptions::none);
  EXPECT_EQ(delegate->responses, 1);
  EXPECT_EQ(completed, 2);

  // This was the one owning pointer, so the center's weak reference now gives null.
  delegate.reset();
  EXPECT_EQ(center.delegate(), nullptr);
  EXPECT_TRUE(contains(UNNotificationPresentationOptions::banner | UNNotificationPresentationOptions::sound,
                       UNNotificationPresentationOptions::sound));
  EXPECT_FALSE(contains(UNNotificationPresentationOptions::banner, UNNotificationPresentationOptions::badge));
}

}  // namespace
}  // namespace ios
