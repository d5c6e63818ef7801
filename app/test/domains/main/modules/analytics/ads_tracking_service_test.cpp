/*
 * Checks that one call on a group of ad services reaches TikTok and Meta in the right order, at
 * the right time and under the right names. Each test sets the tracking status a fake host
 * returns, starts the SDKs or sends an event, then runs the loop or moves the fake clock and reads
 * what the recording SDKs noted. Both recorders write to one shared log, so order across the two
 * networks can be compared. While the status is still undetermined, both services go on polling
 * once a second in the background, and tests move the clock through those checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/analytics/ads_tracking_event_tracker.hpp"
#include "app/lib/domains/main/modules/analytics/composite_ads_tracking_service.hpp"
#include "app/lib/domains/main/modules/analytics/facebook_ads_tracking_service.hpp"
#include "app/lib/domains/main/modules/analytics/tiktok_ads_tracking_service.hpp"
#include "platform/ads/recording_meta_app_events.hpp"
#include "platform/ads/recording_tiktok_events.hpp"
#include "platform/plugins/recording_tracking_host.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/exception_text.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = platform::plugins::TrackingAuthorizationStatus;
using std::chrono::milliseconds;
using std::chrono::seconds;
using OptionalText = std::optional<std::string>;

struct AdsTrackingTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<platform::plugins::RecordingTrackingHost> tracking =
      std::make_shared<platform::plugins::RecordingTrackingHost>();
  std::shared_ptr<platform::ads::RecordingTikTokEvents> tiktokSdk =
      std::make_shared<platform::ads::RecordingTikTokEvents>();
  // Needs tiktokSdk to be built already, as it takes over that recorder's log; keep the two in
  // this order.
  std::shared_ptr<platform::ads::RecordingMetaAppEvents> metaSdk = sharingLog(tiktokSdk);
  platform::ads::TikTokSettings settings{.appStoreId = "6450000000",
                                         .tiktokAppId = "7300000000000000000",
                                         .accessToken = "a12231e98423790fa70c83313aaf2de8"};
  // The services keep the recorders they are given here. A test that puts a new recorder in
  // tiktokSdk or metaSdk has to build its own services around it, as `ads` would still send to the
  // old one.
  std::shared_ptr<TiktokAdsTrackingService> tiktok =
      TiktokAdsTrackingService::create({.sdk = tiktokSdk, .tracking = tracking, .settings = settings});
  std::shared_ptr<FacebookAdsTrackingService> facebook =
      FacebookAdsTrackingService::create({.appEvents = metaSdk, .tracking = tracking});
  // The order counts: TikTok is started, told of events and asked for identifiers before Meta.
  CompositeAdsTrackingService ads{{tiktok, facebook}};

  // Points Meta's recorder at TikTok's log, so both append to a single list. It is static because
  // it runs while the fixture's members are still being initialised.
  static std::shared_ptr<platform::ads::RecordingMetaAppEvents> sharingLog(
      const std::shared_ptr<platform::ads::RecordingTikTokEvents>& tiktok) {
    auto meta = std::make_shared<platform::ads::RecordingMetaAppEvents>();
    meta->log = tiktok->log;
    return meta;
  }
  const std::vector<std::string>& log() const { return *tiktokSdk->log; }
  // Runs what is ready at the present time but doesn't move the clock, so a future that waits for
  // a timer fails here. EXPECT is used because ASSERT only works in functions that return void, as
  // the overload below does.
  template <class T>
  const T& settled(const tk::Future<T>& future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future.get();
  }
  void settled(const tk::Future<void>& future) {
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    future.get();
  }
};

TEST_F(AdsTrackingTest, WithTheQuestionAnsweredInitSdkReturnsOnlyOnceTikTokStarted) {
  struct Case {
    Status status;
    const char* advertiserTracking;
  };
  for (const Case& c :
       {Case{Status::authorized, "meta advertiserTracking true"}, Case{Status::denied, "meta advertiserTracking false"},
        Case{Status::restricted, "meta advertiserTracking false"},
        Case{Status::notSupported, "meta advertiserTracking false"}}) {
    SCOPED_TRACE(platform::plugins::toString(c.status));
    // Fresh recorders and services for each status: a service that had started in an earlier round
    // would not start again, and the log would hold old lines.
    tiktokSdk = std::make_shared<platform::ads::RecordingTikTokEvents>();
    metaSdk = sharingLog(tiktokSdk);
    CompositeAdsTrackingService fresh{{TiktokAdsTrackingService::create({tiktokSdk, tracking, settings}),
                                       FacebookAdsTrackingService::create({metaSdk, tracking})}};
    tracking->status = c.status;
    tiktokSdk->holdStart();

    auto init = fresh.initSdk();
    loop.runUntilIdle();
    EXPECT_FALSE(init.isDone());
    // Meta has logged nothing yet: the group finishes TikTok's start before it turns to Meta.
    EXPECT_THAT(log(), ElementsAre("tiktok start"));

    tiktokSdk->finishStart();
    settled(init);
    EXPECT_THAT(log(), ElementsAre("tiktok start", "meta autoLog true", c.advertiserTracking));
  }
  const auto& config = tiktokSdk->configs.at(0);
  EXPECT_EQ(config.settings.tiktokAppId, settings.tiktokAppId);
  EXPECT_EQ(config.settings.appStoreId, settings.appStoreId);
  EXPECT_EQ(config.settings.accessToken, settings.accessToken);
  EXPECT_FALSE(config.debugMode);
  EXPECT_EQ(config.logLevel, platform::ads::TikTokLogLevel::info);
  EXPECT_TRUE(config.autoTrackInstall && config.autoTrackLaunch && config.autoTrackRetention &&
              config.autoTrackPayments && config.skAdNetworkSupport && config.trackingPromptAllowed);
  EXPECT_FALSE(config.limitedDataUse);
}

TEST_F(AdsTrackingTest, WithTheQuestionOpenInitSdkReturnsAtOnceAndTikTokStartsWithinASecondOfTheAnswer) {
  settled(ads.initSdk());
  EXPECT_THAT(log(), ElementsAre("meta autoLog true"));

  // Checks fall on whole seconds after initSdk. The answer comes at 10.3 s, so the next check is
  // at 11 s: nothing may happen 699 ms later, at 10.999 s, and the start must come with the last
  // millisecond.
  clock.advance(milliseconds(10300));
  EXPECT_EQ(tiktokSdk->startCount(), 0U);
  EXPECT_TRUE(metaSdk->advertiserTracking.empty());

  tracking->status = Status::denied;
  clock.advance(milliseconds(699));
  EXPECT_EQ(tiktokSdk->startCount(), 0U);
  clock.advance(milliseconds(1));
  ASSERT_EQ(tiktokSdk->startCount(), 1U);
  EXPECT_EQ(tiktokSdk->startedAt.at(0), seconds(11));
  EXPECT_THAT(metaSdk->advertiserTracking, ElementsAre(false));

  // Both waits are over: nothing polls any more.
  const int reads = tracking->statusReads;
  clock.advance(seconds(30));
  EXPECT_EQ(tracking->statusReads, reads);
  EXPECT_EQ(tiktokSdk->startCount(), 1U);
}

TEST_F(AdsTrackingTest, AnEventWhileTheQuestionIsOpenStartsTikTokAtOnceAndReachesBothNetworks) {
  settled(ads.initSdk());
  // 2.5 s lies between two checks, so a start recorded at exactly that time can only come from the
  // event.
  clock.advance(milliseconds(2500));
  settled(ads.trackEvent(AdsTrackingEvent::loginCompleted));
  EXPECT_THAT(
      log(), ElementsAre("meta autoLog true", "tiktok start", "tiktok event Login none", "meta event login_completed"));
  EXPECT_EQ(tiktokSdk->startedAt.at(0), milliseconds(2500));

  // TikTok's background wait stops at its next check without reading the
  // status again; only Meta's wait goes on reading it, once a second.
  const int reads = tracking->statusReads;
  // The five seconds run from 2.5 s to 7.5 s and hold the checks at 3, 4, 5, 6 and 7 s. That gives
  // Meta five reads; a TikTok wait that still read the status would add to them.
  clock.advance(seconds(5));
  EXPECT_EQ(tiktokSdk->startCount(), 1U);
  EXPECT_EQ(tracking->statusReads, reads + 5);
  tracking->status = Status::authorized;
  clock.advance(seconds(5));
  EXPECT_EQ(tiktokSdk->startCount(), 1U);
  EXPECT_THAT(metaSdk->advertiserTracking, ElementsAre(true));
}

TEST_F(AdsTrackingTest, EachEventGoesOutUnderItsNetworkNames) {
  struct Case {
    AdsTrackingEvent event;
    std::vector<std::string> tiktok;
    std::vector<std::string> meta;
  };
  const std::vector<Case> cases{
      {AdsTrackingEvent::loginCompleted, {"Login"}, {"login_completed"}},
      {AdsTrackingEvent::accountCreationCompleted,
       {"Registration"},
       {"account_creation_completed", "fb_mobile_complete_registration"}},
      {AdsTrackingEvent::onboardingCompleted,
       {"CompleteTutorial"},
       {"onboarding_completed", "fb_mobile_tutorial_completion"}},
      {AdsTrackingEvent::memoCardsSessionCompleted, {"memo_cards_session_completed"}, {"memo_cards_session_completed"}},
      {AdsTrackingEvent::flashQuizSessionCompleted, {"flash_quiz_session_completed"}, {"flash_quiz_session_completed"}},
      {AdsTrackingEvent::firstMemoCardsSessionCompleted,
       {"first_memo_cards_session_completed"},
       {"first_memo_cards_session_completed"}},
      {AdsTrackingEvent::firstFlashQuizSessionCompleted,
       {"first_flash_quiz_session_completed"},
       {"first_flash_quiz_session_completed"}},
      {AdsTrackingEvent::programCompleted, {"program_completed"}, {"program_completed"}},
  };
  // Fails when an event is added to the enum without a row here.
  ASSERT_EQ(cases.size(), enumCount<AdsTrackingEvent>());
  tracking->status = Status::authorized;
  settled(ads.initSdk());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(EnumDescriptor<AdsTrackingEvent>::names[static_cast<int>(c.event)]));
    // The event lists are emptied for each row and then compared whole, so an extra, missing or
    // reordered name fails. Meta gets two names for a finished account creation and a finished
    // onboarding, TikTok gets one.
    tiktokSdk->events.clear();
    metaSdk->events.clear();
    settled(ads.trackEvent(c.event));
    EXPECT_EQ(tiktokSdk->events, c.tiktok);
    EXPECT_EQ(metaSdk->events, c.meta);
  }
  EXPECT_EQ(tiktokSdk->startCount(), 1U);
}

TEST_F(AdsTrackingTest, TheAdvertisingIdIsDroppedWhenAbsentOrAllZeros) {
  const std::vector<std::pair<OptionalText, OptionalText>> cases{
      {"6D92078A-8246-4BA4-AE5B-76104861E7DC", "6D92078A-8246-4BA4-AE5B-76104861E7DC"},
      {"00000000-0000-0000-0000-000000000000", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [sdkAnswer, expected] : cases) {
    SCOPED_TRACE(sdkAnswer.value_or("(absent)"));
    tiktokSdk->idfa = sdkAnswer;
    EXPECT_EQ(settled(ads.getIdfa()), expected);
  }
  EXPECT_EQ(settled(ads.getIdfv()), tracking->vendorId);
  // Neither service has an adid here, so the group ends its round with no value.
  EXPECT_EQ(settled(ads.getAdid()), std::nullopt);
  EXPECT_EQ(settled(ads.getAnonymousId()), metaSdk->anonymousId);
}

// Counts what it is asked and answers `answer` to every identifier.
struct SpyAdsService final : AdsTrackingService {
  int asked = 0;
  OptionalText answer;
  bool fail = false;
  tk::Future<void> initSdk() override { return tk::Future<void>::value(); }
  tk::Future<void> trackEvent(AdsTrackingEvent) override { return tk::Future<void>::value(); }
  tk::Future<OptionalText> getIdfa() override { return identifier(); }
  tk::Future<OptionalText> getIdfv() override { return identifier(); }
  tk::Future<OptionalText> getAdid() override { return identifier(); }
  tk::Future<OptionalText> getAnonymousId() override { return identifier(); }
  // All four getters share this counter, so `asked` is a total, and a failing question counts too.
  // The failure travels inside the future and isn't thrown, as with a real asynchronous call.
  tk::Future<OptionalText> identifier() {
    ++asked;
    if (fail) return tk::Future<OptionalText>::error(std::runtime_error("sdk gone"));
    return tk::Future<OptionalText>::value(answer);
  }
};

TEST_F(AdsTrackingTest, TheFirstNonEmptyIdentifierWinsAndTheLaterServicesAreNotAsked) {
  auto spy = std::make_shared<SpyAdsService>();
  spy->answer = "from-meta";
  CompositeAdsTrackingService composite{{tiktok, spy}};

  EXPECT_EQ(settled(composite.getIdfv()), tracking->vendorId);
  EXPECT_EQ(spy->asked, 0);

  tracking->vendorId = "";
  EXPECT_EQ(settled(composite.getIdfv()), "from-meta");
  spy->answer = "";
  EXPECT_EQ(settled(composite.getIdfv()), std::nullopt);
  EXPECT_EQ(spy->asked, 2);

  // An error isn't treated like a missing identifier: it ends the call and goes to the caller. The
  // loop is run by hand because `settled` expects a value.
  spy->fail = true;
  auto failed = composite.getAnonymousId();
  loop.runUntilIdle();
  EXPECT_TRUE(failed.hasError());
  failed.ignore();
}

TEST_F(AdsTrackingTest, StartUpAndTikTokFailuresStayInsideAndMetaLoggingFailuresReachTheCaller) {
  tracking->status = Status::authorized;
  tiktokSdk->failStart("bad token");
  metaSdk->failAutoLog("no config");
  metaSdk->failAdvertiserTracking("no config");
  settled(ads.initSdk());

  tiktokSdk->failEvents("not started");
  settled(ads.trackEvent(AdsTrackingEvent::programCompleted));
  EXPECT_THAT(metaSdk->events, ElementsAre("program_completed"));
  // The event didn't try to start TikTok a second time after the failed start.
  EXPECT_EQ(tiktokSdk->startCount(), 1U);

  // TikTok's events are still failing here, so its failure is swallowed in the same call that
  // passes Meta's on.
  metaSdk->failEvents("network");
  auto failed = ads.trackEvent(AdsTrackingEvent::loginCompleted);
  loop.runUntilIdle();
  EXPECT_TRUE(failed.hasError());
  failed.ignore();
}

TEST_F(AdsTrackingTest, AStatusTheHostCannotGiveStartsTikTokWithoutWaiting) {
  tracking->failStatusReads(std::make_exception_ptr(std::runtime_error("no host")));
  settled(ads.initSdk());
  EXPECT_EQ(tiktokSdk->startCount(), 1U);
  // With no status known, Meta is told nothing about advertiser tracking, neither true nor false.
  EXPECT_THAT(metaSdk->advertiserTracking, IsEmpty());
  clock.advance(seconds(10));
  EXPECT_EQ(tiktokSdk->startCount(), 1U);
}

TEST_F(AdsTrackingTest, TheAccountFlowsSendWithoutWaitingAndFailuresGoToTheLoop) {
  std::vector<std::string> uncaught;
  loop.setUncaughtErrorHandler([&](std::exception_ptr error) { uncaught.push_back(tk::describeException(error)); });
  tracking->status = Status::authorized;
  auto composite =
      std::make_shared<CompositeAdsTrackingService>(std::vector<std::shared_ptr<AdsTrackingService>>{tiktok, facebook});
  AdsTrackingEventTracker tracker(composite);

  // initSdk is never called in this test; the event alone is enough for Meta to record it. The
  // call isn't waited for, so the loop has to run before the result shows.
  tracker.trackEvent(AdsTrackingEvent::onboardingCompleted);
  loop.runUntilIdle();
  EXPECT_THAT(metaSdk->events, ElementsAre("onboarding_completed", "fb_mobile_tutorial_completion"));
  EXPECT_THAT(uncaught, IsEmpty());

  metaSdk->failEvents("network");
  tracker.trackEvent(AdsTrackingEvent::loginCompleted);
  loop.runUntilIdle();
  EXPECT_THAT(uncaught, ElementsAre("network"));
}

}  // namespace
}  // namespace quorvel
