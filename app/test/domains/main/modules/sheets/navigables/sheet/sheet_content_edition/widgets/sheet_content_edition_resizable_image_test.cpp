// An editor image block: the size it is drawn at, and its actions (delete
// asks first; a crop without a display address fails visibly and leaves the
// block as it was).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image_size.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/app_icons.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/editor/document.hpp"
#include "toolkit/editor/document_composer.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel::resizable_image_test {

namespace ed = tk::editor;
namespace find = tk::find;
using Size = ed::ImageNode::Size;
using Display = SheetContentImageDisplayDimensions;

// Each case feeds its sizes to one size object in turn, then asks for the dimensions of the last
// size. The width is the size's own, or 280 without one, capped at the column less 48: 390 leaves
// 342. The height follows the ratio: 1500 × 1000 gives 342 × 1000 / 1500 = 228. A zero or missing
// height falls back on the ratio of an earlier size, so 600 × 300 then 400 × 0 gives 342 × 0.5 =
// 171; with no earlier ratio it is 3/4, 342 × 0.75 = 256.5.
TEST(ResizableImageSizeTest, TheBlockIsDrawnAtItsWidthInsideTheColumn) {
  struct Case {
    std::string name;
    std::vector<Size> sizes;  // applied in turn, the last one shown
    double column;
    Display expected;
  };
  const std::vector<Case> cases = {
      {"no size: 280 wide, 3/4 high", {{}}, 390, {280, 210}},
      {"no size on a narrow column: capped at the column less 48", {{}}, 300, {252, 189}},
      {"1500 × 1000 on a phone", {{1500, 1000}}, 390, {342, 228}},
      {"a zero height keeps the ratio known before", {{600, 300}, {400, 0}}, 390, {342, 171}},
      {"a zero height with no ratio before: 3/4", {{400, 0}}, 390, {342, 256.5}},
      {"a missing height keeps the ratio too", {{200, 100}, {300, std::nullopt}}, 390, {300, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, because it remembers the last ratio: shared, the 0.5 of the 600
    // × 300 case would reach the "no ratio before" case and give 171 instead of 256.5.
    SheetContentEditionResizableImageSize size;
    for (const auto& s : c.sizes) size.apply(s);
    EXPECT_EQ(size.displayDimensions(c.column, c.sizes.back()), c.expected);
  }
}

TEST(ResizableImageSizeTest, AVeryTallNarrowPictureLoadsIn4By3) {
  // The ratio is width over height, 342 / 228 = 1.5, with 4/3 as the fallback for an empty
  // picture. 300 × 900 and 500 × 1500 have the same shape but only the first falls back, so the
  // rule looks at the size as well as the shape.
  const std::vector<std::pair<Display, double>> cases = {
      {{300, 900}, 4.0 / 3}, {{342, 228}, 1.5}, {{0, 0}, 4.0 / 3}, {{500, 1500}, 1.0 / 3}};
  for (const auto& [display, ratio] : cases) {
    // The widths 300, 342, 0 and 500 differ, so the width is enough to tell which row failed.
    SCOPED_TRACE(display.width);
    EXPECT_DOUBLE_EQ(SheetContentEditionResizableImageSize::placeholderRatio(display), ratio);
  }
}

// Mounts one image block over a document of three nodes. The paragraphs on either side hold the
// caret and show whether an action touched more than the image.
class ResizableImageTest : public ::testing::Test {
 protected:
  tk::testing::WidgetTester tester;
  // Null until the first build, then set by the home builder each time it runs; tr() needs it, so
  // it can't be called before SetUp has pumped the app.
  tk::BuildContext* home = nullptr;
  // Shared between the widget and the test, which reads the document and the selection straight
  // from it after each action.
  std::shared_ptr<ed::Editor> editor = ed::Editor::create(
      std::make_shared<ed::Document>(std::vector<ed::NodePtr>{
          ed::ParagraphNode::make("before", ed::AttributedText("Avant")),
          ed::ImageNode::make("img", "img/a-img.jpeg", "alt", {300, 200}),
          ed::ParagraphNode::make("after", ed::AttributedText("Après"))}),
      std::make_shared<ed::DocumentComposer>());
  std::shared_ptr<tk::FocusNode> focus = std::make_shared<tk::FocusNode>("editor");

  void SetUp() override {
    tester.setSurfaceSize({390, 844});
    // A caret is placed before the block is shown, so that an empty selection after a tap proves
    // the tap cleared it.
    editor->execute(ed::requests::ChangeSelection{
        ed::DocumentSelection::collapsed(ed::DocumentPosition::text("before", 2))});
    tester.pumpWidget(testing::themedTestApp(
        tk::ThemeMode::light, tk::Navigator({.home = [this](tk::BuildContext& c) {
          home = &c;
          return tk::WidgetPtr(SheetContentEditionResizableImage(
              {.editor = editor, .editorFocusNode = focus, .nodeId = "img", .imageReference = "img/a-img.jpeg",
               .expectedSize = {300, 200}}));
        }})));
  }
  // Goes through the mounted app's localizations, so the finders look for the text as that app
  // displays it.
  std::string tr(const char* key) { return tk::tr(*home, key); }
  // Matches the ClassicButton itself and not the text inside it, which lets a test read its
  // options, such as the colour. The text is captured by value because the finder outlives this
  // call.
  find::Finder button(const std::string& text) {
    return find::byWidgetPredicate(
        [text](const tk::Widget& w) {
          const auto* b = dynamic_cast<const ClassicButton*>(&w);
          return b != nullptr && b->options().text == text;
        },
        text);
  }
  // Settles after the first tap so that the actions are on screen before one is looked for. A
  // failed ASSERT leaves this helper alone; the calling test goes on.
  void chooseAction(const char* key) {
    ASSERT_TRUE(tester.tap(find::byType<SheetContentEditionResizableImage>()));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.tap(find::byText(tr(key))));
    tester.pumpAndSettle();
  }
  // Kept in document order, so a comparison checks both which blocks remain and how they follow
  // each other.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& node : editor->document().nodes()) out.push_back(node->id());
    return out;
  }
};

TEST_F(ResizableImageTest, ATapClearsTheSelectionAndOffersTheThreeActions) {
  ASSERT_TRUE(tester.tap(find::byType<SheetContentEditionResizableImage>()));
  tester.pumpAndSettle();
  EXPECT_FALSE(editor->composer().selection().has_value());
  for (const auto* key : {"sheet_content_edition_image_action_crop", "sheet_content_edition_image_action_resize",
                          "sheet_content_edition_image_action_delete"}) {
    EXPECT_TRUE(tester.any(find::byText(tr(key)))) << key;
  }
  // Crop and resize show their own icons of the app's set (delete its trash picture).
  const tk::IconSet set = AppIcons::set();
  std::vector<std::string> names;
  for (auto* element : tester.findAll(find::byType<tk::Icon>())) {
    names.push_back(static_cast<const tk::Icon&>(element->widget()).name());
    EXPECT_NE(set.asset(names.back()), nullptr) << names.back();
  }
  // The icons come from the whole tree, so this also proves that delete brings no tk::Icon of its
  // own.
  EXPECT_THAT(names, ::testing::ElementsAre("crop", "aspect_ratio"));
}

TEST_F(ResizableImageTest, DeleteAsksFirstAndRemovesOnlyThatBlock) {
  chooseAction("sheet_content_edition_image_action_delete");
  EXPECT_TRUE(tester.any(find::byText(tr("sheet_content_edition_image_delete_confirm"))));
  // The destructive choice is drawn in red.
  EXPECT_EQ(tester.widget<ClassicButton>(button(tr("sheet_content_edition_image_delete_yes"))).options().backgroundColor,
            tk::Color(0xFFEC4726));
  // Refusing comes first, on the same document: the block must survive it before the accepted
  // deletion is tried.
  ASSERT_TRUE(tester.tap(button(tr("sheet_content_edition_image_delete_no"))));
  tester.pumpAndSettle();
  EXPECT_THAT(ids(), ::testing::ElementsAre("before", "img", "after"));

  // The first tap on the block cleared the caret of SetUp. A new one, now in the paragraph after
  // the image, makes the last check cover a selection on that side too.
  editor->execute(ed::requests::ChangeSelection{
      ed::DocumentSelection::collapsed(ed::DocumentPosition::text("after", 1))});
  chooseAction("sheet_content_edition_image_action_delete");
  ASSERT_TRUE(tester.tap(button(tr("sheet_content_edition_image_delete_yes"))));
  tester.pumpAndSettle();
  EXPECT_THAT(ids(), ::testing::ElementsAre("before", "after"));
  EXPECT_FALSE(editor->composer().selection().has_value());
}

TEST_F(ResizableImageTest, ACropWithoutADisplayAddressShowsTheErrorAndKeepsTheBlock) {
  chooseAction("sheet_content_edition_image_action_crop");
  EXPECT_TRUE(tester.any(find::byText(tr("sheet_edition_view_save_error_message"))));
  // The error must also end the waiting state: a spinner left over the block would mean the crop
  // never finished.
  EXPECT_FALSE(tester.any(find::byType<tk::CircularProgressIndicator>()));
  // The cast yields null if the block is gone or has become another kind of node, hence the ASSERT
  // before its fields are read.
  const auto node = std::dynamic_pointer_cast<const ed::ImageNode>(editor->document().nodeById("img"));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->imageUrl(), "img/a-img.jpeg");
  EXPECT_EQ(node->expectedSize(), (Size{300, 200}));
  // The block is usable again: a tap opens the actions.
  tester.pumpAndSettle(std::chrono::milliseconds(100), std::chrono::seconds(30));
  EXPECT_TRUE(tester.tap(find::byType<SheetContentEditionResizableImage>()));
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(find::byText(tr("sheet_content_edition_image_action_crop"))));
}

}  // namespace quorvel::resizable_image_test
