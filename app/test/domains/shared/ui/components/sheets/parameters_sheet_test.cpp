// The parameters sheet and its choice buttons: what is selected, what taps
// report, and the language button's value text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/sheets/language_button.hpp"
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet.hpp"
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet_row.hpp"
#include "app/lib/domains/shared/ui/components/sheets/select_button.hpp"
#include "app/lib/domains/shared/ui/components/sheets/sheet_size_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::parameters_sheet_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace find = tk::find;

using namespace std::chrono_literals;

// A flag is a pair of regional indicator letters, here D and E, and F and R below. The pair is two
// code points that are drawn as one symbol.
const std::string kGermanFlag = "\U0001F1E9\U0001F1EA";
const std::string kFrenchFlag = "\U0001F1EB\U0001F1F7";

// Pins the text as a flag, a space and two characters with the first in upper case. An unknown
// name loses the flag but keeps the space, while a missing or empty name gives no text at all, not
// even the space.
TEST(LanguageButtonValue, ShowsFlagAndCodeOrTheNamesFirstTwoCharacters) {
  struct Case {
    std::optional<std::string> name;
    std::string shown;
  };
  // The match is exact: "Deutsch" has a flag, "German" does not, and "français" in lower case gets
  // " Fr" without one. A name shorter than two characters is used whole, so "P" gives " P".
  const std::vector<Case> cases{
      {"Deutsch", kGermanFlag + " De"},
      {"French", kFrenchFlag + " Fr"},
      {"German", " Ge"},  // not the stored name of German
      {"Portuguese", " Po"},
      {"P", " P"},
      {"", ""},
      {std::nullopt, ""},
      {"français", " Fr"},
      {"éspañol", " És"},                          // two code points, not two bytes
      {"\xCE\xB5\xCE\xBB\xCE\xBB", " \xCE\x95\xCE\xBB"},  // "ελλ": Greek upper case
      {"\U0001F600x", " \U0001F600x"},             // a four-byte character counts once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    EXPECT_EQ(LanguageButton::valueText(c.name), c.shown);
  }
}

// Holds one sheet under test and what it reported. The helpers read the selection from the built
// rows, so the same check works for a sheet pumped directly and for one opened by a button.
class ParametersFixture : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  const CustomTokenValues& tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // The three items differ on purpose: one has a leading flag, one a subtitle, and one an empty
  // value. The last shows that an empty value can be chosen like any other and is not mistaken for
  // "nothing selected".
  void pumpSheet(std::optional<std::string> initialValue) {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), ParametersSheet({.title = "Language",
                                     .items = {{.leading = kFrenchFlag, .title = "French", .value = "fr"},
                                               {.title = "Dutch", .value = "nl", .subtitle = "Nederlands"},
                                               {.title = "Nothing", .value = ""}},
                                     .initialValue = std::move(initialValue),
                                     .onSelect = [this](const std::string& v) { reported.push_back(v); }})));
  }
  // Returns the titles in tree order and an empty list when no row is marked, so a second marked
  // row would show up as an extra title.
  std::vector<std::string> selectedTitles() {
    std::vector<std::string> titles;
    for (tk::Element* e : tester.findAll(find::byType<ParametersSheetRow>())) {
      const auto& row = static_cast<const ParametersSheetRow&>(e->widget());
      if (row.options().isSelected) titles.push_back(row.options().title);
    }
    return titles;
  }

  // Declared before the tester, so it is destroyed after it: the sheet's callback writes here and
  // must not outlive it.
  std::vector<std::string> reported;
  WidgetTester tester;
};

using ParametersSheetTest = ParametersFixture;

// A value that matches no item, such as "pt", leaves every row unmarked, just as having no initial
// value does.
TEST_P(ParametersSheetTest, InitialValueSelectsItsRowOnly) {
  struct Case {
    std::optional<std::string> initial;
    std::vector<std::string> selected;
  };
  for (const Case& c : {Case{"nl", {"Dutch"}}, Case{"pt", {}}, Case{std::nullopt, {}}}) {
    SCOPED_TRACE(c.initial.value_or("(none)"));
    pumpSheet(c.initial);
    EXPECT_EQ(selectedTitles(), c.selected);
    // Takes the sheet down, so that the next case starts a new one with its own initial value and
    // does not update the sheet already on screen.
    tester.pumpWidget(nullptr);
  }
}

TEST_P(ParametersSheetTest, EveryTapMovesTheMarkAndReportsEvenTheSelectedRow) {
  pumpSheet("fr");
  // French is already selected, yet this tap must still be reported, which gives the first "fr" in
  // the list below.
  tester.tap(find::byText("French"));
  tester.pump();
  tester.tap(find::byText("Dutch"));
  tester.pump();
  EXPECT_THAT(selectedTitles(), ElementsAre("Dutch"));
  tester.tap(find::byText("Nederlands"));  // the whole card is the target
  tester.pump();
  EXPECT_THAT(reported, ElementsAre("fr", "nl", "nl"));
  // The check mark is the only picture in the sheet, so finding one proves that it moved and was
  // not added to a second row.
  EXPECT_THAT(find::byType<tk::SvgPicture>(), findsOneWidget());
  // The sheet itself gives no haptic feedback. The buttons that open it do, as the language button
  // test checks.
  EXPECT_THAT(tester.haptics(), IsEmpty());
}

// Compares the card of a selected row with that of a plain one, then moves the selection and
// checks that the height stays the same.
TEST_P(ParametersSheetTest, SelectedRowIsOutlinedAndKeepsItsSize) {
  pumpSheet("fr");
  // Climbs from the title to its row, then takes the first Box below it, which is the one that
  // carries the fill and the border.
  const auto card = [&](const std::string& title) {
    return find::descendant(find::ancestor(find::byText(title), find::byType<ParametersSheetRow>()),
                            find::byType<tk::Box>())
        .first();
  };
  const auto selected = tester.renderNode(card("French"));
  EXPECT_EQ(selected.props["color"], tokens().layoutSurfaceWhite.value);
  EXPECT_EQ(selected.props["border"]["top"]["color"], tokens().borderInvert.value);
  const auto plain = tester.renderNode(card("Nothing"));
  // An unselected card still has a border, in colour 0, which is fully transparent. Dropping the
  // border instead could change the card's size when it is selected.
  EXPECT_EQ(plain.props["border"]["top"]["color"], 0U);
  // The 2 px border is inside the card either way.
  const double before = tester.sizeOf(card("Dutch")).height;
  tester.tap(find::byText("Dutch"));
  tester.pump();
  EXPECT_DOUBLE_EQ(tester.sizeOf(card("Dutch")).height, before);
  // An item whose value is empty is not selected by the empty start state.
  EXPECT_THAT(selectedTitles(), ElementsAre("Dutch"));
  // After this tap the empty value is reported as an empty string. The starting "fr" is not in the
  // list, because only taps are reported.
  tester.tap(find::byText("Nothing"));
  tester.pump();
  EXPECT_THAT(reported, ElementsAre("nl", ""));
  // The lookup relies on there being a single picture, the mark that now belongs to the tapped
  // row.
  const auto icon = tester.widget<tk::SvgPicture>(find::byType<tk::SvgPicture>());
  EXPECT_EQ(icon.asset(), CustomImages::iconCheck());
  EXPECT_EQ(icon.options().options.color, tokens().iconNormal);
  // The subtitle in textLow's two values.
  const auto subtitle = tester.renderNode(find::byText("Nederlands"));
  EXPECT_EQ(subtitle.props["style"]["color"], tokens().textLow.value);
}

// The buttons open their sheet on a navigator, as screens do.
class ButtonHost : public ParametersFixture {
 protected:
  // The navigator gives the sheet a place to open. Its home route is built only once, so a test
  // that pumps several buttons has to clear the tree between them.
  void pumpButton(tk::WidgetPtr button) {
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Navigator({.home = [button](tk::BuildContext&) {
          return tk::WidgetPtr(tk::Padding(tk::EdgeInsets::all(16), tk::Column({button})));
        }})));
  }
};

using LanguageButtonTest = ButtonHost;

// Checks the whole path for each stored name: the text on the button, one haptic on the tap, the
// sheet with its selection, and the language code reported back.
TEST_P(LanguageButtonTest, OpensTheSixLanguagesWithTheCurrentOneSelected) {
  struct Case {
    std::optional<std::string> name;
    std::string value;
    std::vector<std::string> selected;
  };
  // Only "Deutsch" marks a row. "German" and "Portuguese" have text on the button but are no
  // stored names, so the sheet opens with nothing selected.
  const std::vector<Case> cases{{"Deutsch", kGermanFlag + " De", {"Deutsch"}},
                                {"German", " Ge", {}},
                                {"Portuguese", " Po", {}},
                                {"P", " P", {}},
                                {std::nullopt, "", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    std::vector<std::string> chosen;
    pumpButton(LanguageButton({.label = "Sheet language",
                               .targetLanguageName = c.name,
                               .onChanged = [&chosen](const std::string& code) { chosen.push_back(code); }}));
    // With no name the value is an empty string, and the button still has to build one text widget
    // for it.
    EXPECT_THAT(find::byText(c.value), findsOneWidget());
    EXPECT_DOUBLE_EQ(tester.sizeOf(find::byType<SelectButton>()).height, 56);
    // The tester keeps its haptics from one case to the next, so the check is on the increase and
    // not on the total.
    const auto hapticsBefore = tester.haptics().size();
    tester.tap(find::byType<SelectButton>());
    tester.pumpAndSettle();
    ASSERT_EQ(tester.haptics().size(), hapticsBefore + 1);
    EXPECT_EQ(tester.haptics().back(), "mediumImpact");
    const auto& sheet = tester.widget<ParametersSheet>(find::byType<ParametersSheet>());
    EXPECT_EQ(sheet.options().title, "Sheet language");
    EXPECT_EQ(sheet.options().horizontalPadding, 16);
    // Stops here on a wrong count, because the next line reads the fourth item by its index.
    ASSERT_EQ(sheet.options().items.size(), 6U);
    EXPECT_EQ(sheet.options().items[3].value, "de");
    EXPECT_EQ(selectedTitles(), c.selected);
    tester.tap(find::byText("Italian"));
    tester.pump();
    // The caller gets the code "it" and not the title that was tapped, although the button itself
    // is given a name.
    EXPECT_THAT(chosen, ElementsAre("it"));
    // Removes the button before `chosen` goes out of scope, since its callback holds a reference
    // to that list, and lets the next case build a new home route.
    tester.pumpWidget(nullptr);
  }
}

using SheetSizeButtonTest = ButtonHost;

// The sheet works with strings such as "large", while the caller must get the enum value back. The
// button therefore converts both ways, from the size to the selected row and from the tapped row
// to a size.
TEST_P(SheetSizeButtonTest, ReportsTheSizeItself) {
  std::vector<SheetSize> chosen;
  pumpButton(SheetSizeButton({.size = SheetSize::small, .onChanged = [&](SheetSize s) { chosen.push_back(s); }}));
  // Without translations the keys show as they stand.
  EXPECT_THAT(find::byText("sheet_size_title"), findsOneWidget());
  // The button shows the short title, whereas the sheet's rows use the long one, so the two texts
  // cannot be confused in the lookups below.
  EXPECT_THAT(find::byText("sheet_size_small_title_short"), findsOneWidget());
  tester.tap(find::byType<SelectButton>());
  tester.pumpAndSettle();
  const auto& sheet = tester.widget<ParametersSheet>(find::byType<ParametersSheet>());
  EXPECT_EQ(sheet.options().horizontalPadding, 20);
  // Compares whole items, so the order, the values and the subtitles are all fixed along with the
  // titles.
  EXPECT_EQ(sheet.options().items,
            (std::vector<ParametersSheetItem>{
                {.title = "sheet_size_small_title", .value = "small", .subtitle = "sheet_size_small_desc"},
                {.title = "sheet_size_medium_title", .value = "medium", .subtitle = "sheet_size_medium_desc"},
                {.title = "sheet_size_large_title", .value = "large", .subtitle = "sheet_size_large_desc"}}));
  EXPECT_EQ(selectedTitles(), std::vector<std::string>{"sheet_size_small_title"});
  tester.tap(find::byText("sheet_size_large_title"));
  // A second tap works because choosing a size leaves the sheet open. It lands on a subtitle,
  // which counts as a tap on its row.
  tester.tap(find::byText("sheet_size_small_desc"));
  EXPECT_THAT(chosen, ElementsAre(SheetSize::large, SheetSize::small));
}

INSTANTIATE_TEST_SUITE_P(Themes, ParametersSheetTest, testing::kLightAndDark, testing::themeModeName);
// Two names for the same host class still make two suites, and each needs its own instantiation
// for its tests to run.
INSTANTIATE_TEST_SUITE_P(Themes, LanguageButtonTest, testing::kLightAndDark, testing::themeModeName);
INSTANTIATE_TEST_SUITE_P(Themes, SheetSizeButtonTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::parameters_sheet_test
