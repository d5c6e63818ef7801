// The system edit menu over the editor's selection: its items, where it points
// as the selection scrolls, one placement per frame, and what the host's
// answers do.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_ios_selection_menu.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/editor/ios_controls_controller.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {
namespace {

namespace ed = tk::editor;
using Menu = SheetContentEditionIosSelectionMenu;

// Checks the placing rule alone, without a widget tree: from the selection's rectangle and the
// visible area to the rectangle the menu points at, or none when there is nothing to point at.
TEST(SheetContentEditionIosSelectionMenuTargetTest,
     PointsAtTheVisiblePartOfTheSelection) {
  // Left, top, width, height: the area spans 0 to 300 across and 100 to 500 down.
  const tk::Rect area{0, 100, 300, 400};
  struct Case {
    std::string name;
    std::optional<tk::Rect> leader;
    std::optional<tk::Rect> visible;
    std::optional<tk::Rect> anchor;
  };
  // A selection from 480 to 540 is cut at 500, leaving a height of 20. One from 60 to 140 shows
  // from 100 to 140, so the menu points at a line of height 1 at 120. A caret of no height on the
  // top edge still counts as visible, while a rectangle whose left is exactly 300 is already
  // outside.
  const std::vector<Case> cases{
      {"inside", tk::Rect{10, 150, 40, 20}, area, tk::Rect{10, 150, 40, 20}},
      {"cut by the bottom edge", tk::Rect{10, 480, 40, 60}, area,
       tk::Rect{10, 480, 40, 20}},
      {"starting above: a line at the middle of the visible part",
       tk::Rect{10, 60, 40, 80}, area, tk::Rect{10, 120, 40, 1}},
      {"a caret on the top edge", tk::Rect{10, 100, 2, 0}, area,
       tk::Rect{10, 100, 2, 0}},
      {"above the area", tk::Rect{10, 20, 40, 20}, area, std::nullopt},
      {"below the area", tk::Rect{10, 600, 40, 20}, area, std::nullopt},
      {"beside the area", tk::Rect{300, 150, 40, 20}, area, std::nullopt},
      {"no leader yet", std::nullopt, area, std::nullopt},
      {"no sized area", tk::Rect{10, 150, 40, 20}, std::nullopt, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Menu::targetRect(c.leader, c.visible), c.anchor) << c.name;
}

class SheetContentEditionIosSelectionMenuTest : public ::testing::Test {
protected:
  tk::testing::WidgetTester tester;
  // Joins the app's side of the channel to the host's. The host below is built from it, so it must
  // be declared first.
  tk::MessengerBridge bridge;
  tk::RecordingSystemHost host{bridge.host()};
  ed::ToolbarAnchor anchor;
  // Starts without a selection, so a test has to set one before it can expect a menu.
  ed::PausableValueNotifier<std::optional<ed::DocumentSelection>> selection{
      std::nullopt};
  // Plays the part of the editor's toolbar state. Turning it false takes the menu out of the tree,
  // and turning it true builds a new one.
  tk::ValueNotifier<bool> toolbarShown{true};
  tk::GlobalKey<> area;
  std::vector<std::string> log;

  // Makes an operation that logs its name. It awaits nothing, so once its body runs the name is
  // logged and the future completes.
  std::function<tk::Future<void>()> operation(std::string name) {
    return [this, name]() -> tk::Future<void> {
      log.push_back(name);
      co_return;
    };
  }

  // The area sits 100 below the top; the menu shows while the editor shows its
  // toolbar.
  void SetUp() override {
    tester.pumpWidget(tk::Stack(
        {tk::Positioned(
             {.left = 0, .top = 100},
             tk::keyed(area, tk::SizedBox({.width = 300, .height = 400}))),
         tk::ValueListenableBuilder<bool>(
             toolbarShown,
             [this](tk::BuildContext &, const bool &shown) -> tk::WidgetPtr {
               if (!shown)
                 return tk::SizedBox::shrink();
               return Menu({.leaderLink = &anchor,
                            .scrollViewKey = area,
                            .copy = operation("copy"),
                            .cut = operation("cut"),
                            .paste = operation("paste"),
                            .selectionNotifier = &selection,
                            .hideToolbar =
                                [this] {
                                  // Logged before the value changes, so the entry is there before
                                  // the menu is taken away.
                                  log.push_back("hide toolbar");
                                  toolbarShown.setValue(false);
                                },
                            .messenger = bridge.app()});
             })}));
  }
  // The menu goes before the notifiers it listens to.
  void TearDown() override {
    // The tester is declared first and so destroyed last; without this its tree would still hold
    // the menu when the anchor and the notifiers are gone.
    tester.pumpWidget(tk::SizedBox::shrink());
    tester.idle();
  }
  // Draws one frame, then lets the work it queued run, so the host has received the calls before a
  // test reads them. Changes made before it share that frame.
  void settle() {
    tester.pump();
    tester.idle();
  }
  static ed::DocumentSelection caret() {
    return ed::DocumentSelection::collapsed(ed::DocumentPosition::text("a", 2));
  }
  // From offset 2 to offset 9 of the same node; caret() is the collapsed selection at offset 2.
  static ed::DocumentSelection words() {
    return ed::DocumentSelection{ed::DocumentPosition::text("a", 2),
                                 ed::DocumentPosition::text("a", 9)};
  }
  // The arguments of the recorded show calls, oldest first, since the last clearCalls().
  std::vector<tk::EncodableValue> shows() {
    return host.argumentsOf("ContextMenu.show");
  }
  std::size_t hides() { return host.argumentsOf("ContextMenu.hide").size(); }
  // The item titles of the latest show, or an empty list when there was none. A title that is not
  // a string becomes an empty one, so the comparison fails instead of the reading.
  std::vector<std::string> lastTitles() {
    std::vector<std::string> titles;
    const auto all = shows();
    if (all.empty())
      return titles;
    const auto *items = all.back().getIf<tk::EncodableMap>()->find("items");
    for (const auto &item : *items->getIf<tk::EncodableList>())
      titles.push_back(item.asString().value_or(""));
    return titles;
  }
  // The rectangle of the latest show, as x, y, width and height whatever the order in the map. It
  // needs at least one recorded show.
  std::vector<double> lastRect() {
    const auto all = shows();
    const auto *rect = all.back()
                           .getIf<tk::EncodableMap>()
                           ->find("rect")
                           ->getIf<tk::EncodableMap>();
    std::vector<double> out;
    for (const char *key : {"x", "y", "width", "height"})
      out.push_back(*rect->find(key)->getIf<double>());
    return out;
  }
};

TEST_F(SheetContentEditionIosSelectionMenuTest,
       ACaretOffersPasteAndWordsOfferCutCopyPasteAtTheSelection) {
  anchor.setRect(tk::Rect{10, 150, 40, 20});
  selection.setValue(caret());
  settle();
  EXPECT_EQ(lastTitles(),
            (std::vector<std::string>{"sheet_content_edition_menu_paste"}));
  EXPECT_EQ(lastRect(), (std::vector<double>{10, 150, 40, 20}));
  // The anchor has not moved: a change of selection alone must send the menu again with its new
  // items.
  selection.setValue(words());
  settle();
  EXPECT_EQ(lastTitles(),
            (std::vector<std::string>{"sheet_content_edition_menu_cut",
                                      "sheet_content_edition_menu_copy",
                                      "sheet_content_edition_menu_paste"}));
  EXPECT_TRUE(host.isContextMenuShown());
}

TEST_F(SheetContentEditionIosSelectionMenuTest,
       ScrollingFollowsTheSelectionHidesItOutOfSightAndShowsItBack) {
  // The whole way through, the selection stays the same and the anchor alone moves, as it does
  // when the page scrolls.
  selection.setValue(words());
  anchor.setRect(tk::Rect{10, 60, 40, 80}); // starts above the area
  settle();
  EXPECT_EQ(lastRect(), (std::vector<double>{10, 120, 40, 1}));
  // From 20 to 40, entirely above the area's top at 100, so the menu must be hidden, and once.
  anchor.setRect(tk::Rect{10, 20, 40, 20});
  settle();
  EXPECT_FALSE(host.isContextMenuShown());
  EXPECT_EQ(hides(), 1u);
  // Counted before the selection comes back, so the check below sees that its return adds a single
  // show.
  const auto shown = shows().size();
  anchor.setRect(tk::Rect{10, 200, 40, 20});
  settle();
  EXPECT_TRUE(host.isContextMenuShown());
  EXPECT_EQ(shows().size(), shown + 1);
  // No selection any more: hidden too.
  selection.setValue(std::nullopt);
  settle();
  EXPECT_FALSE(host.isContextMenuShown());
}

TEST_F(SheetContentEditionIosSelectionMenuTest,
       TenChangesWithinOneFramePlaceTheMenuOnce) {
  // Whatever the first frame sends is let through and then cleared, so only the calls caused by
  // the loop are counted.
  settle();
  host.clearCalls();
  // Two notifiers changing ten times give twenty changes, all before the next frame. One show must
  // come out of them, with the last values: 150 + 9 = 159.
  for (int i = 0; i < 10; ++i) {
    anchor.setRect(tk::Rect{10, 150.0 + i, 40, 20});
    selection.setValue(
        ed::DocumentSelection::collapsed(ed::DocumentPosition::text("a", i)));
  }
  settle();
  EXPECT_EQ(shows().size(), 1u);
  EXPECT_EQ(lastRect(), (std::vector<double>{10, 159, 40, 20}));
}

TEST_F(SheetContentEditionIosSelectionMenuTest,
       AnItemRunsItsOperationThenTheMenuAndTheToolbarGo) {
  // The indexes follow the order of the items shown for selected words: cut, copy, paste.
  for (const auto &[index, name] : std::vector<std::pair<int, std::string>>{
           {0, "cut"}, {1, "copy"}, {2, "paste"}}) {
    log.clear();
    // The previous round ended with the toolbar hidden, so it has to be turned on again for a menu
    // to be built.
    toolbarShown.setValue(true);
    anchor.setRect(tk::Rect{10, 150, 40, 20});
    selection.setValue(words());
    settle();
    ASSERT_TRUE(host.isContextMenuShown()) << name;
    tester.idle();
    auto picked = host.performContextMenuItem(index);
    settle();
    // Order matters: the operation runs first, and the toolbar is hidden after it.
    EXPECT_EQ(log, (std::vector<std::string>{name, "hide toolbar"}));
    EXPECT_FALSE(host.isContextMenuShown()) << name;
    selection.setValue(std::nullopt); // the next round shows anew
    settle();
  }
}

TEST_F(SheetContentEditionIosSelectionMenuTest,
       WhenTheSystemHidesItsMenuTheToolbarHidesToo) {
  anchor.setRect(tk::Rect{10, 150, 40, 20});
  selection.setValue(caret());
  settle();
  // Here the closing starts on the system's side and no item is chosen, so the log must hold the
  // toolbar's hiding and no operation.
  auto dismissed = host.dismissContextMenu();
  settle();
  EXPECT_EQ(log, (std::vector<std::string>{"hide toolbar"}));
  // The menu was already gone: disposal sends no further hide.
  EXPECT_EQ(hides(), 0u);
}

} // namespace
} // namespace quorvel
