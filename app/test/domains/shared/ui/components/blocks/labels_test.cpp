/*
 * Pumps three small label widgets into a themed app, once per theme mode, and checks what they
 * draw. Colors, borders and insets are read from the options of the built widgets, text styles
 * from render node properties, and widths from the laid-out sizes. Expected text widths count each
 * character as half the font size: 5 px at size 10 and 7.5 px at size 15. Testers are local to a
 * case or a test, so no widget state carries over between them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/keyword_chip_badge.hpp"
#include "app/lib/domains/shared/ui/components/blocks/scan_info_label.hpp"
#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/text_layout.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::labels_test {

using tk::testing::WidgetTester;
namespace find = tk::find;

class LabelThemes : public ::testing::TestWithParam<tk::ThemeMode> {};

// The expected colors don't depend on GetParam(), so a Tag that took its defaults from the theme
// would fail in at least one of the two modes. The second case shows that each of the three colors
// can be overridden.
TEST_P(LabelThemes, TagDefaultsToDarkTextInADarkBorderInEitherTheme) {
  struct Case {
    TagOptions options;
    tk::Color border, background, text;
  };
  const std::vector<Case> cases{
      {{.text = "New", .insets = tk::EdgeInsets::symmetric(8, 2)}, 0xFF161614, 0x00000000, 0xFF161614},
      {{.text = "New",
        .insets = tk::EdgeInsets::symmetric(8, 2),
        .borderColor = tk::Color(0xFF00FF00),
        .backgroundColor = tk::Color(0xFF0000FF),
        .textColor = tk::Color(0xFFFF0000)},
       0xFF00FF00,
       0xFF0000FF,
       0xFFFF0000},
  };
  for (const auto& c : cases) {
    WidgetTester tester;
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Center(Tag(c.options))));
    // The search starts below the Tag, so a Box in the surrounding test app can't be picked up by
    // mistake.
    const auto& box = tester.widget<tk::Box>(find::descendant(find::byType<Tag>(), find::byType<tk::Box>())).options();
    EXPECT_EQ(box.border, tk::Border::all(c.border, 1));
    EXPECT_EQ(box.color, c.background);
    EXPECT_EQ(box.borderRadius, tk::BorderRadius::circular(20));
    EXPECT_EQ(box.padding, tk::EdgeInsets::symmetric(9, 3));  // the insets inside the 1 px border
    const auto style = tester.renderNode(find::byType<tk::RichText>()).props["style"];
    EXPECT_EQ(style["color"], c.text.value);
    EXPECT_EQ(style["size"], 10);
    EXPECT_EQ(style["weight"], 700);
    // As narrow as its text: 3 characters of 5 px, the insets and the border.
    EXPECT_EQ(tester.sizeOf(find::byType<Tag>()).width, 15 + 16 + 2);
  }
}

// The width rule under test is that the text's own width is held between minWidth and maxWidth,
// and that minWidth wins when the two conflict.
TEST_P(LabelThemes, ScanInfoLabelKeepsBetweenItsWidthsOnOneLine) {
  // Sixty characters are enough to reach the 300 px maximum, while "Hold still" stays under the
  // 220 px minimum.
  const std::string longText(60, 'x');
  struct Case {
    std::string text;
    double minWidth, maxWidth;
    double width;
  };
  const std::vector<Case> cases{
      {"Hold still", 220, 100, 220},  // a maximum below the minimum: exactly the minimum
      {"Hold still", 220, 300, 220},
      {longText, 220, 300, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.maxWidth));
    WidgetTester tester;
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Center(ScanInfoLabel({.text = c.text, .minWidth = c.minWidth, .maxWidth = c.maxWidth}))));
    EXPECT_EQ(tester.sizeOf(find::byType<ScanInfoLabel>()).width, c.width);
    // laidOutText needs the element that owns the render object, hence the cast; it is valid
    // because a RichText's element is of that type.
    auto& text = static_cast<tk::RenderObjectElement&>(tester.element(find::byType<tk::RichText>()));
    // One line even for the long text: it is shrunk by the FittedBox and not wrapped.
    EXPECT_EQ(tk::RichText::laidOutText(text)->lineCount, 1);
    // The text, scaled as a whole, stays inside the pill's insets.
    const auto label = tester.rectOf(find::byType<ScanInfoLabel>());
    const auto fitted = tester.rectOf(find::byType<tk::FittedBox>());
    // The 32 is 16 px of inset on each side, so at a width of 300 the text gets at most 268 px.
    // The 1e-9 absorbs rounding from the scaling.
    EXPECT_LE(fitted.width, c.width - 32 + 1e-9);
    EXPECT_GE(fitted.left, label.left + 16 - 1e-9);
  }
  // With no widths given, this label runs on its defaults; only its look is checked.
  WidgetTester tester;
  tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Center(ScanInfoLabel({.text = "Hi"}))));
  EXPECT_EQ(tester.renderNode(find::byType<tk::BackdropBlur>()).props["sigma"], 16);
  EXPECT_EQ(tester.renderNode(find::byType<tk::Clip>()).props["borderRadius"], 26);
  const auto& fill = tester.widget<tk::Box>(find::byType<tk::Box>()).options();
  EXPECT_EQ(fill.color, tk::Color(0xCC000000));
  EXPECT_EQ(tester.renderNode(find::byType<tk::RichText>()).props["style"]["color"], 0xFFFFFFFF);
}

TEST_P(LabelThemes, KeywordChipBadgeShowsTheTranslatedKeywordOnATiltedThemedBadge) {
  const bool dark = GetParam() == tk::ThemeMode::dark;
  // The badge is given the dotted key "keyword.photosynthesis", which is looked up as nested
  // objects in this JSON.
  auto files = std::make_shared<tk::InMemoryTranslationLoader>(
      std::map<std::string, std::string>{{"en", R"({"keyword": {"photosynthesis": "Photosynthesis"}})"}});
  auto l10n = tk::Localizations::create({.supportedLocales = {tk::Locale("en")}, .fallbackLocale = tk::Locale("en")},
                                        files, std::make_shared<tk::InMemoryPreferencesStore>());
  WidgetTester tester;
  // The future from init is dropped, so idle() has to run the loading to its end before the first
  // pump; otherwise the badge could be built without its translation.
  l10n->init({tk::Locale("en")}).ignore();
  tester.idle();
  tester.pumpWidget(testing::themedTestApp(
      GetParam(), tk::LocalizationsScope(l10n, tk::Center(KeywordChipBadge("keyword.photosynthesis")))));

  const auto badge = find::byType<KeywordChipBadge>();
  // A tilt of -8 degrees, about -0.1396 in the radians that Transform takes.
  EXPECT_DOUBLE_EQ(
      tester.widget<tk::Transform>(find::descendant(badge, find::byType<tk::Transform>())).options().rotation,
      -8 * std::numbers::pi / 180);
  const auto& box = tester.widget<tk::Box>(find::descendant(badge, find::byType<tk::Box>())).options();
  EXPECT_EQ(box.color, tk::Color(dark ? 0xFF161614 : 0xFFF4F2EC));
  EXPECT_EQ(box.border, tk::Border::all(dark ? 0xFF373633 : 0xFFFFFFFF, 4));
  EXPECT_EQ(box.borderRadius, tk::BorderRadius::circular(12));
  EXPECT_EQ(box.shadows, (std::vector<tk::BoxShadow>{{.color = 0x52000000, .offset = {0, 1}, .blurRadius = 1}}));
  const auto text = tester.renderNode(find::byType<tk::RichText>()).props;
  EXPECT_EQ(text["text"], "Photosynthesis");
  EXPECT_EQ(text["style"]["color"], dark ? 0xFFFBFAF8 : 0xFF161614);
  EXPECT_EQ(text["style"]["size"], 15);
  EXPECT_EQ(text["style"]["weight"], 500);
  const auto& flame = tester.widget<tk::AnimatedImage>(find::byType<tk::AnimatedImage>()).options();
  EXPECT_EQ(flame.asset, CustomImages::animationFire());
  // This 30 px side is a term of the width below: 105 + 4 + 30 + 48 = 187, where each 24 is the 4
  // px border plus 20 px of inset.
  EXPECT_EQ(tester.sizeOf(find::byType<tk::AnimatedImage>()), (tk::Size{30, 30}));
  EXPECT_EQ(flame.fit, tk::BoxFit::contain);
  // As narrow as its content: 14 characters of 7.5 px, the gap, the flame, insets and border.
  EXPECT_EQ(tester.sizeOf(find::descendant(badge, find::byType<tk::Box>())).width, 14 * 7.5 + 4 + 30 + 2 * 24);
}

INSTANTIATE_TEST_SUITE_P(Themes, LabelThemes, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::labels_test
