#include "packages/vorlix_core/channel_vorlix_core.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace {

using Json = nlohmann::ordered_json;

struct ChannelVorlixCoreTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::vector<std::pair<std::string, Json>> sent;
  int uncaught = 0;

  ChannelVorlixCoreTest() {
    loop.setUncaughtErrorHandler([this](std::exception_ptr) { ++uncaught; });
  }
};

TEST_F(ChannelVorlixCoreTest, SendsTrackWithNameAndPropsOnlyWhenGiven) {
  vorlix::ChannelVorlixCore core([this](std::string method, Json arguments) {
    sent.emplace_back(std::move(method), std::move(arguments));
    return tk::Future<Json>::value(nullptr);
  });
  auto withProps = core.track("sheet_opened", Json{{"id", 4}});
  auto without = core.track("support_opened", std::nullopt);
  loop.runUntilIdle();

  EXPECT_TRUE(withProps.isDone());
  EXPECT_TRUE(without.isDone());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, "track");
  EXPECT_EQ(sent[0].second.dump(), R"({"name":"sheet_opened","props":{"id":4}})");
  EXPECT_EQ(sent[1].second.dump(), R"({"name":"support_opened"})");
}

TEST_F(ChannelVorlixCoreTest, EveryFailureIsSwallowed) {
  tk::Completer<Json> pending;
  int call = 0;
  vorlix::ChannelVorlixCore core([&](std::string, Json) -> tk::Future<Json> {
    switch (call++) {
      case 0:
        throw std::runtime_error("MissingPluginException: no handler");
      case 1:
        return tk::Future<Json>::error(std::runtime_error("PlatformException"));
      default:
        return pending.future();
    }
  });
  auto thrown = core.track("a", std::nullopt);
  auto failed = core.track("b", std::nullopt);
  auto late = core.track("c", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(thrown.isDone());
  EXPECT_FALSE(thrown.hasError());
  EXPECT_FALSE(failed.hasError());
  EXPECT_FALSE(late.isDone());

  pending.completeError(std::runtime_error("channel closed"));
  loop.runUntilIdle();
  EXPECT_TRUE(late.isDone());
  EXPECT_FALSE(late.hasError());
  EXPECT_EQ(uncaught, 0);
}

TEST_F(ChannelVorlixCoreTest, AnUnconnectedChannelCompletesNormally) {
  vorlix::ChannelVorlixCore core(nullptr);
  auto result = core.track("a", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(result.isDone());
  EXPECT_FALSE(result.hasError());
}

TEST_F(ChannelVorlixCoreTest, TrackCrossesTheChannelEncodedAndAMissingHostIsNeutral) {
  tk::MessengerBridge bridge;
  std::vector<std::string> received;
  tk::MethodChannel host(vorlix::ChannelVorlixCore::kChannelName, bridge.host());
  host.setMethodCallHandler([&](tk::MethodCall call) {
    received.push_back(call.method + " " + call.arguments.toJson().value().dump());
  });
  vorlix::ChannelVorlixCore core(tk::MethodChannel(vorlix::ChannelVorlixCore::kChannelName, bridge.app()));
  auto sent = core.track("sheet_opened", Json{{"id", 4}, {"share", 0xFF7BE894LL}});
  loop.runUntilIdle();
  EXPECT_FALSE(sent.hasError());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], R"(track {"name":"sheet_opened","props":{"id":4,"share":4286310548}})");

  host.setMethodCallHandler(nullptr);  // nobody serves the channel any more
  auto unserved = core.track("x", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(unserved.isDone());
  EXPECT_FALSE(unserved.hasError());
  EXPECT_EQ(uncaught, 0);
}

}  // namespace
