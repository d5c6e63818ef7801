// The system edit menu between the app's tk::SystemContextMenu and the page,
// through the host's services: what the page is sent and what its answers do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host_services.hpp"
#include "host/test/fake_page_link.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/clipboard.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/system_context_menu.hpp"
#include "toolkit/testing/future_results.hpp"

namespace host::host_context_menu_test {
namespace {

using nlohmann::json;

TEST(HostContextMenuTest, ThePageDrawsTheMenuAndItsChoiceRunsTheAppsItem) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  // A unique name for each run, so parallel or earlier runs share no stored state.
  const auto data = std::filesystem::temp_directory_path() / ("quorvel-host-context-menu-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  testing::FakePageLink page;
  // Held by pointer so that the test can end the services before the bridge and the page.
  auto services = std::make_unique<HostServices>(loop, bridge.host(), page, HostServicesOptions{.dataDirectory = data});
  std::vector<std::string> ran;
  int systemHides = 0;
  tk::SystemContextMenu menu(bridge.app(), [&] { ++systemHides; });
  auto items = [&](std::vector<std::string> titles) {
    std::vector<tk::SystemContextMenu::Item> out;
    // The title is both the label and what the item records when it runs. It is captured by copy
    // because the list of titles is gone once this function returns.
    for (auto& title : titles) out.push_back({title, [&ran, title] { ran.push_back(title); }});
    return out;
  };

  menu.show({12, 300, 80, 20}, items({"Couper", "Copier"}));
  // The call crosses the bridge through the loop, so the page has its message only after the loop
  // has run.
  loop.runUntilIdle();
  const json shown = page.lastOf("context_menu");
  ASSERT_TRUE(shown.contains("menu"));
  EXPECT_EQ(shown["menu"]["items"], (json{"Couper", "Copier"}));
  EXPECT_EQ(shown["menu"]["x"], 12.0);
  EXPECT_EQ(shown["menu"]["y"], 300.0);
  // The answer must name the menu it belongs to, so the id is taken from what the page was sent.
  const auto id = shown["menu"]["id"].get<std::int64_t>();

  // The choice is an index counted from 0: 1 is the second item.
  EXPECT_TRUE(page.deliver({{"type", "context_menu"}, {"menu", id}, {"picked", 1}}));
  loop.runUntilIdle();
  EXPECT_EQ(ran, std::vector<std::string>{"Copier"});
  // A null menu tells the page to take down what it shows.
  EXPECT_EQ(page.lastOf("context_menu")["menu"], nullptr);
  EXPECT_EQ(systemHides, 1);  // the item left it: the app hears it closed

  menu.show({12, 300, 80, 20}, items({"Coller"}));
  loop.runUntilIdle();
  const auto second = page.lastOf("context_menu")["menu"]["id"].get<std::int64_t>();
  // Dismissed without a choice: no item runs, so the record stays at one entry, but the app still
  // hears that the menu closed.
  EXPECT_TRUE(page.deliver({{"type", "context_menu"}, {"menu", second}, {"dismissed", true}}));
  loop.runUntilIdle();
  EXPECT_EQ(systemHides, 2);
  EXPECT_EQ(ran.size(), 1u);

  // The rest of the platform channel is still the system host's.
  tk::Clipboard clipboard(bridge.app());
  tk::testing::settle(loop, clipboard.setData("copié"));
  EXPECT_EQ(page.lastOf("clipboard")["text"], "copié");

  // The services must take their handler off the page when they go, and they go before their data
  // directory is deleted.
  services.reset();
  EXPECT_FALSE(page.handles("context_menu"));
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace host::host_context_menu_test
