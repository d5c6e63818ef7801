/*
 * Runs the TikTok and Meta journals against a temporary directory and reads back the lines they
 * wrote. A fake clock makes the time stamps exact, and the event loop is run until idle before a
 * future is examined. Making a second journal over the same directory plays the part of the app's
 * next run. The tracking host is a recording fake, except where a channel that nobody serves is
 * wanted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/meta_app_events_journal.hpp"
#include "platform/ads/tiktok_events_journal.hpp"
#include "platform/plugins/channel_tracking_host.hpp"
#include "platform/plugins/recording_tracking_host.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace platform::ads {
namespace {

using Json = nlohmann::json;
using Status = plugins::TrackingAuthorizationStatus;

struct AdsJournalsTest : ::testing::Test {
  // Declared before the loop, which is built from it: members are made in this order and destroyed
  // in reverse.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  // Only a path; the code under test has to create the directory. The fixture's address in the
  // name keeps fixtures alive at the same time in one process apart.
  std::filesystem::path directory =
      std::filesystem::temp_directory_path() /
      ("quorvel-ads-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::shared_ptr<plugins::RecordingTrackingHost> tracking = std::make_shared<plugins::RecordingTrackingHost>();

  // Runs after a failed assertion as well, so no test leaves files behind.
  ~AdsJournalsTest() override { std::filesystem::remove_all(directory); }

  // Complete settings, so a test that clears one field knows the reason for the refusal.
  TikTokConfig config() const {
    return {.settings = {.appStoreId = "6450000000",
                         .tiktokAppId = "7300000000000000000",
                         .accessToken = "TTcd581d0d380e165130405475afb9d40"}};
  }
  // A file that does not exist gives no lines. A line that is not JSON throws, so this also checks
  // that each line stands alone.
  std::vector<Json> lines(const std::filesystem::path& file) const {
    std::vector<Json> result;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) result.push_back(Json::parse(line));
    return result;
  }
  std::string text(const std::filesystem::path& file) const {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  template <class T>
  bool failed(const tk::Future<T>& future) {
    // The error may only arrive through the loop, so it has to run before the future is asked.
    loop.runUntilIdle();
    future.ignore();
    return future.hasError();
  }
};

TEST_F(AdsJournalsTest, TikTokJournalsItsStartAndEventsWithoutTheAccessToken) {
  TikTokEventsJournal sdk({.dataDirectory = directory, .tracking = tracking});
  // An event before the start is refused; the count of lines below shows that it left no trace
  // either.
  EXPECT_TRUE(failed(sdk.trackEvent("Login", "none")));

  // The clock moves on five seconds, which is where the 00:00:05 in the expected stamps comes
  // from.
  clock.advance(std::chrono::seconds(5));
  EXPECT_FALSE(failed(sdk.initialize(config())));
  // A second start fails too. Of the four calls two succeed, hence two lines.
  EXPECT_TRUE(failed(sdk.initialize(config())));
  EXPECT_FALSE(failed(sdk.trackEvent("Registration", "none")));

  const auto written = lines(sdk.file());
  ASSERT_EQ(written.size(), 2U);
  EXPECT_EQ(written[0]["type"], "start");
  EXPECT_EQ(written[0]["at"], "2025-01-01T00:00:05.000Z");
  EXPECT_EQ(written[0]["tiktokAppId"], "7300000000000000000");
  // config() sets none of the values from here to limitedDataUse, so these are the defaults as
  // recorded.
  EXPECT_EQ(written[0]["logLevel"], "info");
  EXPECT_EQ(written[0]["debugMode"], false);
  EXPECT_EQ(written[0]["autoTracking"]["retention"], true);
  EXPECT_EQ(written[0]["limitedDataUse"], false);
  // Comparing the whole object also catches an additional field; key order does not matter, as
  // this Json type sorts its keys.
  EXPECT_EQ(written[1], (Json{{"at", "2025-01-01T00:00:05.000Z"},
                              {"anonymousId", sdk.anonymousId()},
                              {"type", "event"},
                              {"name", "Registration"},
                              {"eventType", "none"}}));
  // Searches the raw text, so the token would be found under any key in either line.
  EXPECT_EQ(text(sdk.file()).find(config().settings.accessToken), std::string::npos);

  // The same installation on its next run.
  TikTokEventsJournal again({.dataDirectory = directory, .tracking = tracking});
  EXPECT_EQ(again.anonymousId(), sdk.anonymousId());
  EXPECT_EQ(again.anonymousId().size(), 36U);
}

TEST_F(AdsJournalsTest, TikTokRefusesToStartWithoutItsSettings) {
  TikTokEventsJournal sdk({.dataDirectory = directory, .tracking = tracking});
  // The unary plus turns each lambda into a plain function pointer, giving the list one element
  // type.
  for (auto clear :
       {+[](TikTokSettings& s) { s.appStoreId.clear(); }, +[](TikTokSettings& s) { s.tiktokAppId.clear(); },
        +[](TikTokSettings& s) { s.accessToken.clear(); }}) {
    // A fresh copy each round, so exactly one setting is missing at a time.
    auto c = config();
    clear(c.settings);
    EXPECT_TRUE(failed(sdk.initialize(c)));
  }
  EXPECT_FALSE(sdk.started());
  // Holds whether the refused starts left an empty file or none.
  EXPECT_TRUE(lines(sdk.file()).empty());
}

TEST_F(AdsJournalsTest, TikTokReadsTheAdvertisingIdFromTheDevice) {
  TikTokEventsJournal sdk({.dataDirectory = directory, .tracking = tracking});
  auto denied = sdk.getIdfa();
  loop.runUntilIdle();
  EXPECT_EQ(denied.get(), plugins::RecordingTrackingHost::kZeroId);
  // Changed between two reads on the same journal, so the second shows that the status is not
  // remembered from the first.
  tracking->status = Status::authorized;
  auto authorized = sdk.getIdfa();
  loop.runUntilIdle();
  EXPECT_EQ(authorized.get(), tracking->advertisingId);

  // No host serves the channel: nothing, not a failure.
  tk::MessengerBridge bridge;
  TikTokEventsJournal unserved(
      {.dataDirectory = directory, .tracking = std::make_shared<plugins::ChannelTrackingHost>(bridge.app())});
  auto none = unserved.getIdfa();
  loop.runUntilIdle();
  ASSERT_FALSE(none.hasError());
  EXPECT_EQ(none.get(), std::nullopt);
}

TEST_F(AdsJournalsTest, MetaJournalsItsStartTheTrackingFlagAndEvents) {
  MetaAppEventsJournal sdk(directory);
  EXPECT_FALSE(failed(sdk.setAutoLogAppEventsEnabled(true)));
  // Turning on what is already on must not write another start: one start, one flag and one event
  // make the three lines.
  EXPECT_FALSE(failed(sdk.setAutoLogAppEventsEnabled(true)));
  EXPECT_FALSE(failed(sdk.setAdvertiserTracking(false)));
  EXPECT_FALSE(failed(sdk.logEvent("account_creation_completed")));
  auto id = sdk.getAnonymousId();
  loop.runUntilIdle();

  const auto written = lines(sdk.file());
  ASSERT_EQ(written.size(), 3U);
  EXPECT_EQ(written[0]["type"], "start");
  EXPECT_EQ(written[1]["type"], "advertiserTracking");
  EXPECT_EQ(written[1]["enabled"], false);
  EXPECT_EQ(written[2]["name"], "account_creation_completed");
  EXPECT_EQ(written[2]["anonymousId"], id.get());
  // The getter is optional, so this tells a flag set to false from one never set.
  EXPECT_EQ(sdk.advertiserTracking(), false);

  // Only the directory is shared with the first journal, so an equal identifier must have come
  // from the file.
  MetaAppEventsJournal again(directory);
  auto kept = again.getAnonymousId();
  loop.runUntilIdle();
  EXPECT_EQ(kept.get(), id.get());
}

}  // namespace
}  // namespace platform::ads
