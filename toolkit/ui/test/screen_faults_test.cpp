/*
 * Regression tests for how widgets keep their identity and state when a screen is rebuilt, and for
 * when a rebuild may be skipped. Several pump a tree, pump an equivalent or changed one over it,
 * and then look at what survived: the element's address, a build counter, a count of changed
 * frames, or the label stored in a state. Value equality runs through many of them, since themes,
 * decorations and formatters made again with the same content must compare equal for the framework
 * to leave a widget alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/text_field.hpp"
#include "toolkit/ui/widgets/theme.hpp"

using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

// Faults met while writing screens: each case below broke a real screen.

TEST(ScreenFaults, ScaffoldBodyKeepsItsFieldWhenTheKeyboardShows) {
  for (const bool resize : {true, false}) {
    SCOPED_TRACE(resize ? "resizing" : "not resizing");
    WidgetTester tester;
    tester.pumpWidget(tk::Scaffold({.resizeToAvoidBottomInset = resize}, tk::Column({tk::TextField()})));
    // Kept for its address and compared later, never dereferenced. An equal address after the
    // keyboard appears means the element was updated in place and not built anew, which would lose
    // the text and the focus.
    tk::Element* field = &tester.element(find::byType<tk::TextField>());
    tester.enterText(find::byType<tk::TextField>(), "typed");
    tester.pump();  // the keyboard's inset arrives
    tester.pump();
    // The keyboard takes 336 from the bottom when the scaffold resizes. Without resizing the inset
    // is 0, and a node that lacks the prop reads as 0 too.
    EXPECT_EQ(tester.renderNode(find::byType<tk::Scaffold>()).props.value("bottomInset", 0), resize ? 336 : 0);
    EXPECT_EQ(&tester.element(find::byType<tk::TextField>()), field);
    const auto node = tester.renderNode(find::byType<tk::TextField>());
    EXPECT_EQ(node.props["text"], "typed");
    EXPECT_EQ(node.props.value("focused", false), true);
    EXPECT_TRUE(tester.binding().isKeyboardVisible());
  }
}

// A theme extension. ThemeData equality relies on this operator==, so a field left out of the
// comparison could change without its readers being rebuilt.
struct Tokens {
  tk::Color accent;
  friend bool operator==(const Tokens&, const Tokens&) = default;
};
struct Spacing {
  double gap = 8;
  friend bool operator==(const Spacing&, const Spacing&) = default;
};

// Counts its builds; reads the theme's tokens.
class TokenReader final : public tk::StatelessWidget {
 public:
  // Keeps a pointer to the caller's counter, so the counter must outlive the widget. The pointer
  // also lets the const build method raise the count.
  explicit TokenReader(int& builds) : _builds(&builds) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override {
    ++*_builds;
    // The result is null when the theme has no Tokens, and the text then falls back to a dash.
    const auto* tokens = tk::Theme::of(context).extension<Tokens>();
    return tk::Text(tokens != nullptr ? std::to_string(tokens->accent.value) : "-");
  }

 private:
  int* _builds;
};

TEST(ScreenFaults, ThemeExtensionsCompareByValue) {
  const auto base = tk::ThemeData::light().withExtension(Tokens{tk::Color(0xFF112233)});
  struct Case {
    const char* what;
    tk::ThemeData next;
    bool rebuilds;
  };
  const std::vector<Case> cases{
      {"equal tokens, made again", tk::ThemeData::light().withExtension(Tokens{tk::Color(0xFF112233)}), false},
      {"another accent", tk::ThemeData::light().withExtension(Tokens{tk::Color(0xFF445566)}), true},
      {"one more token set", base.withExtension(Spacing{}), true},
      {"no token set", tk::ThemeData::light(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Equality and rebuilding must agree: the reader is rebuilt exactly when the themes differ.
    EXPECT_EQ(base == c.next, !c.rebuilds);
    int builds = 0;
    // One reader is shared by both pumps. Since the child is the same object, the second pump
    // gives it no reason of its own to rebuild, and a second build can only come from the theme.
    tk::WidgetPtr reader = TokenReader(builds);
    WidgetTester tester;
    tester.pumpWidget(tk::Theme(base, reader));
    tester.pumpWidget(tk::Theme(c.next, reader));
    // The whole theme is compared, not just the extension that was read. Adding Spacing therefore
    // rebuilds the reader although its Tokens are unchanged.
    EXPECT_EQ(builds, c.rebuilds ? 2 : 1);
  }
  EXPECT_TRUE(base.withExtension(Spacing{4}) == base.withExtension(Spacing{4}));
  EXPECT_FALSE(base.withExtension(Spacing{4}) == base.withExtension(Spacing{6}));
}

TEST(ScreenFaults, FieldHintScalesWithTheText) {
  // An empty input leaves the size unset in the style. An empty expectation means the node must
  // carry no size at all, rather than a scaled default.
  struct Case {
    std::optional<double> textSize;
    std::optional<double> hintSize;
    double scale;
    std::optional<double> textShown;
    std::optional<double> hintShown;
  };
  const std::vector<Case> cases{
      {16, 12, 2.0, 32, 24},
      {16, std::nullopt, 1.5, 24, 24},  // the hint takes the text's size
      {16, 12, 1.0, 16, 12},
      {std::nullopt, 12, 2.0, std::nullopt, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    WidgetTester tester;
    tester.setTextScaleFactor(c.scale);
    tester.pumpWidget(tk::TextField({.style = {.fontSize = c.textSize},
                                     .decoration = {.hintText = "Email", .hintStyle = {.fontSize = c.hintSize}}}));
    const auto props = tester.renderNode(find::byType<tk::TextField>()).props;
    // A missing style and a style without a size both give nullopt, so the cases needn't tell them
    // apart. The style is checked first, before it is indexed.
    auto size = [&](const char* style) -> std::optional<double> {
      if (!props.contains(style) || !props[style].contains("size")) return std::nullopt;
      return props[style]["size"].get<double>();
    };
    // Each size is multiplied by the scale once: 16 at 2.0 shows as 32 and the 12 of the hint as
    // 24.
    EXPECT_EQ(size("style"), c.textShown);
    EXPECT_EQ(size("hintStyle"), c.hintShown);
  }
}

TEST(ScreenFaults, DecorationsAndFormattersMadeAgainCompareEqual) {
  // Used on both sides of the first case, where the two prefixes are one object. The other cases
  // build each side separately, so they test comparison by content: widget type, properties, child
  // and key.
  const tk::WidgetPtr shared = tk::Icon("search");
  auto decoration = [](tk::WidgetPtr prefix) {
    return tk::InputDecoration{.hintText = "Search", .prefix = std::move(prefix)};
  };
  struct Case {
    const char* what;
    tk::InputDecoration a;
    tk::InputDecoration b;
    bool equal;
  };
  const std::vector<Case> decorations{
      {"the same widget", decoration(shared), decoration(shared), true},
      {"an icon made again", decoration(tk::Icon("search")), decoration(tk::Icon("search")), true},
      {"nested primitives made again", decoration(tk::Padding({4, 0, 4, 0}, tk::Icon("search"))),
       decoration(tk::Padding({4, 0, 4, 0}, tk::Icon("search"))), true},
      {"another icon", decoration(tk::Icon("search")), decoration(tk::Icon("close")), false},
      {"another child", decoration(tk::Padding({}, tk::Icon("search"))), decoration(tk::Padding({}, tk::Icon("close"))),
       false},
      {"another key", decoration(tk::keyed(tk::ValueKey(1), tk::Icon("search"))),
       decoration(tk::keyed(tk::ValueKey(2), tk::Icon("search"))), false},
      {"no prefix", decoration(tk::Icon("search")), decoration(nullptr), false},
  };
  for (const auto& c : decorations) {
    SCOPED_TRACE(c.what);
    // Nesting matters: two paddings with equal insets still differ when the icons inside them do,
    // and equal icons differ when their keys do.
    EXPECT_EQ(c.a == c.b, c.equal);
  }

  const tk::InputFormatters digits{tk::FilteringTextInputFormatter::digitsOnly()};
  // Lists of formatters compare by content as well. Another kind of formatter or an empty list
  // makes them unequal.
  EXPECT_TRUE(digits == tk::InputFormatters{tk::FilteringTextInputFormatter::digitsOnly()});
  EXPECT_FALSE(digits == tk::InputFormatters{std::make_shared<tk::LengthLimitingTextInputFormatter>(3)});
  EXPECT_FALSE(digits == tk::InputFormatters{});
}

TEST(ScreenFaults, ParentRebuiltWithAnEquivalentFieldChangesNoNode) {
  // Each call makes new formatter and icon objects, so an unchanged node depends on the equality
  // checked in the test above.
  auto field = [] {
    return tk::TextField({.inputFormatters = {tk::FilteringTextInputFormatter::digitsOnly()},
                          .decoration = {.hintText = "Code", .prefix = tk::Icon("lock"), .suffix = tk::Icon("clear")}});
  };
  WidgetTester tester;
  int changedFrames = 0;
  // Registered before the first pump, so the count covers the initial build and the typing too.
  // That is why a baseline is taken later.
  tester.binding().setRenderListener([&](const tk::RenderNode&) { ++changedFrames; });
  tester.pumpWidget(field());
  tester.enterText(find::byType<tk::TextField>(), "12a");
  tester.pump();
  EXPECT_EQ(tester.renderNode(find::byType<tk::TextField>()).props["text"], "12");  // the formatter still works
  // Taken after the text has settled, so that whatever is counted from here on comes from the two
  // rebuilds alone.
  const int before = changedFrames;
  tester.pumpWidget(field());
  tester.pumpWidget(field());
  EXPECT_EQ(changedFrames, before);
}

// A stateful tile whose state keeps the label it was first built with.
class Tile final : public tk::StatefulWidget {
 public:
  explicit Tile(std::string label) : _label(std::move(label)) {}
  const std::string& label() const noexcept { return _label; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::string _label;
};

// Shows the current label next to the first one. The state outlives the widgets it is given, so
// _first stays fixed while widget() returns the newest Tile on each build.
class TileState final : public tk::State<Tile> {
 public:
  // Read in the constructor: the widget is there already.
  TileState() : _first(widget().label()) {}

 protected:
  tk::WidgetPtr build(tk::BuildContext&) override { return tk::Text(widget().label() + " was " + _first); }

 private:
  std::string _first;
};

// Defined down here because make_shared needs the complete TileState, which in turn needs the
// complete Tile.
std::shared_ptr<tk::StateBase> Tile::createState() const { return std::make_shared<TileState>(); }

TEST(ScreenFaults, AStateReadsItsWidgetInItsConstructor) {
  WidgetTester tester;
  tester.pumpWidget(Tile("a"));
  EXPECT_THAT(find::byText("a was a"), tk::testing::findsOneWidget());
  // A widget of the same type in the same place takes over the existing state. Had the state been
  // created again, the text would read "b was b".
  tester.pumpWidget(Tile("b"));
  EXPECT_THAT(find::byText("b was a"), tk::testing::findsOneWidget());
}

TEST(ScreenFaults, SharedWidgetsTakeAKeyAndKeepTheirStateWhenMoved) {
  const std::vector<tk::WidgetPtr> tiles{Tile("x"), Tile("y")};
  // The two lists run in parallel: labels[i] goes to the child with key order[i], so labels must
  // be at least as long as order.
  auto column = [&](std::vector<std::size_t> order, std::vector<std::string> labels) {
    tk::WidgetList children;
    for (std::size_t i = 0; i < order.size(); ++i) {
      // The cast makes these keys from an int, like the literal keys 0 and 1 in the first pump,
      // which they have to match.
      children.push_back(tk::keyed(tk::ValueKey(static_cast<int>(order[i])), tk::WidgetPtr(Tile(labels[i]))));
    }
    return tk::Column(std::move(children));
  };
  WidgetTester tester;
  // The tiles exist before they get their keys, so keyed has to work on a widget that is already
  // shared through a pointer.
  tester.pumpWidget(tk::Column({tk::keyed(tk::ValueKey(0), tiles[0]), tk::keyed(tk::ValueKey(1), tiles[1])}));
  EXPECT_THAT(find::byText("x was x"), tk::testing::findsOneWidget());
  // Swapped, with new labels: each state follows its key.
  tester.pumpWidget(column({1, 0}, {"p", "q"}));
  // Key 1 now comes first with the label p, and its state was created with y. Matching by position
  // would give "p was x" instead.
  EXPECT_THAT(find::byText("p was y"), tk::testing::findsOneWidget());
  EXPECT_THAT(find::byText("q was x"), tk::testing::findsOneWidget());
}

}  // namespace
