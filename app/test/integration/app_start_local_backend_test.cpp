// The whole start, from the program entry to the first screen after the start
// view, against the local backend in process: a fresh install ends on
// onboarding, a device that kept the demo user's session on the sheets tab.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/test/support/local_backend_client.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/navigation/main_screen.hpp"
#include "app/lib/start_view.hpp"
#include "app/test/support/app_entry_fixture.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/base/json_file_preferences_store.hpp"

namespace quorvel::app_start_test {

constexpr const char* kDemoEmail = "demo@quorvel.local";
constexpr const char* kDemoPassword = "quorvel-demo-2025";

class FreshInstall : public testing::AppEntryFixture {};

TEST_F(FreshInstall, EndsOnOnboarding) {
  launchToFirstScreen();

  EXPECT_EQ(router()->location(), "/onboarding");
  auto& app = tester.element(tk::find::byType<tk::App>()).read<AppManager>();
  EXPECT_TRUE(app.initialized());
  EXPECT_FALSE(app.onboarding());
  EXPECT_FALSE(tester.element(tk::find::byType<tk::App>()).read<UserManager>().userProfile());
  EXPECT_FALSE(tester.any(tk::find::byType<StartView>()));
}

class DemoUserDevice : public testing::AppEntryFixture {
 protected:
  DemoUserDevice() : AppEntryFixture(/*seeded=*/true) {}

  // The device signed in to the demo account in an earlier run: its session
  // is in the app's preferences file.
  void signInEarlier() {
    auto prefs = std::make_shared<tk::JsonFilePreferencesStore>(dataDirectory / "preferences.json");
    auto client = quorvel::testing::localBackendClient(server, prefs);
    auto signedIn = client->auth().signInWithPassword(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(tester.loop().runUntil([&] { return signedIn.isDone(); }));
    signedIn.get();
    tester.loop().runUntil([] { return false; });
  }
};

TEST_F(DemoUserDevice, AStoredSessionEndsOnTheSheetsTabWithTheUsersSheets) {
  signInEarlier();
  launchToFirstScreen();

  EXPECT_EQ(router()->location(), "/sheets");
  auto& root = tester.element(tk::find::byType<tk::App>());
  EXPECT_TRUE(root.read<AppManager>().initialized());
  EXPECT_TRUE(root.read<AppManager>().onboarding());
  ASSERT_TRUE(root.read<UserManager>().userProfile());
  EXPECT_EQ(root.read<UserManager>().userProfile()->firstName(), "Camille");
  EXPECT_EQ(root.read<ReviewSheetsManager>().sheets().size(), 3U);
  EXPECT_TRUE(tester.any(tk::find::byType<MainScreen>()));

  // A shared sheet's link while the app runs: the sheets tab gets its id.
  appLinks->open("https://quorvel.app/share/42");
  settle();
  EXPECT_EQ(router()->location(), "/sheets");
  EXPECT_EQ(tester.element(tk::find::byType<tk::App>()).read<AppManager>().sheetReceivedToFetchId(), 42);
}

class LinkedDemoUserDevice : public DemoUserDevice {
 protected:
  LinkedDemoUserDevice() {
    appLinks.reset();  // its handlers go before the next one's come
    appLinks = std::make_unique<platform::host::AppLinksHost>(host, "quorvel:///share/7");
  }
};

TEST_F(LinkedDemoUserDevice, TheLaunchLinkIsTheFirstLocation) {
  signInEarlier();
  launchToFirstScreen();

  EXPECT_EQ(router()->location(), "/sheets");
  EXPECT_EQ(tester.element(tk::find::byType<tk::App>()).read<AppManager>().sheetReceivedToFetchId(), 7);
}

}  // namespace quorvel::app_start_test
