/*
 * Checks how in-app messages are decoded from JSON. The single-message tests start from one valid
 * message, change it, turn it into text and decode that, so the parser is part of what they check;
 * the outcome is either a message or an error with a kind, a path and a description. The list
 * tests cover the layer above, which drops and logs a bad element but throws a ClientApiError when
 * the whole answer is not a list.
 */
#include "frameworks/vorlix_notifications/in_app_message.hpp"

#include <gtest/gtest.h>

#include "frameworks/vorlix_notifications/in_app_message_list.hpp"
#include "platform/sdk_core/client_api.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace vorlix::native {
namespace {

using Json = nlohmann::json;
using Kind = InAppDecodingError::Kind;

// The format is banner and not modal, so the case with an unknown format can tell the fallback to
// modal from a value left unchanged.
Json baseMessage() {
  return Json::parse(
      R"({"id":"m1","campaignId":"c1","deliveryId":"d1","channel":"in_app","content":{},"format":"banner"})");
}

// The base message with `change` applied.
std::string messageWith(const std::function<void(Json&)>& change) {
  auto json = baseMessage();
  change(json);
  return json.dump();
}

// Optional content is read leniently: a null title or button list counts as absent, and unknown
// keys are skipped. An unknown format falls back to modal, whereas an unknown channel or button
// action is refused, as the next test shows.
TEST(InAppMessageTest, DecodesWhatTheBackendSends) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::function<void(const InAppMessage&)> check;
  };
  const std::vector<Case> cases{
      {"empty content, banner", [](Json&) {},
       [](const InAppMessage& m) {
         EXPECT_EQ(m.id, "m1");
         EXPECT_EQ(m.campaignId, "c1");
         EXPECT_EQ(m.deliveryId, "d1");
         EXPECT_EQ(m.channel, InAppChannel::inApp);
         EXPECT_EQ(m.format, InAppFormat::banner);
         EXPECT_EQ(m.content, InAppContent{});
       }},
      {"unknown format is a modal", [](Json& j) { j["format"] = "carousel"; },
       [](const InAppMessage& m) { EXPECT_EQ(m.format, InAppFormat::modal); }},
      {"image only, landing channel",
       [](Json& j) {
         j["format"] = "image_only";
         j["channel"] = "mobile_landing";
       },
       [](const InAppMessage& m) {
         EXPECT_EQ(m.format, InAppFormat::imageOnly);
         EXPECT_EQ(m.channel, InAppChannel::mobileLanding);
       }},
      {"empty button list stays a list", [](Json& j) { j["content"]["buttons"] = Json::array(); },
       [](const InAppMessage& m) {
         // Absent and empty are different results; this ASSERT also guards the dereference below.
         ASSERT_TRUE(m.content.buttons.has_value());
         EXPECT_TRUE(m.content.buttons->empty());
       }},
      {"null title and null buttons are none",
       [](Json& j) {
         j["content"]["title"] = nullptr;
         j["content"]["buttons"] = nullptr;
       },
       [](const InAppMessage& m) {
         EXPECT_FALSE(m.content.title);
         EXPECT_FALSE(m.content.buttons);
       }},
      {"full content, buttons in order, unknown keys ignored",
       [](Json& j) {
         // Unknown keys sit at two levels, here and as "style" inside the first button.
         j["extra"] = {{"x", 1}};
         j["content"] = Json::parse(R"({"title":"Hi","body":"B","imageUrl":"https://i/x.png","deeplink":"quorvel://a",
           "buttons":[{"label":"Go","action":"deeplink","url":"quorvel://b","style":"bold"},
                      {"label":"Later","action":"dismiss","url":null},
                      {"label":"Notify me","action":"opt_in_push"},
                      {"label":"Settings","action":"open_settings"}]})");
       },
       [](const InAppMessage& m) {
         EXPECT_EQ(m.content.title, "Hi");
         EXPECT_EQ(m.content.body, "B");
         EXPECT_EQ(m.content.imageUrl, "https://i/x.png");
         EXPECT_EQ(m.content.deeplink, "quorvel://a");
         // A null url and a missing one both decode to none.
         const std::vector<InAppButton> expected{{"Go", InAppButtonAction::deeplink, "quorvel://b"},
                                                 {"Later", InAppButtonAction::dismiss, std::nullopt},
                                                 {"Notify me", InAppButtonAction::optInPush, std::nullopt},
                                                 {"Settings", InAppButtonAction::openSettings, std::nullopt}};
         EXPECT_EQ(m.content.buttons, expected);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = InAppMessage::decode(messageWith(c.change));
    ASSERT_TRUE(decoded) << decoded.error().description;
    c.check(*decoded);
  }
}

// The path names where decoding stopped. For a missing key that is the enclosing container, so a
// missing id gives an empty path; for a null or mistyped value it includes the key, as in
// ".deliveryId".
TEST(InAppMessageTest, RefusesWithTheStandardErrorForTheKey) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    Kind kind;
    std::string path;
    std::string description;
  };
  // The nested braces for the buttons build an array that holds one object, hence the index in
  // ".content.buttons[0]".
  const std::vector<Case> cases{
      {"unknown channel", [](Json& j) { j["channel"] = "email"; }, Kind::dataCorrupted, ".channel",
       "Unknown channel: email"},
      {"unknown button action", [](Json& j) { j["content"]["buttons"] = {{{"label", "S"}, {"action", "share"}}}; },
       Kind::dataCorrupted, ".content.buttons[0].action",
       "Cannot initialize InAppButtonAction from invalid String value share"},
      {"missing id", [](Json& j) { j.erase("id"); }, Kind::keyNotFound, "",
       "No value associated with key \"id\"."},
      {"null delivery", [](Json& j) { j["deliveryId"] = nullptr; }, Kind::valueNotFound, ".deliveryId",
       "Expected String value but found null instead."},
      {"missing format", [](Json& j) { j.erase("format"); }, Kind::keyNotFound, "",
       "No value associated with key \"format\"."},
      {"format not text", [](Json& j) { j["format"] = 3; }, Kind::typeMismatch, ".format",
       "Expected to decode String but found a number instead."},
      {"title not text", [](Json& j) { j["content"]["title"] = true; }, Kind::typeMismatch, ".content.title",
       "Expected to decode String but found a bool instead."},
      {"content null", [](Json& j) { j["content"] = nullptr; }, Kind::valueNotFound, ".content",
       "Expected Dictionary value but found null instead."},
      {"button without label", [](Json& j) { j["content"]["buttons"] = {{{"action", "dismiss"}}}; },
       Kind::keyNotFound, ".content.buttons[0]", "No value associated with key \"label\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = InAppMessage::decode(messageWith(c.change));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind, c.kind);
    EXPECT_EQ(decoded.error().codingPath, c.path);
    EXPECT_EQ(decoded.error().description, c.description);
  }
  // Text that is not JSON also comes back as an error value; an exception here would fail the
  // test.
  EXPECT_FALSE(InAppMessage::decode("{not json"));
}

// Turns each listed value into its text and back, so a text changed in one direction only is
// caught here.
TEST(InAppMessageTest, EnumerationTextsGoBothWays) {
  for (auto channel : {InAppChannel::inApp, InAppChannel::mobileLanding}) {
    EXPECT_EQ(inAppChannelFrom(toString(channel)), channel);
  }
  for (auto format : {InAppFormat::modal, InAppFormat::banner, InAppFormat::fullscreen, InAppFormat::imageOnly}) {
    EXPECT_EQ(inAppFormatFrom(toString(format)), format);
  }
  for (auto action : {InAppButtonAction::deeplink, InAppButtonAction::dismiss, InAppButtonAction::optInPush,
                      InAppButtonAction::openSettings}) {
    EXPECT_EQ(inAppButtonActionFrom(toString(action)), action);
  }
  EXPECT_FALSE(inAppChannelFrom("IN_APP")) << "texts are exact";
}

// Elements 0 and 3 decode, 1 has an unknown button action and 2 is a number, so m1 and m3 remain
// and two lines are logged. The numbers in the lines are positions in the received list, counted
// from zero, not in the result.
TEST(InAppMessageListTest, OneBadMessageIsSkippedAndTheRestKeptInOrder) {
  auto bad = baseMessage();
  bad["id"] = "m2\nforged line";
  bad["content"]["buttons"] = {{{"label", "Share"}, {"action", "share"}}};
  auto second = baseMessage();
  second["id"] = "m3";
  second["deliveryId"] = "d3";
  const Json batch = Json::array({baseMessage(), bad, 42, second});

  // Has to exist before the decoding, whose log lines it collects.
  tk::Log::ScopedCapture log;
  const auto messages = decodeInAppMessageList(batch.dump());

  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[0].id, "m1");
  EXPECT_EQ(messages[1].id, "m3");
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_NE(lines[0].find("in-app message 1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(".content.buttons[0].action"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "an id from outside cannot forge console lines";
  EXPECT_NE(lines[1].find("in-app message 2"), std::string::npos) << lines[1];
}

TEST(InAppMessageListTest, AnAnswerThatIsNotAListFails) {
  // An empty list is a valid answer with nothing in it, unlike the four texts below.
  EXPECT_TRUE(decodeInAppMessageList("[]").empty());
  for (const char* answer : {R"({"messages":[]})", "", "not json", "null"}) {
    SCOPED_TRACE(answer);
    // The return value does not matter; an exception of another type passes this catch and fails
    // the test.
    try {
      decodeInAppMessageList(answer);
      ADD_FAILURE() << "no error";
    } catch (const ClientApiError& e) {
      EXPECT_EQ(e.status(), 0);
    }
  }
}

}  // namespace
}  // namespace vorlix::native
