/*
 * Checks the push path in three parts: which user info texts become a payload, which handler gets
 * that payload, and how links reach the application. VorlixPush is used through static calls, so a
 * registered handler is not tied to one test and has to be unregistered. The shared application is
 * likewise reset before and after the link test. A handler that logs its calls shows both what was
 * routed to it and what wasn't.
 */
#include "platform/sdk_core/vorlix_push.hpp"

#include <gtest/gtest.h>

#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/testing/future_results.hpp"

namespace vorlix::native {
namespace {

using tk::testing::settle;

TEST(VorlixPushPayloadTest, OnlyAnObjectVorlixInTheUserInfoMakesAnSdkPush) {
  struct Case {
    const char* userInfo;
    std::optional<VorlixPushPayload> payload;
  };
  // A vorlix object is enough, even an empty one; title and body come from the arguments. Fields
  // that are null or of a wrong type are read as absent and don't spoil the payload. Another type
  // under the key, an array at the top, cut-off text and empty text give no payload, and must do
  // so without throwing.
  const std::vector<Case> cases{
      {R"({"vorlix":{"type":"campaign","deliveryId":"d1","deeplink":"quorvel://x"},"aps":{}})",
       VorlixPushPayload{"campaign", "d1", "quorvel://x", "T", "B"}},
      {R"({"vorlix":{}})", VorlixPushPayload{std::nullopt, std::nullopt, std::nullopt, "T", "B"}},
      {R"({"vorlix":{"type":7,"deliveryId":null,"deeplink":["x"]}})",
       VorlixPushPayload{std::nullopt, std::nullopt, std::nullopt, "T", "B"}},
      {R"({"vorlix":"campaign"})", std::nullopt},
      {R"({"aps":{"alert":"hi"}})", std::nullopt},
      {R"([{"vorlix":{}}])", std::nullopt},
      {R"({"vorlix":{)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userInfo);
    EXPECT_EQ(VorlixPushPayload::from(c.userInfo, "T", "B"), c.payload);
  }
}

// Logs the call, then answers as told. The message answer is a fixed true, so it can't be mistaken
// for the false that comes back without a handler.
class RecordingHandler final : public VorlixPushHandler {
 public:
  std::vector<std::string> calls;
  bool foreground = false;
  bool useDefaultForeground = true;
  tk::Future<void> onTap(VorlixPushPayload payload) override {
    calls.push_back("tap " + payload.deliveryId.value_or(""));
    return tk::Future<void>::value();
  }
  bool onForeground(const VorlixPushPayload& payload) override {
    calls.push_back("foreground " + payload.deliveryId.value_or(""));
    // The qualified call runs the interface's own default, so the test covers that answer too.
    return useDefaultForeground ? VorlixPushHandler::onForeground(payload) : foreground;
  }
  tk::Future<bool> onMessage(VorlixPushPayload payload) override {
    calls.push_back("message " + payload.type.value_or(""));
    return tk::Future<bool>::value(true);
  }
};

TEST(VorlixPushTest, PushesGoToTheNotificationsHandlerAndNowhereWithoutOne) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  const VorlixPushPayload payload{"inapp.pending", "d1", std::nullopt, "", ""};

  // Nothing is registered yet: the calls still finish, with false where there is an answer.
  EXPECT_FALSE(VorlixPush::handleForeground(payload));
  settle(loop, VorlixPush::tapped(payload));
  EXPECT_FALSE(settle(loop, VorlixPush::received(payload)));

  auto analytics = std::make_shared<RecordingHandler>();
  VorlixPush::registerHandler(VorlixProduct::analytics, analytics);
  EXPECT_FALSE(VorlixPush::handleForeground(payload)) << "only the notifications product takes pushes";

  auto handler = std::make_shared<RecordingHandler>();
  VorlixPush::registerHandler(VorlixProduct::notifications, handler);
  EXPECT_FALSE(VorlixPush::handleForeground(payload)) << "by default the system shows it";
  handler->useDefaultForeground = false;
  handler->foreground = true;
  EXPECT_TRUE(VorlixPush::handleForeground(payload));
  settle(loop, VorlixPush::tapped(payload));
  EXPECT_TRUE(settle(loop, VorlixPush::received(payload)));
  // The two foreground entries are the default answer and the set one; calls made before this
  // handler was registered left nothing.
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"foreground d1", "foreground d1", "tap d1", "message inapp.pending"}));
  EXPECT_TRUE(analytics->calls.empty());

  // Also tidies up for later tests; the last check shows that pushes no longer reach the handler.
  VorlixPush::unregister(VorlixProduct::notifications);
  VorlixPush::unregister(VorlixProduct::analytics);
  EXPECT_FALSE(VorlixPush::handleForeground(payload));
}

TEST(VorlixPushTest, LinksGoToTheApplicationWhichDecidesWhetherTheyOpen) {
  auto& app = ios::UIApplication::shared();
  app.reset();
  // Filled by the completions. openDeeplink is given none, so its link shows up in openedUrls()
  // but not here: four links, three answers.
  std::vector<bool> answers;
  VorlixPush::openDeeplink("quorvel://sheets/1", VorlixProduct::notifications);
  app.open("https://quorvel.app", [&](bool opened) { answers.push_back(opened); });
  EXPECT_EQ(answers, std::vector<bool>{false}) << "without an opener nothing opens";

  // From here on just https links open, so the second web link answers true and the file link
  // false.
  app.setUrlOpener([](const std::string& url, ios::UIApplication::OpenCompletion done) {
    done(url.starts_with("https:"));
  });
  app.open("https://quorvel.app", [&](bool opened) { answers.push_back(opened); });
  app.open("file:///etc/passwd", [&](bool opened) { answers.push_back(opened); });
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
  // Links are listed in the order they were asked for, whether or not they opened.
  EXPECT_EQ(app.openedUrls(), (std::vector<std::string>{"quorvel://sheets/1", "https://quorvel.app", "https://quorvel.app",
                                                        "file:///etc/passwd"}));
  app.reset();
}

}  // namespace
}  // namespace vorlix::native
