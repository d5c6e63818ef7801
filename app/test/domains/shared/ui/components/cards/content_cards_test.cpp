// The content cards, pumped in both themes; the sheet cards over the real
// sheets and folders managers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/cards/action_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/alert_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/option_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/sheet_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/sheet_event_card.hpp"
#include "app/test/domains/shared/ui/components/cards/cards_test_support.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel::content_cards_test {

namespace find = tk::find;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixture already brings the gtest base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second one.
class ContentCardsTest : public testing::CardsFixture, public ::testing::WithParamInterface<tk::ThemeMode> {};

TEST_P(ContentCardsTest, ALoadingActionCardShowsASpinnerAndIgnoresTaps) {
  struct Case {
    bool loading;
    int calls;
    std::vector<std::string> haptics;
  };
  // Both cases run on the fixture's single tester, so the second card replaces the first on the
  // same screen.
  for (const Case& c : {Case{true, 0, {}}, Case{false, 1, {"mediumImpact"}}}) {
    SCOPED_TRACE(c.loading ? "loading" : "ready");
    int calls = 0;
    show(GetParam(), ActionCard({.icon = CustomImages::iconInfo(),
                                 .title = "Scanner",
                                 .description = "Prends tes pages en photo",
                                 .onTap = [&calls] { ++calls; },
                                 .isLoading = c.loading,
                                 .iconBackgroundColor = tk::Color(0xFFE9E0FF)}));
    // Haptics from earlier cases stay in the tester's list. Remembering its length lets the check
    // below look only at what this tap added.
    const std::size_t before = tester.haptics().size();
    tester.tap(find::byText("Scanner"));
    EXPECT_EQ(calls, c.calls);
    const auto haptics = tester.haptics();
    // Builds a list from the new entries alone: empty while loading, one "mediumImpact" when
    // ready.
    EXPECT_EQ(std::vector<std::string>(haptics.begin() + static_cast<std::ptrdiff_t>(before), haptics.end()), c.haptics);
    EXPECT_EQ(tester.any(find::byType<tk::CircularProgressIndicator>()), c.loading);
    // The icon and the spinner exclude each other; together with the line above, exactly one of
    // them may be on screen.
    EXPECT_EQ(tester.any(find::byIcon(CustomImages::iconInfo())), !c.loading);
  }
}

TEST_P(ContentCardsTest, AnAlertCardHasACloseIconOnlyWithOnClose) {
  for (const bool closable : {false, true}) {
    SCOPED_TRACE(closable ? "closable" : "not closable");
    int closed = 0;
    // A null callback is what makes the card not closable; there is no separate flag for it.
    show(GetParam(), AlertCard({.text = "Ta fiche n'a pas pu être créée",
                                .onClose = closable ? tk::VoidCallback([&closed] { ++closed; }) : nullptr}));
    EXPECT_EQ(tester.count(find::byIcon(CustomImages::iconClose())), closable ? 1u : 0u);
    // Without the icon the text takes the whole width of its area.
    const auto text = find::byText("Ta fiche n'a pas pu être créée");
    EXPECT_DOUBLE_EQ(tester.widget<tk::Padding>(find::ancestor(text, find::byType<tk::Padding>())).padding().right,
                     closable ? 24.0 : 0.0);
    if (closable) {
      tester.tap(find::byIcon(CustomImages::iconClose()));
      EXPECT_EQ(closed, 1);
    }
    // The card itself takes no taps.
    tester.tap(text);
    // Tapping the text must add nothing: the count stays at the 1 left by the close icon, or at 0
    // when there is no icon.
    EXPECT_EQ(closed, closable ? 1 : 0);
  }
}

// A disabled card still answers the finger with a haptic; only the callback is withheld.
TEST_P(ContentCardsTest, ADisabledOptionCardIsDimmedVibratesAndDoesNotCall) {
  struct Case {
    bool enabled;
    double opacity;
    int calls;
  };
  for (const Case& c : {Case{true, 1.0, 1}, Case{false, 0.4, 0}}) {
    SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
    int calls = 0;
    show(GetParam(), tk::Row({}, {tk::SizedBox({.width = 170},
                                               OptionCard({.image = CustomImages::iconInfo(),
                                                           .title = "Terminale",
                                                           .description = "Dernière année",
                                                           .borderRadius = tk::BorderRadius::circular(16),
                                                           .isEnabled = c.enabled,
                                                           .onTap = [&calls] { ++calls; }}))}));
    // The opacity widget is there in both cases, at 1.0 when enabled, so the lookup needs no
    // branch.
    EXPECT_DOUBLE_EQ(tester.widget<tk::Opacity>(find::byType<tk::Opacity>()).opacity(), c.opacity);
    const std::size_t before = tester.haptics().size();
    tester.tap(find::byText("Terminale"));
    EXPECT_EQ(calls, c.calls);
    // One more than before, whether enabled or not. The list is shared by both cases, so the
    // growth is checked and not the total.
    EXPECT_EQ(tester.haptics().size(), before + 1);
    EXPECT_EQ(tester.haptics().back(), "mediumImpact");
  }
}

// The shift is a fraction of the window's height and positive values move the image down: 0.25 of
// 40 puts its top 10 below the window's top.
TEST_P(ContentCardsTest, AnOptionCardShiftsItsImageWithinItsWindow) {
  for (const double shift : {0.0, -0.1074, 0.25}) {
    SCOPED_TRACE(shift);
    show(GetParam(), tk::Row({}, {tk::SizedBox({.width = 170}, OptionCard({.image = CustomImages::iconInfo(),
                                                                          .imageShift = shift,
                                                                          .title = "Seconde",
                                                                          .description = "Lycée",
                                                                          .borderRadius = tk::BorderRadius::circular(16)}))}));
    const tk::Rect window = tester.rectOf(find::byType<tk::Clip>());
    const tk::Rect image = tester.rectOf(find::byIcon(CustomImages::iconInfo()));
    // The window keeps its 40 by 40 whatever the shift; only the image behind it moves.
    EXPECT_EQ(window.width, 40);
    EXPECT_EQ(window.height, 40);
    EXPECT_NEAR(image.top - window.top, shift * 40, 1e-9);
  }
  // −0.1074 of 40 is 4.3 up, cut at the window's top.
  EXPECT_NEAR(-0.1074 * 40, -4.3, 0.01);
}

// The colour is not part of the sheet: the card looks up the folder by its id in the folders
// manager.
TEST_P(ContentCardsTest, ASheetCardTakesItsFolderColourAndMimosaForAnUnknownFolder) {
  // Only folder 7 is loaded, so the id 99 used below has no match and the card must fall back to
  // mimosa.
  loadFolders({testing::cardFolderRow(7, "evian")});
  struct Case {
    const char* name;
    std::int64_t folderId;
    bool acquired;
    FolderColor color;
    QuizBadgeStatus status;
  };
  for (const Case& c : {Case{"known folder", 7, true, FolderColor::evian, QuizBadgeStatus::master},
                        Case{"unknown folder", 99, false, FolderColor::mimosa, QuizBadgeStatus::empty}}) {
    SCOPED_TRACE(c.name);
    // The row differs between cases only in folder and learning status. A learned question gives
    // the master badge, an unlearned one the empty badge, while the title and date come from the
    // base row and stay the same.
    show(GetParam(), SheetCard({.sheet = ReviewSheet::fromJson(testing::cardSheetRow(1, c.folderId, c.acquired))}));
    const auto& badge = tester.widget<QuizBadge>(find::byType<QuizBadge>()).options();
    EXPECT_EQ(badge.folderColor, c.color);
    EXPECT_EQ(badge.size, QuizBadgeSize::small);
    EXPECT_EQ(badge.status, c.status);
    EXPECT_TRUE(tester.any(find::byText("Sheet")));
    EXPECT_TRUE(tester.any(find::byText("Samedi 1 mars")));
  }
}

TEST_P(ContentCardsTest, ASheetEventCardFollowsTheManagersPacksAndShowsNothingWithout) {
  int taps = 0;
  // No packs have been fetched yet, so the card is mounted but must draw no text at all.
  show(GetParam(), tk::Column({}, {SheetEventCard({.insets = tk::EdgeInsets::all(24), .onTap = [&taps] { ++taps; }})}));
  EXPECT_FALSE(tester.any(find::byType<tk::Text>()));

  // Builds a pack in which only the id and title vary, so the title tells which of the packs is
  // shown.
  auto pack = [](int id, const std::string& title) {
    return nlohmann::json{{"btn_text", "Importer"}, {"id", id}, {"created_at", "2025-01-01T00:00:00+00:00"},
                          {"description", "Toutes les fiches de l'année"}, {"is_active", true}, {"name", "p"},
                          {"school_study_level", "secondary2"}, {"school_class", nullptr}, {"title", title},
                          {"subjects", nlohmann::json::array()}, {"import_sections", nlohmann::json::array()}};
  };
  const UserProfile profile(UserProfile::Fields{});
  // Queues one answer, runs the fetch to its end and pumps a frame so the card can follow the
  // manager. Only completion is checked, not the result, which lets it serve the failing answer as
  // well as the good one.
  auto fetch = [&](Answer answer) {
    http->enqueue(std::move(answer));
    auto done = sheets->fetchPacks(profile);
    tester.idle();
    ASSERT_TRUE(done.isDone());
    tester.pump();
  };
  // Two packs arrive but the card shows just the first, "Seconde".
  fetch(Answer::json(200, nlohmann::json::array({pack(1, "Seconde"), pack(2, "Première")})));
  EXPECT_TRUE(tester.any(find::byText("Seconde")));
  EXPECT_FALSE(tester.any(find::byText("Première")));
  EXPECT_TRUE(tester.any(find::byText("Importer")));
  // The tap lands on the description and not on the button label, so the callback must answer for
  // more of the card than its button.
  tester.tap(find::byText("Toutes les fiches de l'année"));
  EXPECT_EQ(taps, 1);

  // A failed reload empties the list: the card goes, nothing is indexed.
  fetch(Answer::json(500, {{"message", "down"}}));
  EXPECT_FALSE(tester.any(find::byType<tk::Text>()));
}

// Runs each test once per theme mode, with a new fixture, and so a newly mounted app, every time.
INSTANTIATE_TEST_SUITE_P(Themes, ContentCardsTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::content_cards_test
