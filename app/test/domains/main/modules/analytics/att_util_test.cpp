/*
 * Checks when the question about tracking permission is put to the user and what is reported of
 * the answer. A launch or a return to the foreground leads to a request only while the status is
 * undetermined, up to three undetermined answers, and each answer goes to analytics with its
 * attempt number. Tests set the status and answers on a recording host, then drive lifecycle
 * changes and a fake clock, since each question comes only after a short delay.
 */
#include "app/lib/domains/main/modules/analytics/att_util.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/test/support/analytics_test_scope.hpp"
#include "platform/plugins/recording_tracking_host.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = platform::plugins::TrackingAuthorizationStatus;
using State = tk::AppLifecycleState;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct AttUtilTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  testing::AnalyticsTestScope analytics;
  std::shared_ptr<platform::plugins::RecordingTrackingHost> tracking =
      std::make_shared<platform::plugins::RecordingTrackingHost>();
  std::shared_ptr<AttUtil> util = AttUtil::create({.tracking = tracking});

  // A return to the foreground.
  void resume() {
    // Resumed has to follow another state to count as a return, hence the pause first. Time isn't
    // moved, so the delayed question still needs a clock step.
    binding.handleAppLifecycleStateChanged(State::paused);
    binding.handleAppLifecycleStateChanged(State::resumed);
    loop.runUntilIdle();
  }
  std::vector<Json> answers() const {
    std::vector<Json> result;
    for (const auto& call : analytics.analytics->calls()) {
      EXPECT_EQ(call.name, "att_authorization_response");
      result.push_back(call.properties.value_or(Json()));
    }
    return result;
  }
};

TEST_F(AttUtilTest, ADecidedStatusAsksNothingNowOrOnResume) {
  for (const auto status : {Status::authorized, Status::denied, Status::restricted, Status::notSupported}) {
    SCOPED_TRACE(platform::plugins::toString(status));
    tracking->status = status;
    util->requestAtLaunch();
    clock.advance(seconds(10));
    resume();
    clock.advance(seconds(10));
    EXPECT_EQ(tracking->requestCount(), 0U);
    EXPECT_THAT(analytics.analytics->calls(), IsEmpty());
  }
}

TEST_F(AttUtilTest, EachAnswerIsReportedWithItsAttempt) {
  struct Case {
    Status answer;
    Json properties;
  };
  for (const Case& c : {Case{Status::authorized, Json{{"status", "authorized"}, {"granted", true}, {"attempt", 1}}},
                        Case{Status::denied, Json{{"status", "denied"}, {"granted", false}, {"attempt", 1}}},
                        Case{Status::restricted, Json{{"status", "restricted"}, {"granted", false}, {"attempt", 1}}}}) {
    SCOPED_TRACE(platform::plugins::toString(c.answer));
    analytics.analytics->clear();
    // The same util serves all rounds, so the status is set back to undetermined. Each round still
    // reports attempt 1: an earlier decided answer doesn't raise the number.
    tracking->status = Status::notDetermined;
    tracking->answers = {c.answer};
    util->requestAtLaunch();
    clock.advance(seconds(1));
    EXPECT_THAT(answers(), ElementsAre(c.properties));
    EXPECT_EQ(analytics.vorlix->names().back(), "att_authorization_response");
  }
}

TEST_F(AttUtilTest, ThreeUndeterminedAnswersAndNoFourthQuestion) {
  util->requestAtLaunch();
  clock.advance(seconds(1));
  // One launch and four resumes make five chances to ask, and only three are used.
  for (int resumes = 0; resumes < 4; ++resumes) {
    resume();
    clock.advance(seconds(1));
  }
  EXPECT_EQ(tracking->requestCount(), 3U);
  const auto reported = answers();
  ASSERT_EQ(reported.size(), 3U);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    EXPECT_EQ(reported[attempt - 1], (Json{{"status", "notDetermined"}, {"granted", false}, {"attempt", attempt}}));
  }
}

TEST_F(AttUtilTest, ResumesDuringARequestStartNoSecondOne) {
  util->requestAtLaunch();
  clock.advance(seconds(1));
  tracking->holdRequests();
  resume();
  // 600 ms is just past the half second delay, so the request is out and held when the next
  // resumes come.
  clock.advance(milliseconds(600));
  ASSERT_EQ(tracking->heldRequests(), 1U);
  resume();
  resume();
  clock.advance(seconds(2));
  EXPECT_EQ(tracking->requestCount(), 2U);

  tracking->answerHeldRequest(Status::authorized);
  loop.runUntilIdle();
  EXPECT_EQ(answers().back(), (Json{{"status", "authorized"}, {"granted", true}, {"attempt", 2}}));
  resume();
  clock.advance(seconds(2));
  EXPECT_EQ(tracking->requestCount(), 2U);
}

TEST_F(AttUtilTest, TheQuestionWaitsForTheAppToBeInFrontForFiveSecondsAtMost) {
  struct Case {
    const char* name;
    std::optional<milliseconds> resumedAt;  // none: never
    milliseconds askedAt;
  };
  // Half a second passes between the app being seen in front and the question. 1.75 s fits a check
  // every 250 ms that sees the 1.1 s resume at 1.25 s; without any resume, the wait ends at 5 s
  // and the question comes at 5.5 s.
  for (const Case& c : {Case{"in front from the start", milliseconds(0), milliseconds(500)},
                        Case{"in front at 1.1 s", milliseconds(1100), milliseconds(1750)},
                        Case{"never in front", std::nullopt, milliseconds(5500)}}) {
    SCOPED_TRACE(c.name);
    tk::FakeClock caseClock;
    tk::EventLoop caseLoop{caseClock};
    tk::WidgetsBinding caseBinding{caseLoop};
    auto host = std::make_shared<platform::plugins::RecordingTrackingHost>();
    auto caseUtil = AttUtil::create({.tracking = host});
    if (c.resumedAt != milliseconds(0)) caseBinding.handleAppLifecycleStateChanged(State::inactive);

    caseUtil->requestAtLaunch();
    if (c.resumedAt) {
      caseClock.advance(*c.resumedAt);
      caseBinding.handleAppLifecycleStateChanged(State::resumed);
    }
    // Runs every case to the same 10 s mark, whatever it has used already: after a resume at 1.1
    // s, 8.9 s are left.
    caseClock.advance(seconds(10) - caseClock.monotonic());
    ASSERT_EQ(host->requestCount(), 1U);
    EXPECT_EQ(host->requestedAt[0], c.askedAt);
  }
}

TEST_F(AttUtilTest, AFailedRequestIsSwallowedAndTheNextResumeTriesTheSameAttemptAgain) {
  util->requestAtLaunch();
  clock.advance(seconds(1));
  tracking->failNextRequest("host busy");
  resume();
  clock.advance(seconds(1));
  EXPECT_EQ(answers().size(), 1U);

  resume();
  clock.advance(seconds(1));
  // The host counts the failed request, so there are three, but the attempt number only moves on
  // with an answer: launch 1, failed 2, retried 2.
  EXPECT_EQ(tracking->requestCount(), 3U);
  EXPECT_EQ(answers().back()["attempt"], 2);
}

}  // namespace
}  // namespace quorvel
