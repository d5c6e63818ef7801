// The top bars of screens and bottom sheets, in both themes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/containers/bottom_sheet_header.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::classic_header_test {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;
using tk::testing::WidgetTester;
namespace find = tk::find;

constexpr double kScreenWidth = 390;  // the tester's default surface
const std::string kLongTitle =
    "Revise the whole chapter on cell biology before the exam next Thursday morning, with every "
    "definition and every diagram of the course";
// Has no spaces to wrap at and must be wide enough for the roomiest case: with a padding of 8 the
// check below asks for more than 390 - 16 - 16 = 358.
const std::string kUnbreakable = "Pneumonoultramicroscopicsilicovolcanoconiosis-Supercalifragilisticexpialidocious";

// The insets of the padding node right around the title's text node.
std::optional<nlohmann::ordered_json> titlePadding(const tk::RenderNode& node, const std::string& title) {
  // Matches on structure, a padding whose sole child is the title's text, so outer paddings of the
  // bar are passed over. `value` with a default keeps a text node without that property from
  // throwing.
  if (node.kind == "padding" && node.children.size() == 1 && node.children[0].kind == "text" &&
      node.children[0].props.value("text", "") == title) {
    return node.props["padding"];
  }
  for (const auto& child : node.children) {
    // Searches depth first and stops at the first match; an empty result from one branch lets the
    // search go on to the next.
    if (auto found = titlePadding(child, title)) return found;
  }
  return std::nullopt;
}

class HeaderLook : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  // Placed in a column, the header takes its own height instead of filling the screen, which is
  // what the height checks measure. The tester is passed in because each case builds its own.
  void pump(WidgetTester& tester, tk::WidgetPtr header) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(header)}))));
  }
};

TEST_P(HeaderLook, TitleKeepsTheWidthOfBothEndsPlusEightOnEachSide) {
  struct Case {
    std::string name;
    ClassicHeaderOptions options;
    double padding;
  };
  // The padding is the width of both ends plus 8. A back button alone gives 40 + 40 + 8 = 88, as
  // the empty end opposite it still counts; a trailing view 60 wide gives 40 + 60 + 8 = 108, and
  // without a back button 40 + 8 = 48. Buttons of 48 give 48 + 48 + 8 = 104.
  const std::vector<Case> cases{
      {"back button only", {}, 88},
      {"neither back nor trailing", {.showBackButton = false}, 8},
      {"back and a wide trailing view", {.trailing = tk::SizedBox({}), .trailingWidth = 60}, 108},
      {"trailing only", {.showBackButton = false, .trailing = tk::SizedBox({})}, 48},
      {"larger buttons", {.buttonSize = 48}, 104},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    auto options = c.options;
    options.title = kLongTitle;
    pump(tester, ClassicHeader(options));
    // Wrapped lines stay inside the padding, centred.
    const auto title = tester.rectOf(find::byText(kLongTitle));
    EXPECT_GE(title.left, c.padding);
    EXPECT_LE(title.right(), kScreenWidth - c.padding);
    // The same padding on both sides keeps the title at 195, the middle of the screen, even where
    // the two ends differ in width.
    EXPECT_DOUBLE_EQ(title.center().dx, kScreenWidth / 2);
    auto props = tester.renderNode(find::byText(kLongTitle)).props;
    EXPECT_EQ(props["maxLines"], 2);
    EXPECT_EQ(props["overflow"], "ellipsis");
    EXPECT_EQ(props["textAlign"], "center");
    EXPECT_EQ(props["style"]["color"], tokens().layoutSurfaceInvert.value);

    // The title's own padding node, and a word too long for one line, which
    // fills the room between the paddings up to a part of a character.
    const auto padding = titlePadding(tester.renderNode(find::byType<ClassicHeader>()), kLongTitle);
    // Stops the test here if the node was not found, since the next lines dereference the result.
    ASSERT_TRUE(padding.has_value());
    EXPECT_EQ((*padding)["left"], c.padding);
    EXPECT_EQ((*padding)["right"], c.padding);
    options.title = kUnbreakable;
    pump(tester, ClassicHeader(options));
    const auto word = tester.rectOf(find::byText(kUnbreakable));
    EXPECT_LE(word.width, kScreenWidth - 2 * c.padding);
    // The lower bound shows that the room is really used and the padding is not larger than asked.
    // For a padding of 108 the room is 174, so the word must be wider than 158.
    EXPECT_GT(word.width, kScreenWidth - 2 * c.padding - 16);

    // A short title sits in the middle of the screen whatever the ends hold.
    options.title = "Settings";
    pump(tester, ClassicHeader(options));
    EXPECT_DOUBLE_EQ(tester.rectOf(find::byText("Settings")).center().dx, kScreenWidth / 2);
  }
}

TEST_P(HeaderLook, BarStaysBelowTheTopInsetAndAtLeast72Down) {
  struct Case {
    std::string name;
    double inset;
    bool applyTopSafeArea;
    double top;
  };
  // The bar starts at the larger of the inset and 72: an inset of 47 is raised to 72, while 80 is
  // kept. With the safe area off it starts at 0, and the minimum does not apply either.
  const std::vector<Case> cases{
      {"inset under the minimum", 47, true, 72},
      {"inset over the minimum", 80, true, 80},
      {"safe area not applied", 47, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The inset is set when the tester is built, hence a new one for each case.
    WidgetTester tester({.safeArea = tk::EdgeInsets::only(0, c.inset, 0, 34)});
    pump(tester, ClassicHeader({.title = "Profile",
                                .trailing = tk::keyed(tk::ValueKey("trailing"), tk::SizedBox({})),
                                .applyTopSafeArea = c.applyTopSafeArea}));
    // The trailing box has no size of its own, so its top and its height of 40 are those the bar
    // gives it, which makes it a probe for the bar's position.
    const auto bar = tester.rectOf(find::byKey(tk::ValueKey("trailing")));
    EXPECT_DOUBLE_EQ(bar.top, c.top);
    EXPECT_DOUBLE_EQ(bar.height, 40);
    // The bottom inset is never applied.
    EXPECT_DOUBLE_EQ(tester.sizeOf(find::byType<ClassicHeader>()).height, c.top + 40);
  }
}

TEST_P(HeaderLook, BackButtonTintBorderAndEnds) {
  const auto t = tokens();
  struct Case {
    std::string name;
    ClassicHeaderOptions options;
    std::string icon;
    tk::Color tint;
    std::optional<tk::Color> border;
  };
  const std::vector<Case> cases{
      {"defaults", {}, CustomImages::iconArrowBack(), t.iconNormal, std::nullopt},
      {"own icon, tint and border",
       {.backIcon = CustomImages::iconClose(), .backIconColor = tk::Color(0xFF00AA00),
        .backButtonBorderColor = tk::Color(0xFFAA0000)},
       CustomImages::iconClose(), tk::Color(0xFF00AA00), tk::Color(0xFFAA0000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    pump(tester, ClassicHeader(c.options));
    auto icon = tester.renderNode(find::byIcon(c.icon)).props;
    EXPECT_EQ(icon["color"], c.tint.value);
    EXPECT_EQ(tester.sizeOf(find::byIcon(c.icon)), (tk::Size{20, 20}));
    // The predicate looks at the width alone, so it is used together with the icon: the box wanted
    // is the one of width 40 around that icon.
    const auto squareBox = find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box != nullptr && box->options().width == 40.0;
        },
        "button box");
    const auto buttonBox = find::ancestor(find::byIcon(c.icon), squareBox);
    EXPECT_EQ(tester.sizeOf(buttonBox), (tk::Size{40, 40}));
    auto button = tester.renderNode(buttonBox).props;
    if (c.border) {
      // The sides are stored separately, so a border missing on one of them would go unnoticed if
      // a single side were checked.
      for (const char* side : {"top", "right", "bottom", "left"}) {
        EXPECT_EQ(button["border"][side]["color"], c.border->value);
        EXPECT_EQ(button["border"][side]["width"], 1);
      }
      EXPECT_EQ(button["shape"], "circle");
    } else {
      // Indexing a non-const JSON object with a missing key yields null, so this holds both for an
      // absent border and for one stored as null.
      EXPECT_EQ(button["border"], nullptr);
    }
  }

  // Without the back button nothing is drawn at the start.
  WidgetTester tester;
  pump(tester, ClassicHeader({.title = "Quiz", .showBackButton = false}));
  EXPECT_THAT(find::byIcon(CustomImages::iconArrowBack()), findsNothing());
}

TEST_P(HeaderLook, DividerFollowsTheBarAfterASixteenGap) {
  struct Case {
    std::string name;
    ClassicHeaderOptions options;
    std::optional<tk::Color> divider;
  };
  const std::vector<Case> cases{
      {"no divider", {.showDivider = false}, std::nullopt},
      {"default colour", {.showDivider = true}, tokens().borderModerate},
      {"own colour", {.showDivider = true, .dividerColor = tk::Color(0xFF123456)}, tk::Color(0xFF123456)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    auto options = c.options;
    // The second value is vertical: 40 of bar plus 4 above and 4 below makes the 48 expected
    // without a divider.
    options.padding = tk::EdgeInsets::symmetric(16, 4);
    pump(tester, ClassicHeader(options));
    const double height = tester.sizeOf(find::byType<ClassicHeader>()).height;
    if (!c.divider) {
      EXPECT_DOUBLE_EQ(height, 48);
      continue;
    }
    // The divider adds a 16 gap and its own single pixel, 65 in total, so the line's top lies at
    // 48 + 16 = 64.
    EXPECT_DOUBLE_EQ(height, 48 + 16 + 1);
    const auto line = find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box != nullptr && box->options().height == 1.0;
        },
        "divider");
    EXPECT_EQ(tester.renderNode(line).props["color"], c.divider->value);
    EXPECT_DOUBLE_EQ(tester.rectOf(line).top, 64);
    // The line spans the full 390, so the horizontal padding of 16 applies to the bar and not to
    // the divider.
    EXPECT_DOUBLE_EQ(tester.rectOf(line).width, kScreenWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, HeaderLook, testing::kLightAndDark, testing::themeModeName);

// Back goes to onBack when given, else pops the page through the router.
TEST(ClassicHeaderBack, OnBackReplacesThePop) {
  struct Case {
    std::string name;
    bool withOnBack;
    std::string locationAfter;
  };
  const std::vector<Case> cases{
      {"router pop", false, "/"},
      {"own action", true, "/header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    int backs = 0;
    tk::VoidCallback onBack;
    // Left empty in the other case; an empty callback is how the header knows to fall back to the
    // router's pop.
    if (c.withOnBack) onBack = [&backs] { ++backs; };
    auto router = tk::Router::create({.routes = {
                                          tk::PathRoute{.path = "/",
                                                        .builder = [](tk::BuildContext&, const tk::RouterState&) {
                                                          return tk::WidgetPtr(tk::Text("home"));
                                                        }},
                                          tk::PathRoute{.path = "/header",
                                                        .builder =
                                                            [onBack](tk::BuildContext&, const tk::RouterState&) {
                                                              return tk::WidgetPtr(tk::Scaffold(
                                                                  {}, ClassicHeader({.title = "Page", .onBack = onBack})));
                                                            }},
                                      }});
    tester.pumpWidget(testing::themedTestApp(tk::ThemeMode::light, router->view()));
    tester.pumpAndSettle();
    // Pushed on top of "/" so that there is a page to go back to; starting at "/header" would
    // leave the pop without a target.
    auto pushed = router->push("/header");
    tester.pumpAndSettle();
    ASSERT_EQ(router->location(), "/header");

    EXPECT_TRUE(tester.tap(find::byIcon(CustomImages::iconArrowBack())));
    tester.pumpAndSettle();
    // With its own action the location has to stay at "/header": the callback replaces the pop and
    // does not run in addition to it.
    EXPECT_EQ(router->location(), c.locationAfter);
    EXPECT_EQ(backs, c.withOnBack ? 1 : 0);
    EXPECT_TRUE(tester.haptics().empty());
  }
}

// A suite of its own that reuses the helpers. Parameterised tests are not inherited, so it needs
// its own instantiation at the end.
class SheetHeaderLook : public HeaderLook {};

TEST_P(SheetHeaderLook, HandleAloneOrWithTitleRowAndDivider) {
  const auto t = tokens();
  struct Case {
    std::string name;
    BottomSheetHeaderOptions options;
    // Compared only for cases without a title; the -1 in the others is a filler, as their height
    // is worked out from the measured row.
    double height;
  };
  const std::vector<Case> cases{
      {"handle only", {}, 8 + 4},
      {"icon without title shows nothing more", {.icon = CustomImages::iconBook()}, 8 + 4},
      {"title", {.title = "Language"}, -1},
      {"title and icon", {.title = "Language", .icon = CustomImages::iconBook()}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    pump(tester, BottomSheetHeader(c.options));
    auto handle = tester.renderNode(find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box != nullptr && box->options().width == BottomSheetHeader::kHandleWidth;
        },
        "handle"));
    EXPECT_EQ(handle.props["color"], t.layoutSurfaceNormal.value);
    EXPECT_EQ(handle.props["borderRadius"], 24);
    const double height = tester.sizeOf(find::byType<BottomSheetHeader>()).height;
    // Without a title the header is just 8 of space and the handle's 4, and a given icon is
    // dropped with the row.
    if (!c.options.title) {
      EXPECT_DOUBLE_EQ(height, c.height);
      EXPECT_THAT(find::byIcon(CustomImages::iconBook()), findsNothing());
      continue;
    }
    const auto title = tester.rectOf(find::byText("Language"));
    const auto row = tester.rectOf(find::byType<tk::Row>());
    // 8 of space, 4 of handle and a 24 gap put the row at 36. Below it come another 24 and the
    // divider's 1.
    EXPECT_DOUBLE_EQ(row.top, 8 + 4 + 24);
    EXPECT_DOUBLE_EQ(height, row.bottom() + 24 + 1);
    // With an icon, its 20 plus the 8 gap leave the title the span from 28 to 390, whose middle is
    // 209. Without one it is centred at 195, so the icon shifts the title off the screen's centre.
    EXPECT_DOUBLE_EQ(title.center().dx, c.options.icon ? (28 + 390) / 2.0 : 390 / 2.0);
    auto style = tester.renderNode(find::byText("Language")).props["style"];
    EXPECT_EQ(style["color"], t.layoutSurfaceInvert.value);
    EXPECT_EQ(style["weight"], 700);
    if (c.options.icon) {
      auto icon = tester.renderNode(find::byIcon(CustomImages::iconBook())).props;
      // The icon has one fixed colour in both themes, whereas the title's colour follows the
      // tokens.
      EXPECT_EQ(icon["color"], 0xFF161614);
      const auto iconRect = tester.rectOf(find::byIcon(CustomImages::iconBook()));
      EXPECT_EQ((tk::Size{iconRect.width, iconRect.height}), (tk::Size{20, 20}));
      EXPECT_DOUBLE_EQ(iconRect.left, 0);
      // The title takes the rest of the row after an 8 gap.
      EXPECT_DOUBLE_EQ(tester.rectOf(find::ancestor(find::byText("Language"), find::byType<tk::Align>())).left, 28);
    }
  }
}

TEST_P(SheetHeaderLook, GivenTitleStyleReplacesTheDefault) {
  WidgetTester tester;
  pump(tester, BottomSheetHeader(
                   {.title = "Share", .titleStyle = tk::TextStyle{.fontSize = 22, .color = tk::Color(0xFF00AA00)}}));
  // Size and colour come from the given style, and the colour matches neither theme's default, so
  // a theme value overriding it would show.
  auto style = tester.renderNode(find::byText("Share")).props["style"];
  EXPECT_EQ(style["color"], 0xFF00AA00);
  EXPECT_EQ(style["size"], 22);
}

INSTANTIATE_TEST_SUITE_P(Themes, SheetHeaderLook, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::classic_header_test
