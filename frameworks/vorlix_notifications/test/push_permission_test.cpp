/*
 * Exercises the permission and token half of PushRegistration: whether pushes are allowed, when
 * the app registers for remote notifications and what the core is told. A test scripts the
 * notification centre with a status, an answer or an error, starts a request and drives the event
 * loop until the future is done. It then compares the answer with three traces: the remembered
 * opt-in, the application's count of registrations and the calls the core recorded. The core and
 * the application are shared by the whole process, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "frameworks/vorlix_notifications/push_registration.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/testing/future_results.hpp"

namespace vorlix::native {
namespace {

using Status = ios::UNAuthorizationStatus;
using tk::testing::settle;

// Members are initialised in the order they are declared, so the clock must stay above the loop,
// and the loop and the centre above the registration built from them.
class PushPermissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ios::UIApplication::shared().reset();
    VorlixCore::install(core);
  }
  void TearDown() override {
    VorlixCore::install(nullptr);
    ios::UIApplication::shared().reset();
  }

  // Keeps the order in which the core was called, so index 0 is the earliest call of that method.
  [[nodiscard]] std::vector<ScriptedVorlixCore::Call> coreCalls(const std::string& method) const {
    std::vector<ScriptedVorlixCore::Call> out;
    for (const auto& c : core->calls) {
      if (c.method == method) out.push_back(c);
    }
    return out;
  }
  [[nodiscard]] int registrations() const { return ios::UIApplication::shared().remoteNotificationRegistrations(); }

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  ios::UNUserNotificationCenter center;
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
  // No test here delivers a notification, so the route's callbacks stay empty.
  std::shared_ptr<PushRegistration> registration =
      std::make_shared<PushRegistration>(center, loop, PushRegistration::SdkPushRoute{});
};

TEST_F(PushPermissionTest, TheAnswerFollowsTheStatusAndOnlyAFreshGrantTellsTheCore) {
  struct Case {
    const char* name;
    Status status;
    bool answer;  // what a prompt answers
    bool allowed;
    bool prompted;
    bool coreTold;
  };
  // The denied row scripts a prompt that would say yes, yet expects false and no prompt: after a
  // denial the scripted answer must not count.
  const std::vector<Case> cases{
      {"already authorized", Status::authorized, true, true, false, false},
      {"provisional", Status::provisional, true, true, false, false},
      {"ephemeral", Status::ephemeral, true, true, false, false},
      {"undetermined, granted now", Status::notDetermined, true, true, true, true},
      {"undetermined, refused now", Status::notDetermined, false, false, true, false},
      {"denied", Status::denied, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count and the recorded calls would otherwise add up over the rows: the second allowed
    // row would see 2 registrations instead of 1.
    ios::UIApplication::shared().reset();
    core->calls.clear();
    // A new centre and registration for each row, so that neither an opt-in nor a recorded prompt
    // carries over from the row before.
    ios::UNUserNotificationCenter fresh;
    auto subject = std::make_shared<PushRegistration>(fresh, loop, PushRegistration::SdkPushRoute{});
    fresh.scriptAuthorization(c.status, c.answer);

    EXPECT_EQ(settle(loop, subject->requestAuthorization()), c.allowed);
    EXPECT_EQ(subject->pushOptIn(), c.allowed);
    EXPECT_EQ(registrations(), c.allowed ? 1 : 0);
    EXPECT_EQ(fresh.delegate(), subject) << "the chain is installed first";
    const auto asked = fresh.authorizationRequests();
    ASSERT_EQ(asked.size(), c.prompted ? 1U : 0U);
    if (c.prompted) {
      using Asked = ios::UNAuthorizationOptions;
      EXPECT_EQ(asked[0], Asked::badge | Asked::sound | Asked::alert);
    }
    const auto told = coreCalls("notePushAuthorizationGranted");
    ASSERT_EQ(told.size(), c.coreTold ? 1U : 0U);
    // The detail holds the registration count at the moment of the call. It is 0 here although the
    // count checked above is already 1, which proves the order of the two steps.
    if (c.coreTold) EXPECT_EQ(told[0].detail, "registrations=0") << "the core is told before the token is asked for";
  }
}

TEST_F(PushPermissionTest, TheSystemsErrorPassesUnchangedAndKeepsTheOptIn) {
  center.scriptAuthorization(Status::authorized);
  // Sets the state the failure must leave alone: the opt-in is true and one registration is
  // counted. Both are checked again at the end.
  ASSERT_TRUE(settle(loop, registration->requestAuthorization()));

  center.scriptAuthorization(Status::notDetermined, std::string("permission service down"));
  // The future is kept and the loop run by hand, so that the test can first see it finish and then
  // catch what get() throws.
  const auto asked = registration->requestAuthorization();
  loop.runUntilIdle();
  ASSERT_TRUE(asked.isDone());
  try {
    asked.get();
    ADD_FAILURE() << "the request's error must reach the caller";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "permission service down");
  }
  EXPECT_TRUE(registration->pushOptIn());
  EXPECT_EQ(registrations(), 1);
  EXPECT_TRUE(coreCalls("notePushAuthorizationGranted").empty());
}

// The host's permission answers on threads of its own.
class ThreadedSource final : public ios::UNAuthorizationSource {
 public:
  ~ThreadedSource() override {
    // Destroying a std::thread that is still joinable ends the process, so each one is joined
    // first.
    for (auto& t : threads) t.join();
  }
  void settings(std::function<void(ios::UNNotificationSettings)> completion) override {
    // The completion is captured by copy because the thread may run it after this method has
    // returned. The undetermined status makes the registration go on to request().
    threads.emplace_back([completion] { completion({Status::notDetermined}); });
  }
  void request(ios::UNAuthorizationOptions, RequestCompletion completion) override {
    threads.emplace_back([completion] { completion(true, nullptr); });
  }
  std::vector<std::thread> threads;
};

TEST_F(PushPermissionTest, AnswersFromAnotherThreadResumeOnTheMainLoop) {
  auto source = std::make_shared<ThreadedSource>();
  center.setAuthorizationSource(source);
  // The answers come from real threads, so the loop can be idle while one is still on its way;
  // draining it once would not be enough.
  EXPECT_TRUE(tk::testing::awaitDone(loop, registration->requestAuthorization()));
  EXPECT_EQ(registrations(), 1);
  EXPECT_EQ(coreCalls("notePushAuthorizationGranted").size(), 1U);
  center.setAuthorizationSource(nullptr);
}

TEST_F(PushPermissionTest, TokensGoToTheCoreAsLowercaseHexWithTheCurrentOptIn) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* text;
    std::optional<std::string> registered;
  };
  // Each byte gives two digits, so 0x0A becomes "0a" and not "a". No permission has been asked for
  // yet, hence optOut in each row that registers.
  const std::vector<Case> cases{
      {"two bytes", {0x0A, 0xFF}, "0aff", "0aff ios optOut"},
      {"leading zeros kept", {0x00, 0x01, 0x7F, 0x80}, "00017f80", "00017f80 ios optOut"},
      {"empty registers nothing", {}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core->calls.clear();
    settle(loop, registration->registerDeviceToken(c.bytes));
    EXPECT_EQ(registration->lastToken(), c.text);
    const auto sent = coreCalls("registerPushToken");
    ASSERT_EQ(sent.size(), c.registered ? 1U : 0U);
    if (c.registered) EXPECT_EQ(sent[0].detail, *c.registered);
  }

  // The opt-in learned since then goes with the next token; a failed
  // registration is dropped.
  center.scriptAuthorization(Status::notDetermined, true);
  ASSERT_TRUE(settle(loop, registration->requestAuthorization()));
  core->calls.clear();
  // Makes the core's registration fail. That settle returns normally below shows the failure is
  // dropped, and the token is still remembered.
  core->pushTokenFailure = "backend down";
  settle(loop, registration->registerDeviceToken({0xAB}));
  EXPECT_EQ(registration->lastToken(), "ab");
  ASSERT_EQ(coreCalls("registerPushToken").size(), 1U);
  EXPECT_EQ(coreCalls("registerPushToken")[0].detail, "ab ios optIn");
}

}  // namespace
}  // namespace vorlix::native
