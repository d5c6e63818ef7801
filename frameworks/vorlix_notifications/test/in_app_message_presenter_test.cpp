/*
 * Drives an InAppMessagePresenter on a fake clock, with a scripted client, a test window and a
 * hook for the permission request. A test enqueues messages, advances the clock by a transition
 * and runs the loop, so the presentation completes and its report goes out, then feeds an action
 * into the view on screen. Results are read from the tracking requests the client recorded, the
 * controller that root presents, and a journal of opened links and permission requests. Journal
 * entries carry the number of reports sent so far, which is how a report is proved to precede its
 * action.
 */
#include "frameworks/vorlix_notifications/in_app_message_presenter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message_view.hpp"
#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "frameworks/vorlix_notifications/notifications_shared.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_hosting_controller.hpp"
#include "platform/uikit/ui_window_scene.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {
namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;
using Style = ios::UIViewController::ModalPresentationStyle;

InAppMessage message(const std::string& deliveryId, InAppContent content = {},
                     InAppFormat format = InAppFormat::modal) {
  return {"m-" + deliveryId, "c1", deliveryId, InAppChannel::inApp, std::move(content), format};
}

std::vector<InAppMessage> batch(const Ids& deliveryIds) {
  std::vector<InAppMessage> out;
  for (const auto& id : deliveryIds) out.push_back(message(id));
  return out;
}

class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ios::UIApplication::shared().reset();
    VorlixCore::install(core);
    core->lateClient = client;
    ios::UIApplication::shared().setUrlOpener([this](const std::string& url, auto completion) {
      journal.push_back("open " + url + " after " + std::to_string(tracked().size()) + " reports");
      completion(true);
    });
    scene->setActivationState(ios::UIScene::ActivationState::foregroundActive);
    scene->addWindow(window);
    // An active scene, a key window and a root controller are all needed before a message can be
    // presented; the waiting test below takes them away one at a time.
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    ios::UIApplication::shared().connectScene(scene);
  }
  void TearDown() override {
    VorlixCore::install(nullptr);
    ios::UIApplication::shared().reset();
  }

  // "event deliveryId[ index]" per tracking report, in order.
  [[nodiscard]] Ids tracked() const {
    Ids out;
    for (const auto& r : client->requests()) {
      if (r.path != NotificationsApi::kTrackPath) continue;
      // A report without a body is read as an empty object and leaves a line of just a space, so
      // it fails the comparison instead of throwing.
      const auto body = nlohmann::json::parse(r.body.value_or("{}"));
      auto line = body.value("event", "") + " " + body.value("deliveryId", "");
      // The index appears only when the report has one: "clicked a 1" is the second button,
      // "clicked a" the message itself.
      if (body.contains("buttonIndex")) line += " " + std::to_string(body["buttonIndex"].get<int>());
      out.push_back(line);
    }
    return out;
  }
  // The delivery on screen, if any.
  [[nodiscard]] std::optional<std::string> shown() const {
    if (!root->presentedViewController()) return std::nullopt;
    const auto& host = presenter->hostController();
    EXPECT_EQ(root->presentedViewController(), host) << "the presenter knows what it shows";
    return view()->message().deliveryId;
  }
  [[nodiscard]] std::shared_ptr<const InAppMessageView> view() const {
    return std::dynamic_pointer_cast<const InAppMessageView>(presenter->hostController()->rootView());
  }
  [[nodiscard]] Ids queued() const {
    Ids out;
    for (const auto& m : presenter->queue()) out.push_back(m.deliveryId);
    return out;
  }
  // A tap on the message on screen, and the transitions after it.
  void tap(InAppMessageAction action) {
    view()->report(std::move(action));
    loop.runUntilIdle();
  }
  // Covers one transition. A dismissal followed by the next presentation takes two of these before
  // the next message counts as opened.
  void settleTransitions() { clock.advance(ios::UIViewController::kTransitionDuration); }

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
  std::shared_ptr<ScriptedClientApi> client = std::make_shared<ScriptedClientApi>();
  std::shared_ptr<ios::UIWindowScene> scene = std::make_shared<ios::UIWindowScene>();
  std::shared_ptr<ios::UIWindow> window = std::make_shared<ios::UIWindow>(ios::CGRect{{0, 0}, {390, 844}});
  std::shared_ptr<ios::UIViewController> root = std::make_shared<ios::UIViewController>();
  Ids journal;
  // The permission flow: each request waits until the test answers it.
  std::vector<tk::Completer<bool>> authorizations;
  // Declared last and so destroyed first, while the journal and the completers its hook writes to
  // still exist.
  std::shared_ptr<InAppMessagePresenter> presenter =
      std::make_shared<InAppMessagePresenter>(InAppMessagePresenter::Hooks{[this] {
        journal.push_back("authorize after " + std::to_string(tracked().size()) + " reports");
        authorizations.emplace_back();
        return authorizations.back().future();
      }});
};

// Repeats are matched by delivery id against the message on screen, the queue and the rest of the
// batch. For {a, b, b, c, b}, a goes on screen and the queue keeps b and c in the order of their
// first appearance.
TEST_F(PresenterTest, EachDeliveryIsShownOnceWhetherRepeatedInTheQueueABatchOrAfterShowing) {
  struct Case {
    const char* name;
    std::vector<Ids> batches;
    std::optional<std::string> shown;
    Ids queued;
  };
  const std::vector<Case> cases{
      {"one batch", {{"a", "b", "c"}}, "a", {"b", "c"}},
      {"again while queued", {{"a", "b"}, {"b", "c"}}, "a", {"b", "c"}},
      {"twice in one batch", {{"a", "b", "b", "c", "b"}}, "a", {"b", "c"}},
      {"again while shown", {{"a"}, {"a", "b"}}, "a", {"b"}},
      {"empty batch", {{}}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new presenter for each case, because a presenter remembers the deliveries it has shown and
    // would refuse the a of the next case.
    presenter = std::make_shared<InAppMessagePresenter>(InAppMessagePresenter::Hooks{});
    root->dismiss(false);
    loop.runUntilIdle();
    for (const auto& b : c.batches) presenter->enqueueMessages(batch(b));
    // The loop has not run since the enqueue, so this also shows that presenting starts within
    // enqueueMessages() itself.
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(queued(), c.queued);
    EXPECT_EQ(presenter->isPresenting(), c.shown.has_value());
  }
}

TEST_F(PresenterTest, AMessageIsTrackedOpenedOnceOnScreenAndASeenDeliveryNeverComesBack) {
  presenter->enqueueMessages(batch({"a", "b"}));
  EXPECT_EQ(shown(), "a");
  clock.advance(ios::UIViewController::kTransitionDuration - 1ms);
  EXPECT_EQ(tracked(), Ids{}) << "not before the presentation completed";
  clock.advance(1ms);
  loop.runUntilIdle();
  EXPECT_EQ(tracked(), Ids{"opened a"});

  tap(InAppMessageAction::dismiss());
  settleTransitions();
  loop.runUntilIdle();
  EXPECT_EQ(shown(), "b");
  // Delivery a was dismissed and is neither queued nor on screen, so only the presenter's memory
  // of seen deliveries can refuse it.
  presenter->enqueueMessages(batch({"a"}));
  settleTransitions();
  tap(InAppMessageAction::dismiss());
  settleTransitions();
  loop.runUntilIdle();
  EXPECT_EQ(shown(), std::nullopt) << "a was seen";
  EXPECT_EQ(tracked(), (Ids{"opened a", "dismissed a", "opened b", "dismissed b"}));
}

// Presenting needs a connected, active scene with a key window that has a root controller. When
// one is lacking, the queue stays whole and nothing is marked as seen. The enqueue of c after
// mending shows a, the head of the queue, and leaves b and c.
TEST_F(PresenterTest, WithoutAKeyWindowOfAnActiveSceneTheMessagesWaitForTheNextEnqueue) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
  };
  const std::vector<Case> cases{
      {"scene in the background",
       [this] { scene->setActivationState(ios::UIScene::ActivationState::background); },
       [this] { scene->setActivationState(ios::UIScene::ActivationState::foregroundActive); }},
      {"no key window",
       [this] {
         // The old window is removed while the member still points to it, and its replacement is
         // not made key. The new one stays for the cases that follow, whose lambdas read the
         // member through this.
         scene->removeWindow(window.get());
         window = std::make_shared<ios::UIWindow>();
         scene->addWindow(window);
         window->setRootViewController(root);
       },
       [this] { window->makeKeyAndVisible(); }},
      {"no scene", [this] { ios::UIApplication::shared().disconnectScene(scene.get()); },
       [this] { ios::UIApplication::shared().connectScene(scene); }},
      {"no root controller", [this] { window->setRootViewController(nullptr); },
       [this] { window->setRootViewController(root); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter = std::make_shared<InAppMessagePresenter>(InAppMessagePresenter::Hooks{});
    c.breakIt();
    presenter->enqueueMessages(batch({"a", "b"}));
    EXPECT_FALSE(presenter->isPresenting());
    EXPECT_EQ(queued(), (Ids{"a", "b"}));
    EXPECT_FALSE(presenter->wasSeen("a")) << "seen only once taken from the queue";

    c.mendIt();
    presenter->enqueueMessages(batch({"c"}));
    EXPECT_EQ(shown(), "a");
    EXPECT_EQ(queued(), (Ids{"b", "c"}));
    root->dismiss(false);
    loop.runUntilIdle();
  }
}

// The order for one action: the report is sent, the action is performed, the message is dismissed,
// and the next one is presented once that transition ends. The cases run with a working and a
// failing tracking endpoint and expect the same, so a failed report must hold up neither the
// action nor the dismissal.
TEST_F(PresenterTest, AnActionIsTrackedThenPerformedThenTheMessageGoesAndTheNextComes) {
  const InAppButton toLink{"Go", InAppButtonAction::deeplink, "quorvel://sheets/7"};
  const InAppButton toSettings{"Settings", InAppButtonAction::openSettings, std::nullopt};
  // Carries a link that must not be opened: the button's action decides, not the presence of a
  // URL.
  const InAppButton close{"Later", InAppButtonAction::dismiss, "quorvel://ignored"};
  const InAppButton badLink{"Bad", InAppButtonAction::deeplink, "not a link"};
  struct Case {
    const char* name;
    InAppMessageAction action;
    std::optional<std::string> deeplink;
    std::string report;
    Ids journal;
  };
  const std::vector<Case> cases{
      {"close control", InAppMessageAction::dismiss(), "quorvel://home", "dismissed a", {}},
      {"message tapped", InAppMessageAction::primaryTap(), "quorvel://home", "clicked a",
       {"open quorvel://home after 2 reports"}},
      {"message tapped, no link", InAppMessageAction::primaryTap(), std::nullopt, "clicked a", {}},
      {"message tapped, not a link", InAppMessageAction::primaryTap(), "two words", "clicked a", {}},
      {"link button", InAppMessageAction::buttonTap(1, toLink), "quorvel://home", "clicked a 1",
       {"open quorvel://sheets/7 after 2 reports"}},
      {"link button, not a link", InAppMessageAction::buttonTap(0, badLink), std::nullopt, "clicked a 0", {}},
      {"dismiss button", InAppMessageAction::buttonTap(0, close), std::nullopt, "clicked a 0", {}},
      {"settings button", InAppMessageAction::buttonTap(2, toSettings), std::nullopt, "clicked a 2",
       {"open app-settings: after 2 reports"}},
  };
  for (const bool trackingFails : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (trackingFails ? ", tracking fails" : ""));
      // A new client starts with no requests, so tracked() holds the reports of this case alone.
      client = std::make_shared<ScriptedClientApi>();
      core->lateClient = client;
      if (trackingFails) client->script("POST", NotificationsApi::kTrackPath, {ClientApiError(500, "down")});
      presenter = std::make_shared<InAppMessagePresenter>(InAppMessagePresenter::Hooks{});
      journal.clear();
      presenter->enqueueMessages({message("a", {.deeplink = c.deeplink}), message("b")});
      settleTransitions();

      tap(c.action);
      EXPECT_EQ(tracked(), (Ids{"opened a", c.report}));
      EXPECT_EQ(journal, c.journal) << "the action follows its report";
      EXPECT_EQ(root->presentedViewController(), nullptr) << "dismissal started";
      settleTransitions();
      loop.runUntilIdle();
      EXPECT_EQ(shown(), "b");
      settleTransitions();
      root->dismiss(false);
      loop.runUntilIdle();
    }
  }
}

// The dismissal comes after the action, so an opt-in button keeps its message on screen until the
// permission request is answered, here for ten seconds.
TEST_F(PresenterTest, TheMessageStaysWhileThePermissionDialogIsOpen) {
  presenter->enqueueMessages(batch({"a", "b"}));
  settleTransitions();
  tap(InAppMessageAction::buttonTap(0, {"Allow", InAppButtonAction::optInPush, std::nullopt}));
  EXPECT_EQ(journal, Ids{"authorize after 2 reports"});
  ASSERT_EQ(authorizations.size(), 1u);
  clock.advance(10s);
  EXPECT_EQ(shown(), "a");

  // A refusal (as an error) dismisses all the same.
  authorizations[0].completeError(std::runtime_error("denied"));
  loop.runUntilIdle();
  // The first transition takes a away, the second brings b in, and only its end sends "opened b".
  settleTransitions();
  settleTransitions();
  EXPECT_EQ(shown(), "b");
  EXPECT_EQ(tracked(), (Ids{"opened a", "clicked a 0", "opened b"}));
}

// The action held by the permission request belongs to a. When it finishes, b is on screen, and a
// dismissal aimed at whatever is showing would take b away.
TEST_F(PresenterTest, ALateActionNeverDismissesTheMessageShownAfterIt) {
  presenter->enqueueMessages(batch({"a", "b"}));
  settleTransitions();
  // The permission dialog holds the first action; the close control's goes
  // through, and the next message comes.
  tap(InAppMessageAction::buttonTap(0, {"Allow", InAppButtonAction::optInPush, std::nullopt}));
  tap(InAppMessageAction::dismiss());
  settleTransitions();
  loop.runUntilIdle();
  ASSERT_EQ(shown(), "b");
  const auto bHost = presenter->hostController();

  authorizations.at(0).complete(true);
  loop.runUntilIdle();
  settleTransitions();
  loop.runUntilIdle();
  EXPECT_EQ(shown(), "b");
  EXPECT_EQ(presenter->hostController(), bHost);
  EXPECT_TRUE(presenter->isPresenting());
  EXPECT_EQ(bHost->view()->superview(), window.get());

  // Two taps on one message: it goes once, and the next comes once.
  presenter->enqueueMessages(batch({"c", "d"}));
  // Both reports arrive before the loop runs, so both actions are under way at once. If each of
  // them ended in a dismissal that advanced the queue, c would be skipped and d shown.
  view()->report(InAppMessageAction::dismiss());
  view()->report(InAppMessageAction::primaryTap());
  loop.runUntilIdle();
  settleTransitions();
  loop.runUntilIdle();
  EXPECT_EQ(shown(), "c");
  EXPECT_EQ(queued(), Ids{"d"});
}

// Modal and banner leave the app visible beneath, so they need a presentation over the current
// content and a fully transparent host view; the two full-screen formats cover it.
TEST_F(PresenterTest, EachFormatHasItsPresentationStyleAndBackground) {
  struct Case {
    InAppFormat format;
    Style style;
    bool clear;
  };
  const std::vector<Case> cases{{InAppFormat::modal, Style::overCurrentContext, true},
                                {InAppFormat::banner, Style::overFullScreen, true},
                                {InAppFormat::fullscreen, Style::fullScreen, false},
                                {InAppFormat::imageOnly, Style::fullScreen, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(toString(c.format)));
    presenter = std::make_shared<InAppMessagePresenter>(InAppMessagePresenter::Hooks{});
    presenter->enqueueMessages({message("a", {}, c.format)});
    const auto& host = presenter->hostController();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->modalPresentationStyle(), c.style);
    EXPECT_EQ((host->view()->backgroundColor() == ios::UIColor{0, 0, 0, 0}), c.clear);
    EXPECT_EQ(host->view()->superview(), window.get()) << "over the app's window";
    root->dismiss(false);
    loop.runUntilIdle();
  }
}

TEST_F(PresenterTest, FetchedMessagesGoToTheSharedPresenter) {
  NotificationsShared::resetForTests();
  NotificationsShared::enqueueMessages(batch({"a", "a"}));
  auto& shared = NotificationsShared::presenter();
  ASSERT_TRUE(shared.hostController());
  EXPECT_EQ(root->presentedViewController(), shared.hostController());
  EXPECT_TRUE(shared.queue().empty());
  // The shared presenter outlives a test, so it is reset at both ends.
  NotificationsShared::resetForTests();
}

}  // namespace
}  // namespace vorlix::native
