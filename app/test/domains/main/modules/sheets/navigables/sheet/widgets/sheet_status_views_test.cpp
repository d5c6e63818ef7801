// The generation status panel, the status sheet and the loader.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_loader.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_cta.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_sheet.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/row_text_progression_block.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "toolkit/ui/widgets/builders.hpp"

namespace quorvel::sheet_status_views_test {

using ::testing::ElementsAre;
using CS = CreationStatus;
using Row = RowTextProgressionBlockStatus;
namespace find = tk::find;

class SheetStatusViewsTest : public testing::SheetViewFixture {
 protected:
  // Counts calls of the panel's callback. gtest builds a new fixture object for each test, so the
  // count starts at zero every time.
  int taps = 0;

  void show(tk::WidgetPtr widget) { showPage(std::move(widget)); }
  // The panel is given only a tap callback and no sheet, so the sheet has to be put in place with
  // hold before the panel is built.
  void showCta(const ReviewSheet& sheet) {
    hold({sheet});
    show(SheetStatusCta([this] { ++taps; }));
  }
  // Measures the laid-out width of the keyed fill. The fill must be on screen: a failed generation
  // draws none, so that state is checked by the absence of the key instead.
  double filled() { return tester.sizeOf(find::byKey(tk::ValueKey(std::string(SheetStatusCta::kProgressFillKey)))).width; }
  // Collects the states in the order the finder returns the rows, so comparing the list checks the
  // order and the number of rows as well as each state.
  std::vector<Row> rows() {
    std::vector<Row> states;
    for (auto* e : tester.findAll(find::byType<RowTextProgressionBlock>())) {
      states.push_back(static_cast<const RowTextProgressionBlock&>(e->widget()).options().status);
    }
    return states;
  }
};

TEST_F(SheetStatusViewsTest, ThePanelCountsTheDoneStepsOfThree) {
  struct Case {
    const char* name;
    CS content;
    CS metadata;
    const char* text;
    double fraction;
  };
  // Finished content counts for two steps and finished metadata for one. Content alone therefore
  // reads 2/3, and the fill is two thirds of kBarWidth.
  for (const auto& c : {Case{"nothing", CS::inProgress, CS::inProgress, "Création 0/3", 0},
                        Case{"metadata", CS::inProgress, CS::done, "Création 1/3", 1.0 / 3},
                        Case{"content", CS::done, CS::inProgress, "Création 2/3", 2.0 / 3}}) {
    SCOPED_TRACE(c.name);
    showCta(sheetWith(42, 3, "", c.content, c.metadata));
    EXPECT_TRUE(tester.any(find::byText(c.text)));
    EXPECT_NEAR(filled(), SheetStatusCta::kBarWidth * c.fraction, 1e-9);
  }
}

TEST_F(SheetStatusViewsTest, AFailedGenerationTurnsThePanelRedWithACloseMark) {
  // Metadata is done here, which would otherwise count as one step of three. The failed content
  // takes over: the text changes and the progress fill is gone.
  showCta(sheetWith(42, 3, "", CS::failed, CS::done));
  const auto& text = tester.widget<tk::Text>(find::byText("La création a échoué"));
  EXPECT_EQ(text.style().color, tk::Color(SheetStatusCta::kFailedColor));
  EXPECT_TRUE(tester.any(find::byIcon(CustomImages::iconClose())));
  EXPECT_FALSE(tester.any(find::byKey(tk::ValueKey(std::string(SheetStatusCta::kProgressFillKey)))));
}

TEST_F(SheetStatusViewsTest, ATapOrAnUpwardSwipeOpensTheSheetADownwardOneDoesNot) {
  showCta(sheetWith(42, 3, "", CS::inProgress, CS::done));
  tester.tap(find::byType<SheetStatusCta>());
  tester.pump();
  EXPECT_EQ(taps, 1);
  // Screen y grows downward, so -80 is the upward swipe. The count adds up over the test: 1 after
  // the tap, 2 after this swipe, and still 2 after the downward one.
  tester.fling(find::byType<SheetStatusCta>(), {0, -80}, 800);
  tester.pumpAndSettle();
  EXPECT_EQ(taps, 2);
  tester.fling(find::byType<SheetStatusCta>(), {0, 80}, 800);
  tester.pumpAndSettle();
  EXPECT_EQ(taps, 2);
}

TEST_F(SheetStatusViewsTest, TheStatusSheetShowsOneRowPerStep) {
  struct Case {
    const char* name;
    CS content;
    CS metadata;
    std::vector<Row> rows;
  };
  // The first row follows the metadata and the other two follow the content. Content in progress
  // gives loading then pending, while failed content marks both rows as errors.
  for (const auto& c : {Case{"nothing", CS::notStarted, CS::notStarted, {Row::pending, Row::pending, Row::pending}},
                        Case{"metadata", CS::inProgress, CS::done, {Row::success, Row::loading, Row::pending}},
                        Case{"failed", CS::failed, CS::done, {Row::success, Row::error, Row::error}}}) {
    SCOPED_TRACE(c.name);
    const auto sheet = sheetWith(42, 3, "", c.content, c.metadata);
    hold({sheet});
    show(SheetStatusSheet(sheet));
    EXPECT_EQ(rows(), c.rows);
  }
}

TEST_F(SheetStatusViewsTest, TheLoaderHasNineLines) {
  EXPECT_EQ(SheetLoader::lines().size(), 9U);
  show(SheetLoader());
  EXPECT_EQ(tester.widget<LinesLoader>(find::byType<LinesLoader>()).options().items.size(), 9U);
}

}  // namespace quorvel::sheet_status_views_test
