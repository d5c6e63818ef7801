// The choice list: what taps select and report, and how each row looks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/tag.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/animated_option_frame.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/options_selector.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::options_selector_test {

using tk::testing::findsNothing;
using tk::testing::WidgetTester;
using ::testing::ElementsAre;
namespace find = tk::find;

using namespace std::chrono_literals;

// One call of `onSelect`: the values selected after the tap, and the index of the row that was
// tapped.
struct Report {
  std::vector<std::string> selected;
  int index;
  friend bool operator==(const Report&, const Report&) = default;
};

// A screen that rebuilds its list whenever the list reports a choice, as the
// app's screens do; `rebuilds` false keeps it still.
class Screen final : public tk::StatefulWidget {
 public:
  Screen(OptionsSelectorOptions options, std::vector<Report>* reports, bool rebuilds = true)
      : _options(std::move(options)), _reports(reports), _rebuilds(rebuilds) {}
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  // The state reads the screen's private fields directly.
  friend class ScreenState;
  OptionsSelectorOptions _options;
  // Owned by the test, which has to keep it alive as long as the screen is in the tree.
  std::vector<Report>* _reports;
  bool _rebuilds;
};

class ScreenState final : public tk::State<Screen> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    // Works on a copy because the widget's own options must stay as the test gave them. Any
    // `onSelect` the test set is replaced below.
    auto options = widget()._options;
    options.onSelect = [this](const std::vector<std::string>& selected, int index) {
      widget()._reports->push_back({selected, index});
      // No field changes here; the call only asks for another build. The new list is given the
      // same `initialSelection` as before, so a selection that survives the rebuild has to be kept
      // by the list's own state.
      if (widget()._rebuilds) setState();
    };
    return tk::Column({OptionsSelector(std::move(options))});
  }
};

std::shared_ptr<tk::StateBase> Screen::createState() const { return std::make_shared<ScreenState>(); }

// Values and labels differ on purpose: reports are checked by value ("a") and taps can be aimed by
// label ("Alpha"). The row at index 3 is the disabled one.
std::vector<Option> rows() {
  return {
      {.value = "a", .label = "Alpha"},
      {.value = "b", .label = "Beta"},
      {.value = "c", .label = "Gamma"},
      {.value = "off", .label = "Soon", .isEnabled = false},
  };
}

// The four colours are all different, so the look of a row tells which option each part was taken
// from.
OptionsSelectorOptions list(std::vector<Option> options = rows()) {
  return {.options = std::move(options),
          .borderColor = tk::Color(0xFF0000AA),
          .selectedBorderColor = tk::Color(0xFF00AA00),
          .backgroundColor = tk::Color(0xFFEEEEEE),
          .selectedBackgroundColor = tk::Color(0xFF222222)};
}

// What row `i` shows: its fill, and the ring drawn around it (none: no border).
struct RowLook {
  tk::Color background;
  std::optional<tk::BorderSide> ring;
  friend bool operator==(const RowLook&, const RowLook&) = default;
  friend std::ostream& operator<<(std::ostream& out, const RowLook& l) {
    out << std::hex << "fill 0x" << l.background.value;
    if (l.ring) out << ", ring 0x" << l.ring->color.value << " w" << std::dec << l.ring->width;
    return out;
  }
};

// Reads the look from the rendered nodes, not from the options, so it shows the colours of the
// current animation frame. A row is expected to be a stack of two children: the filled box first,
// then the ring, whose border sits two levels further down. This depends on the exact nesting in
// `AnimatedOptionFrame`, so a change of structure there has to be followed here.
RowLook lookOf(WidgetTester& tester, int i) {
  auto frame = tester.renderNode(find::byType<AnimatedOptionFrame>().at(static_cast<std::size_t>(i)));
  // The row's box, and beside it the ring that lies around it.
  EXPECT_EQ(frame.kind, "stack");
  // Leaving with an empty look keeps the indexing below within bounds. The caller's comparison
  // then fails instead of the test crashing.
  if (frame.kind != "stack" || frame.children.size() != 2) return {};
  RowLook look{tk::Color(frame.children[0].props.value("color", 0U)), std::nullopt};
  auto ring = frame.children[1].children.at(0).children.at(0).props;
  // A ring node without a border is a valid result and leaves `ring` empty. When there is a
  // border, its top side stands for all four.
  if (ring.contains("border")) {
    look.ring = tk::BorderSide{tk::Color(ring["border"]["top"]["color"].get<std::uint32_t>()),
                               ring["border"]["top"]["width"].get<double>()};
  }
  return look;
}

class OptionsSelectorTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // Picks the token set by the same parameter that `pump` passes to the theme, so expected and
  // drawn colours belong to the same mode.
  CustomTokenValues tokens() const {
    return GetParam() == tk::ThemeMode::dark ? CustomTokenValues::dark() : CustomTokenValues::light();
  }
  void pump(WidgetTester& tester, tk::WidgetPtr screen) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, std::move(screen))));
  }
};

TEST_P(OptionsSelectorTest, TapsSelectAsTheModeSaysAndReportEachAcceptedTap) {
  // Each case starts from `initial`, taps the rows listed in `taps` by index, and expects exactly
  // the listed reports in that order.
  struct Case {
    std::string name;
    bool multiple;
    std::vector<std::string> initial;
    std::vector<int> taps;
    std::vector<Report> reports;
  };
  // Selected values are reported in the order they were chosen, not in row order. Starting from
  // "c" in multiple mode, tapping row 0 gives {"c", "a"}; tapping row 2 then takes "c" out and
  // leaves {"a"}. The index is the tapped row even when the tap removed it, hence 2 in that last
  // report.
  const std::vector<Case> cases{
      {"single: a second row replaces the first", false, {}, {0, 1}, {{{"a"}, 0}, {{"b"}, 1}}},
      {"single: the selected row stays and reports again", false, {}, {1, 1}, {{{"b"}, 1}, {{"b"}, 1}}},
      {"single: from an initial selection", false, {"c"}, {0}, {{{"a"}, 0}}},
      {"multiple: a selected row is removed", true, {}, {0, 1, 0}, {{{"a"}, 0}, {{"a", "b"}, 0 + 1}, {{"b"}, 0}}},
      {"multiple: from an initial selection", true, {"c"}, {0, 2}, {{{"c", "a"}, 0}, {{"a"}, 2}}},
      {"a disabled row does nothing", true, {"a"}, {3, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Report> reports;
    WidgetTester tester;
    auto options = list();
    options.isMultipleChoice = c.multiple;
    options.initialSelection = c.initial;
    pump(tester, Screen(options, &reports));
    for (int tap : c.taps) {
      // Found by position, because the index has to match the one in the report.
      tester.tap(find::byType<AnimatedOptionFrame>().at(static_cast<std::size_t>(tap)));
      // Lets the rebuild asked for by the report happen before the next tap, so each tap meets an
      // up-to-date list.
      tester.pump();
    }
    EXPECT_EQ(reports, c.reports);
    // One vibration for each accepted tap. For the disabled row both the reports and the
    // vibrations must be empty.
    EXPECT_EQ(tester.haptics(), std::vector<std::string>(c.reports.size(), "mediumImpact"));
  }
}

TEST_P(OptionsSelectorTest, RowsShowSelectionAndEnablementWithTheBorderOutside) {
  // A selected row differs from an unselected one in three ways: fill, ring colour and ring width,
  // 2 instead of 1. A disabled row keeps the unselected ring but loses its fill.
  const RowLook unselected{0xFFEEEEEE, tk::BorderSide{0xFF0000AA, 1}};
  const RowLook selected{0xFF222222, tk::BorderSide{0xFF00AA00, 2}};
  const RowLook disabled{tk::colors::transparent, tk::BorderSide{0xFF0000AA, 1}};
  std::vector<Report> reports;
  WidgetTester tester;
  auto options = list();
  options.initialSelection = {"b"};
  pump(tester, Screen(options, &reports));
  EXPECT_EQ(lookOf(tester, 0), unselected);
  EXPECT_EQ(lookOf(tester, 1), selected);
  EXPECT_EQ(lookOf(tester, 3), disabled);
  for (int i : {0, 1}) {
    const auto row = tester.rectOf(find::byType<AnimatedOptionFrame>().at(static_cast<std::size_t>(i)));
    // The ring is found through the `IgnorePointer` inside the row's frame, which surrounds the
    // border drawing.
    const auto ring = tester.rectOf(find::descendant(find::byType<AnimatedOptionFrame>().at(static_cast<std::size_t>(i)),
                                                     find::byType<tk::IgnorePointer>()));
    const double w = (i == 1 ? selected : unselected).ring->width;
    // The ring must stick out by its own width: 1 on the unselected row 0 and 2 on the selected
    // row 1. A border drawn inside the row would give a difference of 0 and shrink the content.
    EXPECT_DOUBLE_EQ(row.left - ring.left, w);
    EXPECT_DOUBLE_EQ(ring.bottom() - row.bottom(), w);
  }

  // The look moves over 200 ms to the new selection.
  tester.tap(find::byText("Alpha"));
  // A frame without elapsed time starts the animation. The following 100 ms then land in the
  // middle of it and the next 100 ms at its end.
  tester.pump();
  tester.pump(100ms);
  const RowLook halfway = lookOf(tester, 0);
  // Only the end colours are ruled out, so the test does not depend on the easing curve.
  EXPECT_NE(halfway.background, unselected.background);
  EXPECT_NE(halfway.background, selected.background);
  tester.pump(100ms);
  EXPECT_EQ(lookOf(tester, 0), selected);
  EXPECT_EQ(lookOf(tester, 1), unselected);

  // A fully transparent border colour draws no border.
  options.borderColor = tk::colors::transparent;
  // Pumped into the same tester, so the list is updated in place and its colours animate. The 200
  // ms let that finish. Row 2 is checked because it is unselected and therefore drawn with
  // `borderColor`.
  pump(tester, Screen(options, &reports));
  tester.pump(200ms);
  EXPECT_EQ(lookOf(tester, 2).ring, std::nullopt);
}

TEST_P(OptionsSelectorTest, TheSelectionShowsOnlyWhenTheScreenRebuildsTheList) {
  std::vector<Report> reports;
  WidgetTester tester;
  // With `rebuilds` false the screen records the report but does not call `setState`, so nothing
  // outside the list asks for a new frame.
  pump(tester, Screen(list(), &reports, /*rebuilds=*/false));
  const RowLook before = lookOf(tester, 0);
  tester.tap(find::byText("Alpha"));
  // Longer than the 200 ms the look takes to change, so a change that had started would be visible
  // in full.
  tester.pump(300ms);
  EXPECT_EQ(reports, (std::vector<Report>{{{"a"}, 0}}));
  EXPECT_EQ(lookOf(tester, 0), before);
}

TEST_P(OptionsSelectorTest, RowContentFollowsTheOptionsAndTheRowsState) {
  const auto t = tokens();
  // `checkboxes` and `tags` are the numbers expected over the whole list of four rows, not per
  // row.
  struct Case {
    std::string name;
    bool multiple, checkbox;
    std::optional<std::string> tag;
    std::size_t checkboxes, tags;
  };
  // Check boxes need both multiple choice and `showCheckbox`; either one alone gives none. When
  // they are drawn, the disabled row has one too, which makes 4.
  const std::vector<Case> cases{
      {"multiple with check boxes", true, true, std::nullopt, 4, 0},
      {"single keeps the gap but draws no box", false, true, std::nullopt, 0, 0},
      {"no check boxes asked", true, false, std::nullopt, 0, 0},
      {"tag on the disabled row", false, false, "Soon", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Report> reports;
    WidgetTester tester;
    // Each row covers one kind of leading content: an icon, an emoji, an empty emoji, and an icon
    // on a disabled row.
    auto options = list({{.value = "a", .label = "Alpha", .iconPath = CustomImages::iconBook()},
                         {.value = "b", .label = "Beta", .emoji = "\U0001F393"},
                         {.value = "c", .label = "Gamma", .emoji = ""},
                         {.value = "d", .label = "Delta", .isEnabled = false, .iconPath = CustomImages::iconMicro()}});
    options.isMultipleChoice = c.multiple;
    options.showCheckbox = c.checkbox;
    options.disabledTagText = c.tag;
    options.initialSelection = {"b"};
    pump(tester, Screen(options, &reports));
    // Check boxes are recognised by their size of 24 by 24. Another box of that size in a row
    // would be counted as well.
    const auto boxes = find::byWidgetPredicate(
        [](const tk::Widget& w) {
          const auto* box = dynamic_cast<const tk::Box*>(&w);
          return box != nullptr && box->options().width == 24.0 && box->options().height == 24.0;
        },
        "check box");
    EXPECT_EQ(tester.count(boxes), c.checkboxes);
    EXPECT_EQ(tester.count(find::byType<Tag>()), c.tags);
    if (c.checkboxes > 0) {
      // Only the selected row's box is filled and ticked.
      EXPECT_EQ(tester.count(find::byIcon(CustomImages::iconCheckbox())), 1U);
      // Index 1 is row "b", the initial selection. Row 0 is unselected, and its box has colour
      // value 0, which is fully transparent.
      EXPECT_EQ(tester.renderNode(boxes.at(1)).props["color"], t.layoutSurfaceInvert.value);
      EXPECT_EQ(tester.renderNode(boxes.at(0)).props["color"], 0U);
    }
    if (c.tags > 0) {
      // The lookup expects a single `Tag`, which holds because just one of the four rows is
      // disabled.
      const auto& tag = tester.widget<Tag>(find::byType<Tag>()).options();
      EXPECT_EQ(tag.text, "Soon");
      EXPECT_EQ(tag.backgroundColor, t.borderMedium);
      EXPECT_EQ(tag.textColor, t.textLow);
      EXPECT_EQ(tag.insets, tk::EdgeInsets::symmetric(12, 8));
    }
    // One emoji (an empty one shows nothing), icons tinted by enablement, labels by enablement.
    EXPECT_THAT(find::byText(""), findsNothing());
    EXPECT_EQ(tester.renderNode(find::byText("\U0001F393")).props["style"]["size"], 20);
    // The two icons differ in their row's state only in that "a" is enabled and "d" is not, so the
    // tint must come from enablement and not from selection.
    EXPECT_EQ(tester.renderNode(find::byIcon(CustomImages::iconBook())).props["color"], t.iconNormal.value);
    EXPECT_EQ(tester.renderNode(find::byIcon(CustomImages::iconMicro())).props["color"], t.iconSubtle.value);
    EXPECT_EQ(tester.renderNode(find::byText("Alpha")).props["style"]["color"], t.layoutSurfaceInvert.value);
    EXPECT_EQ(tester.renderNode(find::byText("Delta")).props["style"]["color"], t.textLow.value);
    // The label takes the width the row leaves: all labels end at the same place.
    EXPECT_DOUBLE_EQ(tester.rectOf(find::byText("Alpha")).right(), tester.rectOf(find::byText("Gamma")).right());
  }
}

TEST_P(OptionsSelectorTest, LabelsTakeTheGivenColoursAndWeight) {
  std::vector<Report> reports;
  WidgetTester tester;
  auto options = list();
  // Enabled and disabled text get different colours, so a label that took the wrong one would be
  // caught.
  options.isBold = true;
  options.textColor = tk::Color(0xFF0000AA);
  options.disabledTextColor = tk::Color(0xFF00AA00);
  options.spacing = 12;
  pump(tester, Screen(options, &reports));
  EXPECT_EQ(tester.renderNode(find::byText("Alpha")).props["style"]["color"], 0xFF0000AA);
  EXPECT_EQ(tester.renderNode(find::byText("Alpha")).props["style"]["weight"], 700);
  EXPECT_EQ(tester.renderNode(find::byText("Soon")).props["style"]["color"], 0xFF00AA00);
  const auto first = tester.rectOf(find::byType<AnimatedOptionFrame>().at(0));
  const auto second = tester.rectOf(find::byType<AnimatedOptionFrame>().at(1));
  // The frames' rectangles leave out the ring around each row, so the distance between two
  // neighbours is exactly the requested `spacing`.
  EXPECT_DOUBLE_EQ(second.top - first.bottom(), 12);
}

INSTANTIATE_TEST_SUITE_P(Themes, OptionsSelectorTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::options_selector_test
