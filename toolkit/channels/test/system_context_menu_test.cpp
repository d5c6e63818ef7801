/*
 * Checks how a context menu and the system host talk over the messenger bridge. The fixture puts a
 * recording host at one end of the bridge, and the tests build a menu at the other. Dismissals by
 * the host are counted in systemHides and chosen titles gathered in picked, through callbacks
 * given to the menu. The expectations on delivered messages come after runUntilIdle, which lets
 * the loop deliver what is pending.
 */
#include <gtest/gtest.h>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/channels/system_context_menu.hpp"

namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;

struct SystemContextMenuTest : ::testing::Test {
  tk::FakeClock clock;
  // Members are built in the order declared, so clock must stay above loop and bridge above host.
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::RecordingSystemHost host{bridge.host()};
  int systemHides = 0;
  std::vector<std::string> picked;

  std::vector<tk::SystemContextMenu::Item>
  items(std::vector<std::string> titles) {
    std::vector<tk::SystemContextMenu::Item> out;
    // The callback copies the title, since the titles parameter is gone by the time an item is
    // picked.
    for (auto &title : titles)
      out.push_back({title, [this, title] { picked.push_back(title); }});
    return out;
  }
  std::vector<std::string> methods() {
    std::vector<std::string> out;
    for (const auto &c : host.calls())
      out.push_back(c.call.method);
    return out;
  }
};

TEST_F(SystemContextMenuTest,
       ShowSendsTheRectangleAndTitlesAndHideOnlyWhenShown) {
  tk::SystemContextMenu menu(bridge.app(), [this] { ++systemHides; });
  menu.hide();
  loop.runUntilIdle();
  EXPECT_TRUE(host.calls().empty());
  menu.show({10, 20, 30, 4}, items({"Cut", "Copy"}));
  loop.runUntilIdle();
  const auto shown = host.argumentsOf("ContextMenu.show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], EncodableValue(EncodableMap{
                          {"rect", EncodableMap{{"x", 10.0},
                                                {"y", 20.0},
                                                {"width", 30.0},
                                                {"height", 4.0}}},
                          {"items", EncodableList{EncodableValue("Cut"),
                                                  EncodableValue("Copy")}}}));
  EXPECT_TRUE(menu.isShown() && host.isContextMenuShown());
  menu.hide();
  // The second hide finds the menu already hidden, so the recorded calls hold a single
  // ContextMenu.hide.
  menu.hide();
  loop.runUntilIdle();
  EXPECT_EQ(methods(),
            (std::vector<std::string>{"ContextMenu.show", "ContextMenu.hide"}));
  // Hiding from the app's side must not run the callback; that is kept for dismissals by the host.
  EXPECT_EQ(systemHides, 0);
}

TEST_F(SystemContextMenuTest, TheHostsAnswersReachTheAppOnlyWhileTheMenuShows) {
  auto menu = std::make_unique<tk::SystemContextMenu>(
      bridge.app(), [this] { ++systemHides; });
  // Nothing shown: a stray notice changes nothing.
  host.dismissContextMenu().ignore();
  host.performContextMenuItem(0).ignore();
  loop.runUntilIdle();
  EXPECT_EQ(systemHides, 0);
  EXPECT_TRUE(picked.empty());

  menu->show({0, 0, 1, 1}, items({"Paste"}));
  // With one item, -1 and 1 lie just outside the valid range. The valid 0 comes last, which also
  // shows that the bad indexes did not end the menu.
  for (int index : {-1, 1, 0})
    host.performContextMenuItem(index).ignore();
  loop.runUntilIdle();
  EXPECT_EQ(picked, (std::vector<std::string>{"Paste"}));

  host.dismissContextMenu().ignore();
  loop.runUntilIdle();
  EXPECT_EQ(systemHides, 1);
  EXPECT_FALSE(menu->isShown());

  // Dropping a shown menu hides it; afterwards notices find no listener.
  menu->show({0, 0, 1, 1}, items({"Paste"}));
  menu.reset();
  loop.runUntilIdle();
  EXPECT_FALSE(host.isContextMenuShown());
  host.dismissContextMenu().ignore();
  loop.runUntilIdle();
  EXPECT_EQ(systemHides, 1);
}

} // namespace
