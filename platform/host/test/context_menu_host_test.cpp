// The host end of the system edit menu between the app's tk::SystemContextMenu
// and a recording presenter (the page), over an in-process bridge, with the
// system host still serving the rest of the platform channel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/context_menu_host.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/channels/system_channels.hpp"
#include "toolkit/channels/system_context_menu.hpp"

namespace platform::host::context_menu_host_test {
namespace {

using Menu = ContextMenuHost::Menu;

// Both ends live in one process: the app's menu talks through bridge.app(), the host answers on
// bridge.host(), and nothing crosses between them until a test runs loop.runUntilIdle(). Members
// are built in declaration order, so the host must stay below the bridge and the list its
// presenter fills, and above the system host that is built from it.
struct ContextMenuHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::vector<std::optional<Menu>> presented;  // nullopt: hidden
  ContextMenuHost host{bridge.host(), {.show = [this](const Menu& menu) { presented.emplace_back(menu); },
                                       .hide = [this] { presented.emplace_back(std::nullopt); }}};
  // Listens on the messenger the menu host offers, not on the bridge, so what it records is what
  // the menu host passes on.
  tk::RecordingSystemHost system{host.systemMessenger()};
  int systemHides = 0;
  std::vector<std::string> ran;
  // Counts the closings the app is told of; a hide() the app asks for itself leaves the count
  // alone.
  tk::SystemContextMenu menu{bridge.app(), [this] { ++systemHides; }};

  // Every handler notes its title before it runs the optional follow-up, so a choice is recorded
  // even when the follow-up hides or replaces the menu.
  std::vector<tk::SystemContextMenu::Item> items(const std::vector<std::string>& titles,
                                                 std::function<void()> after = {}) {
    std::vector<tk::SystemContextMenu::Item> out;
    for (const auto& title : titles) {
      // The title and the follow-up are captured by value because the handlers run long after this
      // call's arguments are gone.
      out.push_back({title, [this, title, after] {
                       ran.push_back(title);
                       if (after) after();
                     }});
    }
    return out;
  }
  // Gives -1 when no menu shows, so two ids can be compared without unwrapping the optional.
  std::int64_t shownId() { return host.shown() ? host.shown()->id : -1; }
};

TEST_F(ContextMenuHostTest, ShowMovesAndHideReachThePresenterAndTheSystemHostStillAnswers) {
  menu.show({10, 20, 30, 4}, items({"Couper", "Copier", "Coller"}));
  loop.runUntilIdle();
  ASSERT_EQ(presented.size(), 1u);
  ASSERT_TRUE(presented[0]);
  // The expected id is copied from the menu itself: ids are the host's own choice, and the
  // comparison is about the place and the titles.
  EXPECT_EQ(*presented[0], (Menu{.id = presented[0]->id, .x = 10, .y = 20, .width = 30, .height = 4,
                                 .items = {"Couper", "Copier", "Coller"}}));
  EXPECT_TRUE(system.isContextMenuShown());

  const auto first = shownId();
  menu.show({10, 80, 30, 4}, items({"Couper", "Copier", "Coller"}));
  loop.runUntilIdle();
  EXPECT_EQ(shownId(), first);  // moved: the same menu
  EXPECT_EQ(host.shown()->y, 80);
  menu.show({10, 80, 0, 4}, items({"Coller"}));
  loop.runUntilIdle();
  EXPECT_NE(shownId(), first);  // other items: another menu

  menu.hide();
  loop.runUntilIdle();
  EXPECT_FALSE(host.shown());
  // One entry for every change so far: the first show, the move, the menu with other items, and
  // the hide.
  ASSERT_EQ(presented.size(), 4u);
  EXPECT_FALSE(presented.back());
  EXPECT_FALSE(system.isContextMenuShown());
  EXPECT_EQ(systemHides, 0);
}

TEST_F(ContextMenuHostTest, AChoiceRunsTheItemAndClosesTheMenu) {
  struct Case {
    const char* name;
    std::function<void()> after;  // what the item does to the menu
    int systemHides;              // the app hears of the closing
  };
  // The app hears of the closing when the item leaves the menu alone. An item that hides it
  // already knows, and one that shows it again has a newer menu that must not be reported closed.
  const std::vector<Case> cases{
      {"the item hides the menu", [this] { menu.hide(); }, 0},
      {"the item leaves it", {}, 1},
      {"the item shows it again", [this] { menu.show({0, 0, 5, 5}, items({"Coller"})); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    systemHides = 0;
    ran.clear();
    menu.show({1, 2, 3, 4}, items({"Couper", "Copier"}, c.after));
    loop.runUntilIdle();
    // Drops the record of the show, so that front() below is the first thing the pick caused.
    presented.clear();
    // Indexes count from zero: 1 is "Copier".
    host.pick(shownId(), 1).ignore();
    loop.runUntilIdle();
    EXPECT_EQ(ran, std::vector<std::string>{"Copier"});
    ASSERT_FALSE(presented.empty());
    EXPECT_FALSE(presented.front());  // closed at once, as a system menu does
    EXPECT_EQ(systemHides, c.systemHides);
    // Closes what the item may have shown again; the count was checked before this, so the hide
    // cannot disturb it.
    menu.hide();
    loop.runUntilIdle();
  }
}

TEST_F(ContextMenuHostTest, StaleOrWrongAnswersAreDropped) {
  menu.show({1, 2, 3, 4}, items({"Couper", "Copier"}));
  loop.runUntilIdle();
  const auto old = shownId();
  menu.show({1, 2, 3, 4}, items({"Coller"}));
  loop.runUntilIdle();
  host.pick(old, 0).ignore();        // a menu since replaced
  // The menu now showing has the single item "Coller", so 0 is its one valid index.
  host.pick(shownId(), 1).ignore();  // past the last item
  host.pick(shownId(), -1).ignore();
  host.dismiss(old).ignore();
  loop.runUntilIdle();
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(systemHides, 0);
  EXPECT_TRUE(host.shown());

  // The same call that was dropped with the old id takes effect with the current one, and the app
  // is told once.
  host.dismiss(shownId()).ignore();
  loop.runUntilIdle();
  EXPECT_EQ(systemHides, 1);
  EXPECT_FALSE(host.shown());
  EXPECT_FALSE(menu.isShown());
  host.pick(old, 0).ignore();  // nothing shows any more
  loop.runUntilIdle();
  EXPECT_TRUE(ran.empty());
}

TEST_F(ContextMenuHostTest, AMalformedShowDrawsNothing) {
  // A bare channel, since the typed client has no way to send arguments of the wrong shape.
  const tk::MethodChannel channel(std::string(tk::SystemChannels::platform), bridge.app());
  const tk::EncodableMap rect{{"x", 1.0}, {"y", 2.0}, {"width", 3.0}, {"height", 4.0}};
  // In order: no arguments, no items, no rect, a text as a coordinate, a negative width, and an
  // item that is not a text.
  const std::vector<tk::EncodableValue> bad{
      tk::EncodableValue(),
      tk::EncodableMap{{"rect", rect}},
      tk::EncodableMap{{"items", tk::EncodableList{tk::EncodableValue("Copier")}}},
      tk::EncodableMap{{"rect", tk::EncodableMap{{"x", 1.0}, {"y", "2"}, {"width", 3.0}, {"height", 4.0}}},
                       {"items", tk::EncodableList{}}},
      tk::EncodableMap{{"rect", tk::EncodableMap{{"x", 1.0}, {"y", 2.0}, {"width", -3.0}, {"height", 4.0}}},
                       {"items", tk::EncodableList{}}},
      tk::EncodableMap{{"rect", rect}, {"items", tk::EncodableList{tk::EncodableValue(3)}}},
  };
  for (const auto& arguments : bad) channel.invokeMethod("ContextMenu.show", arguments).ignore();
  loop.runUntilIdle();
  EXPECT_TRUE(presented.empty());
  // Refusing to draw does not stop the call: all six still reach the system host.
  EXPECT_EQ(system.argumentsOf("ContextMenu.show").size(), bad.size());
  // Whole integers are as good as doubles.
  const tk::EncodableMap whole{{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}};
  // An empty list of items is accepted here, so the malformed calls above that carry one are
  // refused for their rect alone.
  channel.invokeMethod("ContextMenu.show", tk::EncodableMap{{"rect", whole}, {"items", tk::EncodableList{}}}).ignore();
  loop.runUntilIdle();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented[0]->width, 3);
}

}  // namespace
}  // namespace platform::host::context_menu_host_test
