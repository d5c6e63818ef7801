/*
 * Checks the delegate half of PushRegistration: how it puts itself in front of the centre's
 * delegate, what it forwards to the host and what it routes to the core. A test sets a
 * HostDelegate on the Rig's centre, installs the chain and then delivers notifications, often from
 * another thread. Foreign pushes go to the host or are answered on the spot, while SDK pushes wait
 * until the test runs the loop. Through all of this a system completion must not run more than
 * once.
 */
#include "frameworks/vorlix_notifications/push_registration.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {
namespace {

using Method = ios::UNUserNotificationCenterDelegate::Method;
using Options = ios::UNNotificationPresentationOptions;
// What the system receives whenever the registration answers by itself instead of passing on the
// host's choice.
constexpr Options kDefault = PushRegistration::kDefaultOptions;

// The default user info has no "vorlix" key, so the Rig's matcher takes such a push for a foreign
// one.
ios::UNNotification push(const std::string& id, const std::string& userInfo = R"({"aps":{}})") {
  return ios::UNNotification{{id, {"Title", "Body", userInfo}}};
}

ios::UNNotificationResponse tap(const std::string& id,
                                const std::string& action = ios::kUNNotificationDefaultActionIdentifier,
                                const std::string& userInfo = R"({"aps":{}})") {
  return ios::UNNotificationResponse{push(id, userInfo), action};
}

// The host app's own delegate: which methods it has, and what it does with a
// completion handler (answer, answer twice from two threads, keep it, or call
// back into the centre's delegate for the same notification first).
class HostDelegate final : public ios::UNUserNotificationCenterDelegate {
 public:
  enum class Behaviour { answer, answerTwiceFromTwoThreads, keep, reenter };

  // implements() answers from this set, so a test can make the host lack a method that the class
  // does override.
  std::set<Method> methods{Method::willPresent, Method::didReceive, Method::openSettings};
  Behaviour behaviour = Behaviour::answer;
  Options answer = Options::list;
  std::shared_ptr<PushRegistration> reenterInto;

  // The counters are atomic because deliveries may come from several threads at once. `kept` and
  // `threads` have no lock, so the behaviours that fill them need deliveries one at a time.
  std::atomic<int> presents{0};
  std::atomic<int> responses{0};
  std::atomic<int> settings{0};
  std::vector<PresentationCompletion> kept;
  std::vector<std::thread> threads;

  ~HostDelegate() override { joinThreads(); }

  // Clearing after the join lets a test call this between deliveries and the destructor call it
  // again; a thread can be joined only once.
  void joinThreads() {
    for (auto& t : threads) t.join();
    threads.clear();
  }

  [[nodiscard]] bool implements(Method method) const override { return methods.contains(method); }
  void willPresent(ios::UNUserNotificationCenter& center, const ios::UNNotification& notification,
                   PresentationCompletion completion) override {
    ++presents;
    if (behaviour == Behaviour::reenter) {
      // Made before the outer completion runs, so the notification is still in flight when the
      // registration sees it for the second time.
      reenterInto->willPresent(center, notification, [this](Options inner) { innerAnswer = inner; });
    }
    // finish() gets two callables: one runs the completion, the other hands it out to be kept. The
    // options are copied because the first may run later on another thread.
    finish([completion, options = answer] { completion(options); }, [completion] { return completion; });
  }
  void didReceive(ios::UNUserNotificationCenter& center, const ios::UNNotificationResponse& response,
                  Completion completion) override {
    ++responses;
    if (behaviour == Behaviour::reenter) reenterInto->didReceive(center, response, [this] { ++innerResponses; });
    // A response's completion has another type and cannot go into `kept`. With `keep`, a default
    // PresentationCompletion is stored in its place and the response stays unanswered.
    finish(completion, [] { return PresentationCompletion(); });
  }
  void openSettings(ios::UNUserNotificationCenter&, const ios::UNNotification*) override { ++settings; }

  std::optional<Options> innerAnswer;
  std::atomic<int> innerResponses{0};

 private:
  void finish(const std::function<void()>& call, const std::function<PresentationCompletion()>& keepable) {
    switch (behaviour) {
      case Behaviour::answer:
      case Behaviour::reenter: call(); break;
      case Behaviour::answerTwiceFromTwoThreads:
        // Both threads run the same completion, so the two answers race each other.
        threads.emplace_back(call);
        threads.emplace_back(call);
        break;
      case Behaviour::keep: kept.push_back(keepable()); break;
    }
  }
};

// The registration is declared last: it is built from the centre and the loop, and its callbacks
// write to the counters above. Being last, it is also destroyed first.
struct Rig {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  ios::UNUserNotificationCenter center;
  std::atomic<int> foregroundRoutes{0};
  std::atomic<int> taps{0};
  bool handled = true;
  std::thread::id routeThread;
  ios::UNNotificationContent lastTapContent;
  std::shared_ptr<PushRegistration> registration = std::make_shared<PushRegistration>(
      center, loop,
      PushRegistration::SdkPushRoute{
          [](const ios::UNNotificationContent& c) { return c.userInfoJson.find("\"vorlix\"") != std::string::npos; },
          [this](ios::UNNotificationContent) -> tk::Future<bool> {
            ++foregroundRoutes;
            routeThread = std::this_thread::get_id();
            return tk::Future<bool>::value(handled);
          },
          [this](ios::UNNotificationContent content) -> tk::Future<void> {
            ++taps;
            lastTapContent = std::move(content);
            return tk::Future<void>::value();
          }});

  // What the system's completion received, delivered from another thread.
  std::optional<Options> presentFromThread(const ios::UNNotification& notification, std::atomic<int>* calls = nullptr) {
    // Stays empty when the completion has not run by the time the delivery returns, which is how a
    // test sees that a forward is unanswered. The completion refers to locals of this method, so
    // one that the host keeps must not be run later.
    std::optional<Options> got;
    std::mutex m;
    // Joined at once: the delivery leaves the test's thread, but deliveries still happen one after
    // the other.
    std::thread([&] {
      center.deliverForeground(notification, [&](Options o) {
        const std::lock_guard lock(m);
        got = o;
        if (calls) ++*calls;
      });
    }).join();
    const std::lock_guard lock(m);
    return got;
  }
};

TEST(PushRegistrationTest, ForeignPushesFollowWhatThePreviousDelegateHas) {
  struct Case {
    const char* name;
    bool hasPrevious;
    std::set<Method> methods;
    std::optional<Options> shown;
    int forwardedPresents;
    int forwardedTaps;
  };
  // With only the response method, the host gets no presents and one response a round, so after
  // the two rounds below it counts 0 and 2, and the system is shown the default.
  const std::vector<Case> cases{
      {"no delegate before ours", false, {}, kDefault, 0, 0},
      {"a delegate with only the response method", true, {Method::didReceive}, kDefault, 0, 1},
      {"a full delegate decides", true, {Method::willPresent, Method::didReceive}, Options::list, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    auto host = std::make_shared<HostDelegate>();
    host->methods = c.methods;
    // Without a previous delegate the host exists but is not set, so its counters must stay at 0.
    if (c.hasPrevious) rig.center.setDelegate(host);
    rig.registration->installDelegateChain();
    ASSERT_EQ(rig.center.delegate(), rig.registration);

    // Twice: the first forward must leave nothing in flight behind it.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(rig.presentFromThread(push("n1")), c.shown);
      bool completed = false;
      rig.center.deliverResponse(tap("n1"), [&] { completed = true; });
      EXPECT_TRUE(completed);
    }
    EXPECT_EQ(host->presents, 2 * c.forwardedPresents);
    EXPECT_EQ(host->responses, 2 * c.forwardedTaps);
    EXPECT_EQ(rig.taps + rig.foregroundRoutes, 0) << "a foreign push never reaches the core";
  }
}

TEST(PushRegistrationTest, ACallBackForTheSameNotificationIsAnsweredHere) {
  Rig rig;
  auto host = std::make_shared<HostDelegate>();
  host->behaviour = HostDelegate::Behaviour::reenter;
  host->reenterInto = rig.registration;
  rig.center.setDelegate(host);
  rig.registration->installDelegateChain();

  // The host's nested call is answered with the default and the outer one then completes with the
  // host's own `list`, so the two answers show which side gave each.
  EXPECT_EQ(rig.presentFromThread(push("n1")), Options::list);
  EXPECT_EQ(host->presents, 1) << "not forwarded a second time";
  EXPECT_EQ(host->innerAnswer, kDefault);

  bool completed = false;
  rig.center.deliverResponse(tap("n1"), [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(host->responses, 1);
  EXPECT_EQ(host->innerResponses, 1);
}

TEST(PushRegistrationTest, ACompletionCalledTwiceFromOtherThreadsReachesTheSystemOnce) {
  Rig rig;
  auto host = std::make_shared<HostDelegate>();
  host->behaviour = HostDelegate::Behaviour::answerTwiceFromTwoThreads;
  rig.center.setDelegate(host);
  rig.registration->installDelegateChain();

  std::atomic<int> presented{0};
  std::atomic<int> completed{0};
  rig.center.deliverForeground(push("n1"), [&](Options) { ++presented; });
  rig.center.deliverResponse(tap("n2"), [&] { ++completed; });
  // The completions run on the host's threads and write to this test's locals, so they must end
  // before the counts are read.
  host->joinThreads();
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(completed, 1);

  // Both forwards ended: the same notifications are forwarded again.
  rig.center.deliverForeground(push("n1"), [&](Options) { ++presented; });
  host->joinThreads();
  // A forward of "n1" still marked as in flight would have been answered by the registration, and
  // this count would be 1.
  EXPECT_EQ(host->presents, 2);
  EXPECT_EQ(presented, 2);
}

TEST(PushRegistrationTest, AForwardNeverAnsweredAnswersLaterCallsForItHereAndALateAnswerStillCounts) {
  Rig rig;
  auto host = std::make_shared<HostDelegate>();
  host->behaviour = HostDelegate::Behaviour::keep;
  rig.center.setDelegate(host);
  rig.registration->installDelegateChain();

  std::optional<Options> first;
  // The host keeps the completion, so this forward stays in flight for the rest of the test until
  // kept[0] runs.
  rig.center.deliverForeground(push("n1"), [&](Options o) { first = o; });
  EXPECT_FALSE(first);
  EXPECT_EQ(rig.presentFromThread(push("n1")), kDefault) << "the same notification while in flight";
  EXPECT_EQ(rig.presentFromThread(push("n2")), std::nullopt) << "another one is forwarded";
  // Of the three deliveries the first "n1" and "n2" reached the host; the second "n1" was answered
  // by the registration.
  EXPECT_EQ(host->presents, 2);

  // The late answer still gets through, and the one after it is dropped: `first` stays at `sound`.
  host->kept[0](Options::sound);
  host->kept[0](Options::banner);
  EXPECT_EQ(first, Options::sound);
}

TEST(PushRegistrationTest, ManyThreadsDeliverAtOnceAndEachCompletionRunsOnce) {
  Rig rig;
  auto host = std::make_shared<HostDelegate>();
  rig.center.setDelegate(host);
  rig.registration->installDelegateChain();
  constexpr int kThreads = 8;
  constexpr int kPushes = 50;
  std::atomic<int> presented{0};
  std::atomic<int> completed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPushes; ++i) {
        // Some identifiers are shared between threads.
        const auto id = "n" + std::to_string((t * kPushes + i) % 30);
        rig.center.deliverForeground(push(id), [&](Options) { ++presented; });
        rig.center.deliverResponse(tap(id), [&] { ++completed; });
      }
    });
  }
  for (auto& t : threads) t.join();
  // 8 threads times 50 pushes make 400 completions of each kind. The host's own counts are not
  // checked, because a clash on an identifier is answered without it and so they depend on timing.
  EXPECT_EQ(presented, kThreads * kPushes);
  EXPECT_EQ(completed, kThreads * kPushes);
}

TEST(PushRegistrationTest, InstallingAndSwitchingOffKeepTheHostDelegate) {
  Rig rig;
  auto host = std::make_shared<HostDelegate>();
  rig.center.setDelegate(host);
  rig.registration->installDelegateChain();
  rig.registration->installDelegateChain();  // already the delegate: the host stays its previous
  EXPECT_EQ(rig.presentFromThread(push("n1")), Options::list) << "never its own previous";

  rig.registration->setInstallsDelegate(false);
  EXPECT_EQ(rig.center.delegate(), host);
  rig.registration->installDelegateChain();
  EXPECT_EQ(rig.center.delegate(), host) << "installing is off";

  rig.registration->setInstallsDelegate(true);
  EXPECT_EQ(rig.center.delegate(), host) << "on takes effect at the next install";
  rig.registration->installDelegateChain();
  EXPECT_EQ(rig.center.delegate(), rig.registration);
  EXPECT_EQ(rig.presentFromThread(push("n2")), Options::list);

  // Without a delegate before ours, switching off leaves none.
  Rig bare;
  bare.registration->installDelegateChain();
  bare.registration->setInstallsDelegate(false);
  EXPECT_EQ(bare.center.delegate(), nullptr);
}

TEST(PushRegistrationTest, AHostDelegateThatWentAwayIsNotForwardedTo) {
  Rig rig;
  auto host = std::make_shared<HostDelegate>();
  rig.center.setDelegate(host);
  rig.registration->installDelegateChain();
  // The chain must not keep the host alive: if it did, the host would still answer `list` below.
  host.reset();
  EXPECT_EQ(rig.presentFromThread(push("n1")), kDefault);
}

TEST(PushRegistrationTest, SettingsRequestsGoToAPreviousDelegateThatHasTheMethod) {
  for (bool has : {true, false}) {
    Rig rig;
    auto host = std::make_shared<HostDelegate>();
    if (!has) host->methods = {Method::willPresent};
    rig.center.setDelegate(host);
    rig.registration->installDelegateChain();
    const auto notification = push("n1");
    rig.center.requestSettings(&notification);
    rig.center.requestSettings(nullptr);
    // Both requests are forwarded, the one with a notification and the one with null, which gives
    // 2.
    EXPECT_EQ(host->settings, has ? 2 : 0);
  }
}

TEST(PushRegistrationTest, SdkPushesGoToTheCoreOnTheMainLoop) {
  // Holds the key the Rig's matcher looks for, so the registration treats these pushes as the
  // SDK's.
  const std::string sdk = R"({"vorlix":{"type":"campaign","deliveryId":"d1"}})";
  for (bool handled : {true, false}) {
    SCOPED_TRACE(handled ? "handled" : "not handled");
    Rig rig;
    rig.handled = handled;
    auto host = std::make_shared<HostDelegate>();
    rig.center.setDelegate(host);
    rig.registration->installDelegateChain();

    std::atomic<bool> done{false};
    std::optional<Options> shown;
    std::thread([&] {
      rig.center.deliverForeground(push("s1", sdk), [&](Options o) {
        shown = o;
        done = true;
      });
    }).join();
    // The delivering thread has ended and the loop has not run yet, so a completion by now would
    // mean the core was asked on the wrong thread.
    EXPECT_FALSE(done) << "the core is asked on the main loop";
    ASSERT_TRUE(rig.loop.runUntil([&] { return done.load(); }));
    EXPECT_EQ(shown, handled ? Options::none : kDefault);
    // The test's own thread drives the loop, so the route must have run here and not on the
    // delivering thread.
    EXPECT_EQ(rig.routeThread, std::this_thread::get_id());
    EXPECT_EQ(host->presents, 0) << "an SDK push is not forwarded";
  }

  Rig rig;
  std::atomic<int> completions{0};
  rig.registration->installDelegateChain();
  rig.center.deliverResponse(tap("s1", ios::kUNNotificationDismissActionIdentifier, sdk), [&] { ++completions; });
  EXPECT_EQ(completions, 1) << "a dismissal completes at once";
  // Runs whatever may have been queued, so that a tap routed late would still be counted below.
  rig.loop.runUntilIdle();
  EXPECT_EQ(rig.taps, 0) << "and reaches nothing";

  std::thread([&] {
    rig.center.deliverResponse(tap("s1", ios::kUNNotificationDefaultActionIdentifier, sdk), [&] { ++completions; });
  }).join();
  // The count includes the dismissal above, so 2 means that the tap has completed as well.
  ASSERT_TRUE(rig.loop.runUntil([&] { return completions.load() == 2; }));
  EXPECT_EQ(rig.taps, 1);
  EXPECT_EQ(rig.lastTapContent.userInfoJson, sdk);
  // push() did set "Title", so the empty title shows that the content was built anew for the core.
  EXPECT_EQ(rig.lastTapContent.title, "") << "a tap carries the user info alone";
}

}  // namespace
}  // namespace vorlix::native
