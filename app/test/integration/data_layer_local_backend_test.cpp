// The data layer's managers against the local backend: accounts, sheets and
// folders, isolation between users, realtime status and token refresh.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/shared/managers/realtime/sheet_realtime_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheet_folders_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "platform/http/beast_web_socket_connector.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel {
namespace {

// Passes requests on and counts the token refreshes among them.
class RefreshCountingHttp final : public platform::HttpClient {
 public:
  explicit RefreshCountingHttp(std::shared_ptr<platform::HttpClient> inner) : _inner(std::move(inner)) {}
  int refreshes = 0;
  tk::Future<platform::HttpResponse> send(platform::HttpRequest request) override {
    // Looks for the grant type in the request's address and counts on sending, so a refresh that
    // fails or is still waiting for its answer counts too.
    if (request.url.find("grant_type=refresh_token") != std::string::npos) ++refreshes;
    return _inner->send(std::move(request));
  }
  // Streamed requests are forwarded without being counted.
  tk::Future<platform::HttpStreamedResponse> sendStreamed(platform::HttpRequest request) override {
    return _inner->sendStreamed(std::move(request));
  }

 private:
  std::shared_ptr<platform::HttpClient> _inner;
};

struct NoFolderSheet final : FolderBottomsheetLauncher {
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

class DataLayerLocalBackendTest : public testing::LocalBackendFixture<> {
 protected:
  // One device: its own preferences, backend client and managers.
  struct Device {
    // Must stay declared before cache, whose initializer takes it.
    std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<OfflineLaunchCache> cache = std::make_shared<OfflineLaunchCache>(prefs);
    std::shared_ptr<ReviewSheetsManager> sheets;
    std::shared_ptr<ReviewSheetFoldersManager> folders;
  };

  // Runs after the base class is built but before the constructor body, so it wraps the fixture's
  // original http. The body then puts the wrapper in its place; swapping the two steps would leave
  // the wrapper around the wrong client.
  std::shared_ptr<RefreshCountingHttp> counting = std::make_shared<RefreshCountingHttp>(http);

  DataLayerLocalBackendTest() { http = counting; }

  // Sockets are fake unless a test passes its own connector; the realtime test needs a real one.
  Device device(std::shared_ptr<platform::WebSocketConnector> sockets =
                    std::make_shared<platform::testing::FakeWebSocketConnector>()) {
    Device d;
    d.client = makeClient(d.prefs, std::move(sockets));
    attachManagers(d);
    return d;
  }

  // New managers over the device's client and storage, as at a relaunch.
  static void attachManagers(Device& d) {
    auto repository = std::make_shared<ReviewSheetsRepositoryImpl>(std::make_shared<ReviewSheetsDataSourceImpl>(d.client));
    d.sheets = ReviewSheetsManager::create({.client = d.client,
                                            .updateReviewSheet = std::make_shared<UpdateReviewSheet>(repository),
                                            .launchSheetsReminders = std::make_shared<testing::RecordingReminders>(),
                                            .appManager = std::make_shared<testing::FixedTargetLanguage>(),
                                            .cache = d.cache,
                                            .preferences = d.prefs,
                                            .navigator = std::make_shared<testing::RecordingNavigator>(),
                                            .banners = std::make_shared<testing::RecordingBanners>()});
    d.folders = ReviewSheetFoldersManager::create(
        {.client = d.client, .offlineCache = d.cache, .folderBottomsheet = std::make_shared<NoFolderSheet>()});
  }

  // Each call makes a new device with its own storage and its own anonymous sign-in, so two calls
  // give two separate users.
  Device signedInDevice() {
    auto d = device();
    await(d.client->auth().signInAnonymously());
    return d;
  }

  // A folder holding one sheet, made through the managers.
  std::pair<ReviewSheetFolder, ReviewSheet> folderWithSheet(Device& d, const std::string& name) {
    // The sheet takes the folder's name plus a suffix: "Maths" gives a sheet called "Maths sheet".
    // The pair holds copies from the moment of creation, so later changes made through the
    // managers do not reach them.
    auto folder = await(d.folders->createFolder(name, "evian", "book"));
    EXPECT_TRUE(folder);
    auto sheet = await(d.sheets->createSheet(folder->id(), name + " sheet", SheetSize::medium));
    EXPECT_TRUE(sheet);
    return {*folder, *sheet};
  }

  static std::vector<std::string> names(const std::vector<ReviewSheet>& sheets) {
    std::vector<std::string> out;
    for (const auto& s : sheets) out.push_back(s.name());
    return out;
  }
  static std::vector<std::string> names(const std::vector<ReviewSheetFolder>& folders) {
    std::vector<std::string> out;
    for (const auto& f : folders) out.push_back(f.name());
    return out;
  }

  // Drains queued callbacks before gtest destroys the fixture they may refer to.
  void TearDown() override { loop.runUntilIdle(); }
};

TEST_F(DataLayerLocalBackendTest, SignUpThenProfileCreationIsReadBackByANewManager) {
  auto d = device();
  await(d.client->auth().signUp("ines@quorvel.test", "a long enough password"));
  ASSERT_TRUE(d.client->auth().currentUser());
  const std::string userId = d.client->auth().currentUser()->id;
  // Every call gives a separate manager over the same client, preferences and cache, so the second
  // one shares no memory with the first. Session recovery is an already completed future that does
  // nothing, as the account stays signed in throughout.
  const auto makeUsers = [&] {
    return UserManager::create({.userRepository = std::make_shared<UserRepository>(d.client),
                                .authService = nullptr,
                                .client = d.client,
                                .preferences = d.prefs,
                                .offlineCache = d.cache,
                                .recoverSession = [] { return tk::Future<void>::value(); }});
  };
  auto users = makeUsers();
  auto created = await(users->createUserProfile({.firstName = "Inès", .lang = "fr", .learningTimeGoal = 20}));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->uuid(), userId);

  auto relaunched = makeUsers();
  auto loaded = await(relaunched->initUserProfile(nullptr));
  // Lets any work that initUserProfile started without awaiting finish before the results are
  // compared.
  loop.runUntilIdle();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->id(), created->id());
  EXPECT_EQ(loaded->firstName(), "Inès");
  EXPECT_EQ(loaded->learningTimeGoal(), 20);
}

TEST_F(DataLayerLocalBackendTest, SheetsAndFoldersCreateReadUpdateDeleteThroughTheManagers) {
  auto d = signedInDevice();
  auto [folder, sheet] = folderWithSheet(d, "Maths");
  ASSERT_TRUE(await(d.folders->updateFolder(folder.id(), "Algebra", "bahamas", "hourglass")));
  // The list names the field to write and copyWith supplies its new value, so "Maths sheet"
  // becomes "Fractions" while the rest of the sheet is carried over.
  ASSERT_TRUE(await(d.sheets->updateSheet({"name"}, sheet.copyWith(sheet.category(), {.name = "Fractions"}))));

  // Another launch of the same account reads what the backend kept.
  attachManagers(d);
  await(d.sheets->fetchSheets());
  await(d.folders->fetchFolders());
  EXPECT_EQ(names(d.sheets->sheets()), std::vector<std::string>{"Fractions"});
  EXPECT_EQ(names(d.folders->folders()), std::vector<std::string>{"Algebra"});
  // Looked up by folder id: renaming the folder and the sheet must not break the link between
  // them.
  EXPECT_EQ(d.sheets->folderSheets(folder.id()).size(), 1u);

  // The sheet goes before its folder, so each deletion is checked by its own result and neither
  // has to rely on the other's effects.
  ASSERT_TRUE(await(d.sheets->deleteSheet(sheet.id())));
  ASSERT_TRUE(await(d.folders->deleteFolder(folder.id())));
  // Fetched again so that the empty lists are the backend's answer and not just entries dropped
  // from memory.
  await(d.sheets->fetchSheets());
  await(d.folders->fetchFolders());
  EXPECT_TRUE(d.sheets->sheets().empty());
  EXPECT_TRUE(d.folders->folders().empty());
}

TEST_F(DataLayerLocalBackendTest, ASecondUserSeesNoneOfTheFirstUsersSheetsOrFolders) {
  auto alice = signedInDevice();
  auto [folder, sheet] = folderWithSheet(alice, "Alice");
  auto bob = signedInDevice();
  // Bob gets data of his own, so a fetch that returned nothing at all could not pass for
  // isolation.
  folderWithSheet(bob, "Bob");

  await(bob.sheets->fetchSheets());
  await(bob.folders->fetchFolders());
  EXPECT_EQ(names(bob.sheets->sheets()), std::vector<std::string>{"Bob sheet"});
  EXPECT_EQ(names(bob.folders->folders()), std::vector<std::string>{"Bob"});
  // Asks for Alice's sheet by its exact id, which the list fetch above does not cover.
  EXPECT_FALSE(await(bob.sheets->getSheetByIdAndReplace(sheet.id())));

  // Bob's writes aimed at Alice's rows change nothing of hers.
  await(bob.folders->deleteFolder(folder.id()));
  await(bob.sheets->deleteSheet(sheet.id()));
  await(alice.sheets->fetchSheets());
  await(alice.folders->fetchFolders());
  EXPECT_EQ(names(alice.sheets->sheets()), std::vector<std::string>{"Alice sheet"});
  EXPECT_EQ(names(alice.folders->folders()), std::vector<std::string>{"Alice"});
}

// Off until following a sheet's row stops keeping the backend client and the
// sheets manager alive: LeakSanitizer finds both (and the socket thread) after it.
TEST_F(DataLayerLocalBackendTest, ARealtimeStatusChangeReachesTheSheetsManager) {
  auto d = device(std::make_shared<platform::BeastWebSocketConnector>());
  await(d.client->auth().signInAnonymously());
  auto [folder, sheet] = folderWithSheet(d, "Live");
  await(d.sheets->fetchSheets());
  ASSERT_EQ(d.sheets->sheets().size(), 1u);
  // Reads the manager's current list on each call, so it can be polled. It needs at least one
  // sheet, as at(0) throws on an empty list; the assertion above ensures that.
  const auto contentNow = [&] { return d.sheets->sheets().at(0).status().content(); };
  // If the status were already done, the wait further down would succeed without any realtime
  // message.
  ASSERT_NE(contentNow(), CreationStatus::done);

  auto realtime = SheetRealtimeManager::create(d.sheets, d.client);
  realtime->listenSheetStatus(sheet.id(), {ReviewSheetStatusPart::content});
  // The connection has to be up, and the queued subscription work run, before the row is written,
  // or the change could happen before anyone listens.
  ASSERT_TRUE(loop.runUntil([&] { return d.client->realtime().isConnected(); }));
  loop.runUntilIdle();

  // The generation side writes the row; the app only listens.
  nlohmann::json status = {{"content", code(CreationStatus::done)},
                           {"metadata", code(CreationStatus::inProgress)},
                           {"training", code(CreationStatus::notStarted)},
                           {"memo_cards", code(CreationStatus::notStarted)}};
  await(d.client->from("review_sheets").update({{"status", status}}).eq("id", sheet.id()).execute());
  // Nothing is fetched again after the write, so the new status has to arrive through the
  // listener. The loop runs until it does or the wait gives up.
  EXPECT_TRUE(loop.runUntil([&] { return contentNow() == CreationStatus::done; }));
  realtime->stopListeningSheetStatus(sheet.id());
  // The socket closes before the loop goes: its last callbacks land on it.
  d.client->realtime().removeAllChannels();
  EXPECT_TRUE(loop.runUntil([&] { return !d.client->realtime().isConnected(); }));
  loop.runUntilIdle();
}

TEST_F(DataLayerLocalBackendTest, AnExpiredTokenIsRefreshedOnceForTwoConcurrentCalls) {
  auto d = signedInDevice();
  folderWithSheet(d, "Kept");
  // A copy of the token, to be compared after the session has been renewed.
  const auto before = d.client->auth().currentSession()->accessToken;
  // Drops whatever was counted during setup, so the total covers only the two calls below.
  counting->refreshes = 0;

  advance(std::chrono::hours(2));
  // Both calls start before either is awaited, so they overlap on the expired token. Awaiting the
  // first before starting the second would let the second find a fresh token, and the test would
  // no longer cover sharing one refresh.
  auto sheets = d.sheets->fetchSheets();
  auto folders = d.folders->fetchFolders();
  await(sheets);
  await(folders);

  // Two refreshes would mean each call renewed the token for itself; zero would mean the clock had
  // not passed its expiry.
  EXPECT_EQ(counting->refreshes, 1);
  EXPECT_NE(d.client->auth().currentSession()->accessToken, before);
  // Both lists must also be filled, so the call that waited on the other's refresh went through as
  // well.
  EXPECT_EQ(names(d.sheets->sheets()), std::vector<std::string>{"Kept sheet"});
  EXPECT_EQ(names(d.folders->folders()), std::vector<std::string>{"Kept"});
}

}  // namespace
}  // namespace quorvel
