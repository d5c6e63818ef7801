#include "frameworks/vorlix_notifications/in_app_message_view.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/testing/finders.hpp"
#include "toolkit/testing/widget_tester.hpp"

namespace vorlix::native {
namespace {

using Kind = InAppMessageAction::Kind;

class InAppMessageViewTest : public ::testing::Test {
 protected:
  void show(InAppContent content) {
    reported.clear();
    InAppMessage message{"m1", "c1", "d1", InAppChannel::inApp, std::move(content), InAppFormat::modal};
    tester.pumpWidget(std::make_shared<InAppMessageView>(
        std::move(message), [this](InAppMessageAction action) { reported.push_back(std::move(action)); }));
  }

  tk::testing::WidgetTester tester;
  std::vector<InAppMessageAction> reported;
};

TEST_F(InAppMessageViewTest, EachControlReportsItsActionAndPerformsNothing) {
  const InAppButton first{"Later", InAppButtonAction::dismiss, std::nullopt};
  const InAppButton second{"Go", InAppButtonAction::deeplink, "quorvel://x"};
  struct Case {
    const char* name;
    InAppContent content;
    tk::testing::Finder control;
    InAppMessageAction expected;
  };
  const std::vector<Case> cases{
      {"second button", {.title = "Hi", .buttons = std::vector{first, second}}, tk::find::byText("Go"),
       InAppMessageAction::buttonTap(1, second)},
      {"lone link button", {.deeplink = "quorvel://x", .buttons = std::vector<InAppButton>{}},
       tk::find::byText("Open"), InAppMessageAction::primaryTap()},
      {"close control", {.body = "Body"}, tk::find::byIcon("xmark"), InAppMessageAction::dismiss()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.content);
    ASSERT_TRUE(tester.tap(c.control));
    EXPECT_EQ(reported, std::vector{c.expected});
  }
}

TEST_F(InAppMessageViewTest, TextsAreShownVerbatimAndTheOpenButtonOnlyStandsInForMissingButtons) {
  show({.title = "Title", .body = "Body", .deeplink = "quorvel://x",
        .buttons = std::vector{InAppButton{"Yes", InAppButtonAction::dismiss, std::nullopt}}});
  EXPECT_TRUE(tester.any(tk::find::byText("Title")));
  EXPECT_TRUE(tester.any(tk::find::byText("Body")));
  EXPECT_TRUE(tester.any(tk::find::byText("Yes")));
  EXPECT_FALSE(tester.any(tk::find::byText("Open")));

  show({.title = "Only a text"});
  EXPECT_FALSE(tester.any(tk::find::byText("Open")));
  EXPECT_TRUE(tester.any(tk::find::byIcon("xmark")));
}

}  // namespace
}  // namespace vorlix::native
