// The generation card's skeleton: which blocks and spacings a status's
// answers give, where taps go, and the status's link back to its card.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/buttons/small_button.hpp"
#include "app/lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::feature_generation_card_test {

using tk::testing::WidgetTester;
namespace find = tk::find;

// Measures where a generation card puts its blocks and which callback a tap reaches, then checks
// the link from a status to its card. The flags here go into SizedBlocksStatus, which answers the
// card's requests with a keyed box of known size or with null. The tests find those boxes by key
// and compare their rectangles with sums worked out from the same flags. A size changed in the
// status must therefore change in the sums too. The layout and tap tests run in light and dark;
// the link test builds no widget tree and runs once.
struct Blocks {
  bool image = false;
  bool leading = false;
  bool title = false;
  bool description = false;
  bool trailing = false;
  bool additional = false;
};

// The key is how the tests find the block again. With kInfinity as width the box fills the space
// it is offered, so its left and right edges show those of the texts column.
tk::WidgetPtr block(const char* key, double width, double height) {
  return tk::keyed(tk::ValueKey(key), tk::SizedBox({.width = width, .height = height}));
}

// Blocks of known sizes; the title and description fill the texts column.
class SizedBlocksStatus final : public FeatureGenerationCardStatus {
 public:
  explicit SizedBlocksStatus(Blocks blocks, tk::WidgetPtr additional = nullptr)
      : _blocks(blocks), _additional(std::move(additional)) {}
  tk::WidgetPtr getImageBlock(tk::BuildContext&) const override {
    // Null tells the card that there is no such block, so the spacing tied to it can go as well.
    return _blocks.image ? block("image", 50, 40) : nullptr;
  }
  tk::WidgetPtr getLeadingBlock() const override { return _blocks.leading ? block("leading", 24, 24) : nullptr; }
  tk::CrossAxisAlignment getTextsAlignment() const override { return tk::CrossAxisAlignment::start; }
  tk::WidgetPtr getTitleBlock(tk::BuildContext&) const override {
    return _blocks.title ? block("title", tk::kInfinity, 20) : nullptr;
  }
  tk::WidgetPtr getDescriptionBlock(tk::BuildContext&) const override {
    return _blocks.description ? block("description", tk::kInfinity, 30) : nullptr;
  }
  tk::WidgetPtr getTrailingBlock(tk::BuildContext&) const override {
    return _blocks.trailing ? block("trailing", 30, 30) : nullptr;
  }
  tk::WidgetPtr getAdditionalBlock(tk::BuildContext&) const override {
    // A widget given to the constructor wins over the flag. The tap test passes its button this
    // way and leaves Blocks::additional false.
    if (_additional) return _additional;
    return _blocks.additional ? block("additional", 100, 10) : nullptr;
  }

 private:
  Blocks _blocks;
  tk::WidgetPtr _additional;
};

class FeatureGenerationCardTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  // The card stands in a Column so that its height comes from its content, which is what the
  // height sum in the layout test measures.
  void pump(WidgetTester& tester, tk::WidgetPtr card) {
    tester.pumpWidget(testing::themedTestApp(GetParam(), tk::Scaffold({}, tk::Column({std::move(card)}))));
  }
};

TEST_P(FeatureGenerationCardTest, BlocksAndTheirSpacingsFollowWhatTheStatusGives) {
  struct Case {
    const char* name;
    Blocks blocks;
  };
  // Blocks not named in a case stay off. The "everything" case is positional, so a field added to
  // Blocks would stay false there until the list grows too.
  const std::vector<Case> cases{
      {"nothing", {}},
      {"title only", {.title = true}},
      {"description only", {.description = true}},
      {"title and description", {.title = true, .description = true}},
      {"image and title", {.image = true, .title = true}},
      {"leading without trailing", {.leading = true, .title = true, .description = true}},
      {"trailing without leading", {.title = true, .trailing = true}},
      {"everything", {true, true, true, true, true, true}},
      {"additional without texts", {.additional = true}},
  };
  // Frame 2 and padding 32 on each side; image spacing 16; 8 beside the
  // leading and trailing blocks; 2 between title and description; 24 above
  // the additional block.
  constexpr double inset = 2 + 32;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Blocks& b = c.blocks;
    // A new tester for each case keeps the previous card's tree out of the measurements.
    WidgetTester tester;
    pump(tester, FeatureGenerationCard::make(std::make_shared<SizedBlocksStatus>(b), [] {}));
    const tk::Rect card = tester.rectOf(find::byType<FeatureGenerationCard>());

    // The gap of 2 counts only when both texts are there: 20 + 2 + 30 = 52, but 20 or 30 alone.
    const double textsHeight = (b.title ? 20 : 0) + (b.title && b.description ? 2 : 0) + (b.description ? 30 : 0);
    // The tallest of the three parts sets the row's height. With a title and a trailing block that
    // is 30, not 20.
    const double rowHeight = std::max({b.leading ? 24.0 : 0.0, textsHeight, b.trailing ? 30.0 : 0.0});
    // The 16 is added with or without an image, so the card of the "nothing" case is still 34 + 16
    // + 34 = 84 high.
    const double rowTop = card.top + inset + (b.image ? 40 : 0) + 16;
    // The texts are centred in the row. A title of 20 in a row of 30 starts (30 - 20) / 2 = 5
    // below the row's top.
    const double textsTop = rowTop + (rowHeight - textsHeight) / 2;
    // A missing side block gives back its spacing along with its width, so the texts then reach
    // the padding.
    const double textsLeft = card.left + inset + (b.leading ? 24 + 8 : 0);
    const double textsRight = card.right() - inset - (b.trailing ? 30 + 8 : 0);

    // For "everything" this is 34 + 40 + 16 + 52 + 34 + 34 = 210.
    EXPECT_DOUBLE_EQ(card.height, inset + (b.image ? 40 : 0) + 16 + rowHeight + (b.additional ? 24 + 10 : 0) + inset);
    EXPECT_EQ(tester.any(find::byKey(tk::ValueKey("image"))), b.image);
    if (b.image) EXPECT_DOUBLE_EQ(tester.rectOf(find::byKey(tk::ValueKey("image"))).top, card.top + inset);
    if (b.title) {
      const tk::Rect title = tester.rectOf(find::byKey(tk::ValueKey("title")));
      EXPECT_DOUBLE_EQ(title.top, textsTop);
      EXPECT_DOUBLE_EQ(title.left, textsLeft);
      EXPECT_DOUBLE_EQ(title.right(), textsRight);
    }
    if (b.description) {
      const tk::Rect description = tester.rectOf(find::byKey(tk::ValueKey("description")));
      // Without a title the description takes the top of the texts column; with one it starts 22
      // lower.
      EXPECT_DOUBLE_EQ(description.top, textsTop + (b.title ? 20 + 2 : 0));
      EXPECT_DOUBLE_EQ(description.left, textsLeft);
      EXPECT_DOUBLE_EQ(description.right(), textsRight);
    }
    if (b.leading) EXPECT_DOUBLE_EQ(tester.rectOf(find::byKey(tk::ValueKey("leading"))).left, card.left + inset);
    if (b.trailing) {
      EXPECT_DOUBLE_EQ(tester.rectOf(find::byKey(tk::ValueKey("trailing"))).right(), card.right() - inset);
    }
    if (b.additional) {
      // Without texts the row's height is 0, and the block still keeps its 24: it starts 34 + 16 +
      // 24 = 74 below the card's top.
      EXPECT_DOUBLE_EQ(tester.rectOf(find::byKey(tk::ValueKey("additional"))).top, rowTop + rowHeight + 24);
    }
  }
}

TEST_P(FeatureGenerationCardTest, AButtonInABlockRunsItsOwnActionAndTheRestOfTheCardOnTap) {
  int cardTaps = 0;
  int buttonTaps = 0;
  WidgetTester tester;
  // Only the title flag is set; the button comes in as the additional widget, so the card has a
  // tap target inside its own.
  auto status = std::make_shared<SizedBlocksStatus>(
      Blocks{.title = true}, SmallButton({.text = "Generate", .onTap = [&] { ++buttonTaps; }}));
  pump(tester, FeatureGenerationCard::make(status, [&] { ++cardTaps; }));

  EXPECT_TRUE(tester.tap(find::byType<SmallButton>()));
  EXPECT_EQ(buttonTaps, 1);
  // The button keeps its tap to itself: the card around it must not count the same tap.
  EXPECT_EQ(cardTaps, 0);
  // The frame's corner, the padding, the title: all the card's.
  const auto card = find::byType<FeatureGenerationCard>();
  // The offsets count from the card's corner: 1 falls within the frame of 2, and 20 within the
  // padding, which runs from 2 to 34.
  EXPECT_TRUE(tester.tap(card, tk::Offset{1, 1}));
  EXPECT_TRUE(tester.tap(card, tk::Offset{20, 20}));
  EXPECT_TRUE(tester.tap(find::byKey(tk::ValueKey("title"))));
  EXPECT_EQ(cardTaps, 3);
  EXPECT_EQ(buttonTaps, 1);
}

INSTANTIATE_TEST_SUITE_P(Themes, FeatureGenerationCardTest, testing::kLightAndDark, testing::themeModeName);

// A feature's own card type, made the way the study modes make theirs.
class QuizLikeGenerationCard final : public FeatureGenerationCard {
 public:
  // The caller gives make only the quiz id; the Made argument comes from make itself. The base
  // gets a plain status and no tap handler.
  QuizLikeGenerationCard(Made made, std::string quizId)
      : FeatureGenerationCard(made, std::make_shared<FeatureGenerationCardStatus>(), nullptr),
        _quizId(std::move(quizId)) {}
  const std::string& quizId() const noexcept { return _quizId; }

 private:
  std::string _quizId;
};

TEST(FeatureGenerationCardParentTest, TheStatusLinksWeaklyToTheCardThatWasMade) {
  auto card = FeatureGenerationCard::make<QuizLikeGenerationCard>("q1");
  // A weak link to the card can exist only once a shared pointer owns it, so it cannot be set
  // inside the card's constructor.
  EXPECT_EQ(card->status().parent().lock(), card);
  std::weak_ptr<const FeatureGenerationCard> weakCard = card;

  // A copy of the value shares the status; the link never dangles, it only expires.
  auto copy = std::make_unique<QuizLikeGenerationCard>(*card);
  // This drops the only owning pointer to the first card. The copy is a separate object and does
  // not keep it alive.
  card.reset();
  EXPECT_TRUE(weakCard.expired());  // no owning cycle kept the card alive
  // The shared status still points at the first card, so its link is expired although the copy
  // itself lives on.
  EXPECT_TRUE(copy->status().parent().expired());
  EXPECT_EQ(copy->quizId(), "q1");
}

}  // namespace quorvel::feature_generation_card_test
