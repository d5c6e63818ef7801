/*
 * Checks that the snapshot text the app sends over the channel lands in the app group's store
 * exactly as the widget extension reads it back. The app's client calls the host over the bridge,
 * the host writes to the store, and the tests look at the same data through defaults. Refused
 * arguments must leave the stored text alone, and a store that cannot be opened or written must
 * answer an error code.
 */
#include "platform/host/home_widget_host.hpp"

#include <fstream>

#include "extension/study_snapshot.hpp"
#include "platform/host/test/widgets_host_fixture.hpp"
#include "platform/plugins/channel_home_widget.hpp"

namespace platform::host {
namespace {

// Key order and spacing matter: the test compares this text with what the decoded snapshot encodes
// again, character for character.
constexpr auto kSnapshotText =
    R"({"lang":"en","firstName":"Ana","streak":4,"lastActiveDay":"2025-03-28","weekStart":"2025-03-24",)"
    R"("activeDays":[true,false,true,false,false,false,false],"minutes":[30,0,45,0,0,0,0],"sheetCount":2})";

struct HomeWidgetHostTest : testing::WidgetsHostFixture {
  HomeWidgetHost host{bridge.host(), store};
  plugins::ChannelHomeWidget client{bridge.app()};
};

TEST_F(HomeWidgetHostTest, KeepsTheTextTheExtensionReadsAndClearsOnlyIt) {
  // A key of another feature in the same store, which clear() must not touch.
  ASSERT_TRUE(defaults.setString("1B4E28BA-2FA1-11D2-883F-0016D3CCA427_kind", "focus"));
  settle(client.update(kSnapshotText)).get();
  // Compared as a JSON value, so a snapshot stored as a nested object instead of a string would
  // fail.
  EXPECT_EQ(defaults.object(HomeWidgetHost::kSnapshotKey), nlohmann::json(kSnapshotText)) << "stored as a text";
  const auto snapshot = widgets::loadSnapshot(&defaults);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->encode(), kSnapshotText);

  settle(client.update("{}")).get();
  EXPECT_EQ(defaults.string(HomeWidgetHost::kSnapshotKey), "{}") << "replaced";
  settle(client.clear()).get();
  // Clearing again with nothing stored succeeds too.
  settle(client.clear()).get();
  EXPECT_FALSE(defaults.object(HomeWidgetHost::kSnapshotKey));
  EXPECT_EQ(defaults.string("1B4E28BA-2FA1-11D2-883F-0016D3CCA427_kind"), "focus") << "other keys stay";
}

TEST_F(HomeWidgetHostTest, RefusesWhatIsNoTextAndUnknownMethods) {
  settle(client.update(kSnapshotText)).get();
  const tk::MethodChannel raw{HomeWidgetHost::kChannelName, bridge.app()};
  // Nothing at all, a number, and a map that merely contains the text: the argument itself has to
  // be the string.
  for (const tk::EncodableValue& argument : {tk::EncodableValue{}, tk::EncodableValue{12},
                                             tk::EncodableValue{tk::EncodableMap{{"snapshot", kSnapshotText}}}}) {
    EXPECT_EQ(errorCode(raw.invokeMethod("update", argument)), "WRONG_ARGS") << argument.debugString();
  }
  EXPECT_EQ(defaults.string(HomeWidgetHost::kSnapshotKey), kSnapshotText);
  auto unknown = settle(raw.invokeMethod("reloadAllTimelines"));
  // An unknown method is reported as missing, not as a PlatformException with a code.
  EXPECT_THROW(unknown.get(), tk::MissingPluginException);
}

TEST_F(HomeWidgetHostTest, AStoreThatCannotBeOpenedOrWrittenAnswersAnError) {
  // Built on the same bridge, this host takes over the channel from the fixture's, so the client's
  // next call is answered by it.
  HomeWidgetHost unnamed{bridge.host(), std::make_shared<AppGroupStore>(directory, "group/with/slashes")};
  EXPECT_EQ(errorCode(client.update(kSnapshotText)), "STORE_UNAVAILABLE");

  // A file where the store's directory should be.
  const auto blocked = directory / "blocked";
  std::filesystem::create_directories(directory);
  // A plain file blocks the path for any user, which taking away write permission would not do for
  // root.
  std::ofstream(blocked) << "x";
  HomeWidgetHost unwritable{bridge.host(), std::make_shared<AppGroupStore>(blocked, testing::kWidgetsAppGroup)};
  EXPECT_EQ(errorCode(client.update(kSnapshotText)), "STORE_FAILED");
  EXPECT_EQ(errorCode(client.clear()), "STORE_FAILED");
}

}  // namespace
}  // namespace platform::host
