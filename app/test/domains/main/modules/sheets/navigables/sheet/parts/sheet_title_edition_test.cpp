// The title screen over the real sheets manager and scripted row writes.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_save_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_view.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/parts/sheet_parts_fixture.hpp"

namespace quorvel::sheet_title_edition_test {
namespace {

namespace find = tk::find;
using testing::ShownBanner;

// Every test starts on the open title screen, with sheet 42 named "Avant" loaded and selected and
// a write list that holds no calls yet.
class SheetTitleEditionTest : public testing::SheetPartsFixture {
 protected:
  void SetUp() override {
    SheetPartsFixture::SetUp();
    loadSheets({row(42, "2025-03-03T18:00:00.000Z", "Avant")});
    // The sheet has to be loaded before it can be selected, and selected before the push, because
    // the route is given no sheet of its own. The empty box shown first is the page that a closed
    // title screen uncovers.
    sheets->selectSheet(42);
    show(tk::SizedBox({}));
    router->push("/sheets/sheetTitleEdition").ignore();
    tester.pumpAndSettle();
  }
  // Looks the button up in the current tree. Call it again after each pump instead of keeping the
  // reference, since a rebuild may replace the widget behind it.
  const SheetTitleEditionSaveButtonOptions& saveButton() {
    return tester.widget<SheetTitleEditionSaveButton>(find::byType<SheetTitleEditionSaveButton>()).options();
  }
  // The pump rebuilds the screen after the input, so that saveButton() already reflects the new
  // text.
  void type(const std::string& text) {
    tester.enterText(find::byType<tk::EditableText>(), text);
    tester.pump();
  }
  bool screenShown() { return tester.any(find::byType<SheetTitleEditionView>()); }
};

TEST_F(SheetTitleEditionTest, OpensWithTheNameAndSavesOnlyATitleWithTextTrimmed) {
  EXPECT_TRUE(tester.any(find::byText("Avant")));
  EXPECT_TRUE(saveButton().isEnabled);

  const struct {
    const char* typed;
    // Blank means more than ASCII spaces: a no-break space with a newline also disables the
    // button, whereas " x " enables it although it has spaces around it.
    bool enabled;
  } cases[] = {{"", false}, {"   ", false}, {"\u00A0\n", false}, {" x ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(c.typed);
    EXPECT_EQ(saveButton().isEnabled, c.enabled);
  }
  // A tap on the disabled button writes nothing.
  type("  ");
  tester.tap(find::byType<SheetTitleEditionSaveButton>());
  tester.pump();
  EXPECT_TRUE(writes->calls.empty());

  type("  Révolution de 1789  ");
  tester.tap(find::byType<SheetTitleEditionSaveButton>());
  tester.pumpAndSettle();
  ASSERT_EQ(writes->calls.size(), 1U);
  // Only the name column is sent, so a rename cannot overwrite other columns of the row.
  EXPECT_EQ(writes->calls[0].columns, (std::vector<std::string>{"name"}));
  // The two spaces at each end are gone and those between the words remain, both in the row that
  // was written and in the sheet held locally.
  EXPECT_EQ(writes->calls[0].sheet.name(), "Révolution de 1789");
  EXPECT_EQ(held().name(), "Révolution de 1789");
  EXPECT_EQ(banners(), (std::vector<ShownBanner>{{"sheet_edition_view_save_success_message", BannerType::success}}));
  EXPECT_FALSE(screenShown());
  tester.pump(std::chrono::seconds(5));
}

TEST_F(SheetTitleEditionTest, ARefusedWriteKeepsTheScreenWithTheTypedTitleAndTheOldName) {
  // With no automatic answer the write stays pending until answer() is called, which leaves time
  // to look at the saving state.
  writes->autoAnswer.reset();
  type("Nouveau titre");
  tester.tap(find::byType<SheetTitleEditionSaveButton>());
  tester.pump();
  EXPECT_TRUE(saveButton().isLoading);
  EXPECT_EQ(held().name(), "Nouveau titre");                // shown at once while the write runs
  tester.tap(find::byType<SheetTitleEditionSaveButton>());  // a second tap while saving does nothing
  tester.pump();
  EXPECT_EQ(writes->calls.size(), 1U);

  writes->answer(false);
  tester.pumpAndSettle();
  EXPECT_TRUE(screenShown());
  EXPECT_FALSE(saveButton().isLoading);
  EXPECT_TRUE(tester.any(find::byText("Nouveau titre")));
  // The refusal rolls the held sheet back from "Nouveau titre" to "Avant", but the text field
  // keeps what was typed so that the user can try again.
  EXPECT_EQ(held().name(), "Avant");
  EXPECT_EQ(banners(), (std::vector<ShownBanner>{{"sheet_edition_view_save_error_message", BannerType::error}}));

  // Another try that the backend takes closes the screen.
  tester.pump(std::chrono::seconds(5));
  // Nothing is typed again here: the retry sends the text that the field kept.
  tester.tap(find::byType<SheetTitleEditionSaveButton>());
  tester.pump();
  writes->answer(true);
  tester.pumpAndSettle();
  EXPECT_FALSE(screenShown());
  EXPECT_EQ(held().name(), "Nouveau titre");
  tester.pump(std::chrono::seconds(5));
}

TEST_F(SheetTitleEditionTest, LeavingWithTheBackButtonWritesNothing) {
  type("Jamais enregistré");
  EXPECT_TRUE(tester.pageBack());
  tester.pumpAndSettle();
  EXPECT_FALSE(screenShown());
  EXPECT_TRUE(writes->calls.empty());
  EXPECT_EQ(held().name(), "Avant");
}

}  // namespace
}  // namespace quorvel::sheet_title_edition_test
