// The inline feedback panel and the feedback screen over the real managers
// and repositories, with a scripted backend answering by address.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_feedback/sheet_feedback_details_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_feedback_inline.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/parts/sheet_parts_fixture.hpp"

namespace quorvel::sheet_feedback_test {
namespace {

namespace find = tk::find;
using testing::ShownBanner;

// SetUp leaves each test on the feedback screen with sheet 42 selected. The handler files requests
// by address, so after a `send` a test can compare the regeneration call, the stored feedback row
// and the number of sheet reads separately.
class SheetFeedbackTest : public testing::SheetPartsFixture {
 protected:
  // Read at each request, so a test may change it between two sends. Any value other than 200 also
  // switches the body to an error.
  int regenerationStatus = 200;
  std::vector<nlohmann::json> regenerations;
  std::vector<nlohmann::json> feedbackRows;
  int sheetReads = 0;

  void SetUp() override {
    SheetPartsFixture::SetUp();
    // The sheet is loaded before the handler is installed, so this first read isn't counted in
    // `sheetReads`; a later count of 1 is then the reading that follows a feedback.
    loadSheets({row(42)});
    sheets->selectSheet(42);
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      const auto& url = request.url;
      if (url.find("/functions/v1/api-proxy") != std::string::npos) {
        regenerations.push_back(nlohmann::json::parse(request.body));
        return Answer::json(regenerationStatus, regenerationStatus == 200 ? nlohmann::json{{"ok", true}}
                                                                          : nlohmann::json{{"error", "refused"}});
      }
      // A session refresh is refused too, so a 401 on the regeneration can't be turned into a
      // success by a renewed token.
      if (url.find("/auth/v1/token") != std::string::npos) {
        return Answer::json(400, {{"error", "invalid_grant"}, {"error_description", "Invalid Refresh Token"}});
      }
      if (url.find("/rest/v1/sheets_feedbacks") != std::string::npos) {
        const auto body = nlohmann::json::parse(request.body);
        // An insert may be sent as one object or as an array of rows; the first row is kept, so
        // the tests read both forms alike.
        feedbackRows.push_back(body.is_array() ? body.at(0) : body);
        return Answer::empty(201);
      }
      if (url.find("/rest/v1/review_sheets") != std::string::npos && request.method == "GET") {
        ++sheetReads;
        return Answer::json(200, nlohmann::json(Json::array({row(42)})));
      }
      return std::nullopt;
    });
    // The app has to be mounted before the push, and the empty box is what lies under the feedback
    // screen. The push's future is ignored because the test works while that screen is open.
    show(tk::SizedBox({}));
    router->push("/sheets/sheetFeedback").ignore();
    tester.pumpAndSettle();
  }

  bool screenShown() { return tester.any(find::byType<SheetFeedbackDetailsView>()); }
  // Looks the button up in the current tree at every call, so a test sees the state after the
  // latest pump.
  const ClassicButtonOptions& sendButton() {
    return tester.widget<ClassicButton>(find::byType<ClassicButton>()).options();
  }
  // Tapping toggles a reason: a second tap on the same key takes it away again. The key is printed
  // when the tap finds no target.
  void chip(const char* key) {
    EXPECT_TRUE(tester.tap(find::byText(key))) << key;
    tester.pump();
  }
  // The entered text replaces what the field held, so `type("")` empties it.
  void type(const std::string& text) {
    tester.enterText(find::byType<tk::EditableText>(), text);
    // Done closes the keyboard, so the chips are on screen again.
    tester.testTextInputAction(find::byType<tk::EditableText>(), tk::TextInputAction::done);
    tester.pumpAndSettle();
  }
  void send() {
    tester.tap(find::byType<ClassicButton>());
    tester.pumpAndSettle();
  }
};

// The panel isn't part of the feedback screen, so the test first goes back to the home view that
// `show` fills. One tap up and two taps down must give three haptics, one per tap.
TEST_F(SheetFeedbackTest, TheInlinePanelCallsBackPerThumbWithALightHaptic) {
  tester.pageBack();
  tester.pumpAndSettle();
  int positive = 0;
  int negative = 0;
  show(
      SheetFeedbackInline({.onPositive = [&] { ++positive; }, .onNegative = [&] { ++negative; }, .hasThumbsUp = true}));
  tester.tap(find::byIcon(CustomImages::iconThumbUp()));
  tester.tap(find::byIcon(CustomImages::iconThumbDown()));
  tester.tap(find::byIcon(CustomImages::iconThumbDown()));
  EXPECT_EQ(positive, 1);
  EXPECT_EQ(negative, 2);
  EXPECT_EQ(tester.haptics().size(), 3U);
}

// Either a picked reason or a text that isn't blank is enough. Spaces and line breaks alone don't
// count, and a reason tapped twice is back to unpicked, so it leaves the button disabled.
TEST_F(SheetFeedbackTest, SendIsPossibleWithAReasonOrAText) {
  const struct {
    const char* name;
    std::vector<const char*> chips;
    const char* text;
    bool enabled;
  } cases[] = {
      {"nothing", {}, "", false},
      {"blank text", {}, "  \n ", false},
      {"a text", {}, "trop long", true},
      {"a reason", {"sheet_feedback_reason_off_topic"}, "", true},
      {"a reason picked twice", {"sheet_feedback_reason_off_topic", "sheet_feedback_reason_off_topic"}, " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto* key : c.chips) chip(key);
    type(c.text);
    EXPECT_EQ(sendButton().isEnabled, c.enabled);
    // The cases share one screen, so each one undoes its input. Tapping the same list again always
    // ends with nothing picked: one tap plus one makes two, two taps plus two make four, and an
    // even number cancels out.
    type("");
    for (const auto* key : c.chips) chip(key);  // back to none
  }
  EXPECT_TRUE(regenerations.empty());
}

// Follows one send through everything it leaves behind: the regeneration call, the feedback row,
// the analytics event and the state of the managers. The tags are the chip keys without their
// common prefix.
TEST_F(SheetFeedbackTest, ASentFeedbackKeepsTheTagsInTheOrderPickedAndNullsABlankText) {
  chip("sheet_feedback_reason_too_long");
  chip("sheet_feedback_reason_too_dense");
  type("   ");
  send();

  ASSERT_EQ(regenerations.size(), 1U);
  EXPECT_EQ(regenerations[0]["proxy_path"], "/v2/events/regenerate-content");
  // The whole body is compared, so a blank text must be absent from the regeneration request,
  // whereas the stored row carries an explicit null for it.
  EXPECT_EQ(regenerations[0]["proxy_body"],
            (nlohmann::json{{"sheet_id", 42}, {"feedback", {{"tags", {"too_long", "too_dense"}}}}}));
  ASSERT_EQ(feedbackRows.size(), 1U);
  EXPECT_EQ(feedbackRows[0]["satisfaction"], "bad");
  EXPECT_EQ(feedbackRows[0]["review_sheet_id"], 42);
  EXPECT_EQ(feedbackRows[0]["created_by"], testing::kUserId);
  // A braced list of two plain strings is read by nlohmann as an array, not as a key with its
  // value, so this compares the tags and their order.
  EXPECT_EQ(feedbackRows[0]["selected_tags"], (nlohmann::json{"too_long", "too_dense"}));
  EXPECT_TRUE(feedbackRows[0]["free_text"].is_null());
  const auto events = testing::loggedEvents(analytics);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().first, SheetFeedbackDetailsView::kSentEvent);
  EXPECT_EQ(events.back().second["tags"], (nlohmann::json{"too_long", "too_dense"}));
  EXPECT_EQ(events.back().second["has_free_text"], false);
  EXPECT_EQ(events.back().second["regeneration_enqueued"], true);

  // Enqueued: the generation is followed, the row read again, the status sheet asked for, the screen closed.
  EXPECT_EQ(realtimeStreams[42], 1);
  EXPECT_EQ(sheetReads, 1);
  EXPECT_EQ(sheets->pendingStatusSheetId(), 42);
  EXPECT_FALSE(screenShown());
  EXPECT_EQ(banners(), (std::vector<ShownBanner>{{"sheet_feedback_details_success", BannerType::success}}));
  tester.pump(std::chrono::seconds(5));
}

// Both refusals are sent from the same screen without entering anything again, which works only if
// a failed send keeps the picked reason and the text. The row is stored each time, with the text
// trimmed, and 401 gets a banner of its own.
TEST_F(SheetFeedbackTest, ARefusedRegenerationKeepsTheScreenAndStillRecordsTheRow) {
  const struct {
    int status;
    const char* banner;
  } cases[] = {{500, "sheet_feedback_details_error"}, {401, "sheet_feedback_details_error_auth"}};
  chip("sheet_feedback_reason_incorrect_content");
  type("  Les dates sont fausses ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    regenerationStatus = c.status;
    send();
    EXPECT_TRUE(screenShown());
    // The button must have left its loading state, otherwise the second case couldn't send.
    EXPECT_FALSE(sendButton().isLoading);
    EXPECT_EQ(banners().back(), (ShownBanner{c.banner, BannerType::error}));
    EXPECT_EQ(feedbackRows.back()["free_text"], "Les dates sont fausses");
    const auto events = testing::loggedEvents(analytics);
    EXPECT_EQ(events.back().second["regeneration_enqueued"], false);
    EXPECT_EQ(events.back().second["regeneration_status"], c.status);
    tester.pump(std::chrono::seconds(5));
  }
  // One row for each send, 500 and 401, although neither regeneration was accepted.
  EXPECT_EQ(feedbackRows.size(), 2U);
  // Indexing a map adds a zero for a missing id, so this holds when no generation was ever
  // followed.
  EXPECT_EQ(realtimeStreams[42], 0);
  EXPECT_EQ(sheets->pendingStatusSheetId(), std::nullopt);
}

}  // namespace
}  // namespace quorvel::sheet_feedback_test
