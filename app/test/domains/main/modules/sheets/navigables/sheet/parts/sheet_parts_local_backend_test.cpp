// The feedback send, a user image upload and a folder move against the local
// backend started on a free port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/lib/domains/main/modules/sheets/data/review_sheets_data_source_impl.hpp"
#include "app/lib/domains/main/modules/sheets/data/review_sheets_repository_impl.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_feedback/sheet_feedback_details_view.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/parts/sheet_parts_fixture.hpp"
#include "app/test/support/local_backend_client.hpp"
#include "app/test/support/local_sheets_manager.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace quorvel::sheet_parts_local_backend_test {
namespace {

namespace find = tk::find;
using testing::ShownBanner;

// Opens nothing: the tests create folders by calling the manager directly, so the launcher has no
// part to play.
struct NoFolderPicker final : FolderBottomsheetLauncher {
  void show(Request) override {}
  void closeCurrentScreen() override {}
};

// The managers over a client of the local backend; the tester's loop is the
// app's, so the backend's answers land on it.
class SheetPartsLocalBackendTest : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: the client and the managers are gone before the server
  // they talk to.
  devbackend::testing::TestServer server;
  testing::AnalyticsTestScope analytics;
  tk::ValueNotifier<tk::WidgetPtr> screen{tk::WidgetPtr(tk::SizedBox({}))};
  tk::testing::WidgetTester tester;
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<ReviewSheetFoldersManager> folders;
  std::shared_ptr<UserManager> users;
  std::shared_ptr<SheetRealtimeManager> realtime;
  std::shared_ptr<platform::plugins::RecordingImagePicker> imagePicker =
      std::make_shared<platform::plugins::RecordingImagePicker>();
  std::shared_ptr<tk::Localizations> l10n;
  std::shared_ptr<tk::Router> router;
  tk::BuildContext* home = nullptr;
  // The random suffix keeps runs on the same machine apart. The path is worked out before TMPDIR
  // is changed, so it lies in the system's usual temporary directory.
  const std::filesystem::path temporary = std::filesystem::temp_directory_path() / ("quorvel-parts-" + tk::uuidV4());
  // Held as an optional so that the destructor can restore the variable at a chosen moment, before
  // the directory is removed.
  std::optional<tk::testing::ScopedEnvironment> tmpdir;
  std::int64_t folderId = 0;

  SheetPartsLocalBackendTest() {
    // Starts the tester's wall clock at the server's time, so that the app and the backend agree
    // on the date from the first request on.
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    // The directory has to exist before TMPDIR names it. From then on temporary files that follow
    // this variable land in it, where the upload test can look for leftovers.
    std::filesystem::create_directories(temporary);
    tmpdir.emplace("TMPDIR", temporary.c_str());
    http = std::make_shared<platform::CurlHttpClient>();
    client = testing::localBackendClient(server, prefs, http);
    sheets = testing::localSheetsManager(client, prefs);
    folders = ReviewSheetFoldersManager::create({.client = client,
                                                 .offlineCache = std::make_shared<OfflineLaunchCache>(prefs),
                                                 .folderBottomsheet = std::make_shared<NoFolderPicker>()});
    users = UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                                 .client = client,
                                 .preferences = prefs,
                                 .offlineCache = std::make_shared<OfflineLaunchCache>(prefs)});
    // Takes the client itself, not a counting factory, so a followed generation uses the backend's
    // real channels.
    realtime = SheetRealtimeManager::create(sheets, client);
    // The French translations are an empty object, so texts show as their keys and the tests
    // search for those keys.
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{{"fr-FR", "{}"}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    // As the tester and the router are declared after `screen`, this address stays valid for as
    // long as the home route can use it.
    auto* held = &screen;
    router = tk::Router::create(
        {.routes = {
             tk::PathRoute{.path = "/",
                           .builder =
                               [held](tk::BuildContext&, const tk::RouterState&) {
                                 return tk::WidgetPtr(tk::ValueListenableBuilder<tk::WidgetPtr>(
                                     *held, [](tk::BuildContext&, const tk::WidgetPtr& w) { return w; }));
                               }},
             tk::PathRoute{.path = "/sheets/sheetFeedback", .builder = [](tk::BuildContext&, const tk::RouterState&) {
                             return tk::WidgetPtr(SheetFeedbackDetailsView());
                           }}}});
    tester.idle();
  }
  // The order matters: the channels are removed first, the loop then runs what that leaves to do
  // while the client still exists, and the directory goes last, once TMPDIR no longer points to
  // it.
  ~SheetPartsLocalBackendTest() override {
    client->realtime().removeAllChannels();
    // The condition is always false, so no state of the test cuts this run short.
    tester.loop().runUntil([] { return false; });
    tmpdir.reset();
    std::filesystem::remove_all(temporary);
  }

  // Runs the tester's loop until the future is done. The backend's answers are delivered on that
  // loop, so a plain blocking wait would keep them from ever arriving.
  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(tester.loop(), future);
  }
  // One action can need several exchanges: an answer makes the app send another request or
  // rebuild, and a frame may start more work. Four rounds of loop then frames cover such a chain,
  // for instance a feedback that is sent and then followed by a new reading of the sheet.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      tester.loop().runUntil([] { return false; });
      tester.pumpAndSettle();
    }
  }

  // A signed-in student with one sheet whose generation is over.
  ReviewSheet signedInWithASheet() {
    // Everything after this belongs to the signed-in user, so the sign-in has to be finished
    // first.
    await(client->auth().signInAnonymously());
    auto folder = await(folders->createFolder("Histoire", "evian", "book"));
    // The fatal assertions can't be used in a function that returns a value, so a missing folder
    // is reported here and replaced by id 0 on the next line.
    EXPECT_TRUE(folder);
    folderId = folder ? folder->id() : 0;
    auto created = await(sheets->createSheet(folderId, "La Révolution", SheetSize::medium));
    EXPECT_TRUE(created);
    // Content and metadata are marked done while training and memo cards haven't started, which is
    // the state of a sheet that has only been written.
    const nlohmann::json done = {{"content", code(CreationStatus::done)},
                                 {"metadata", code(CreationStatus::done)},
                                 {"training", code(CreationStatus::notStarted)},
                                 {"memo_cards", code(CreationStatus::notStarted)}};
    // This write goes straight to the table, past the managers, so they learn of it only through
    // the fetches that follow.
    await(client->from("review_sheets").update({{"status", done}}).eq("id", created->id()).execute());
    await(sheets->fetchSheets());
    await(folders->fetchFolders());
    // The feedback screen gets no sheet when it is pushed, so the selection tells it which one is
    // meant.
    sheets->selectSheet(created->id());
    // The caller gets a copy from this moment. To see later changes the tests read the manager's
    // list again and use the copy mainly for its id.
    return sheets->sheets().at(0);
  }

  // Mounts the app with whatever `screen` holds, so a test that needs its own home view sets it
  // before this call.
  void show() {
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<ReviewSheetsManager>::value(sheets), tk::Provide<ReviewSheetFoldersManager>::value(folders),
         tk::Provide<UserManager>::value(users), tk::Provide<SheetRealtimeManager>::value(realtime),
         tk::Provide<SheetFeedbackRepository>::value(std::make_shared<SheetFeedbackRepository>(client)),
         tk::Provide<SheetRegenerationRepository>::value(std::make_shared<SheetRegenerationRepository>(client)),
         tk::Provide<platform::plugins::ImagePicker>::value(imagePicker),
         tk::Provide<platform::HttpClient>::value(http)},
        testing::themedTestApp(tk::ThemeMode::light, tk::LocalizationsScope(l10n, router->view()))));
    tester.pumpAndSettle();
  }
  // Asks the backend directly, so a check tells what was really stored and not what a manager
  // shows in advance. `at` throws when no row matches.
  nlohmann::json serverRow(std::int64_t sheetId, const std::string& columns) {
    return await(client->from("review_sheets").select(columns).eq("id", sheetId).execute()).data.at(0);
  }
};

// Sends two reasons without any text, going through the real function and tables from the tap to
// the new status of the sheet.
TEST_F(SheetPartsLocalBackendTest, AFeedbackIsStoredAndTheContentRegenerates) {
  const auto sheet = signedInWithASheet();
  show();
  router->push("/sheets/sheetFeedback").ignore();
  tester.pumpAndSettle();
  tester.tap(find::byText("sheet_feedback_reason_too_long"));
  tester.pump();
  tester.tap(find::byText("sheet_feedback_reason_too_dense"));
  tester.pump();
  tester.tap(find::byType<ClassicButton>());
  // The send waits on real answers, so settling frames alone wouldn't be enough.
  settle();

  const auto rows = await(client->from("sheets_feedbacks")
                              .select("satisfaction,review_sheet_id,selected_tags,free_text,sheet_name")
                              .execute())
                        .data;
  // Stops here if the row count is wrong, since the checks below index the first one.
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]["satisfaction"], "bad");
  EXPECT_EQ(rows[0]["review_sheet_id"], sheet.id());
  EXPECT_EQ(rows[0]["selected_tags"], (nlohmann::json{"too_long", "too_dense"}));
  EXPECT_TRUE(rows[0]["free_text"].is_null());
  EXPECT_EQ(rows[0]["sheet_name"], "La Révolution");

  // The backend took the request: the sheet, read again, shows its content in progress.
  EXPECT_EQ(sheets->sheets().at(0).status().content(), CreationStatus::inProgress);
  // The sheet whose status is to be shown next is the one the feedback was about.
  EXPECT_EQ(sheets->pendingStatusSheetId(), sheet.id());
  EXPECT_FALSE(tester.any(find::byType<SheetFeedbackDetailsView>()));
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<ShownBanner>{{"sheet_feedback_details_success", BannerType::success}}));
  tester.pump(std::chrono::seconds(5));
}

// Follows a picture from the picker to the stored file: the path on the row, the same path in the
// manager, the bytes behind its signed address and the clearing of the local copy.
TEST_F(SheetPartsLocalBackendTest, AnAddedPictureIsUploadedAndListedOnTheRow) {
  const auto sheet = signedInWithASheet();
  const auto picked = temporary / "photo.png";
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the picker hands out its path. Binary mode keeps the bytes unchanged.
  std::ofstream(picked, std::ios::binary) << *tk::base64Decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
  imagePicker->answer(picked.string());
  // Watching the manager makes the attachments rebuild with the updated sheet after the upload,
  // where the copy from `signedInWithASheet` would stay without a picture.
  screen.setValue(tk::Builder([](tk::BuildContext& context) {
    return tk::WidgetPtr(SheetAttachments(context.watch<ReviewSheetsManager>().sheets().at(0)));
  }));
  show();
  tester.tap(find::byText("sheet_attachments_add_images_title"));
  settle();

  const auto paths = serverRow(sheet.id(), "user_image_paths")["user_image_paths"];
  ASSERT_EQ(paths.size(), 1U);
  const auto path = paths[0].get<std::string>();
  // The picked file is a PNG, yet the stored name ends in ".jpeg", in line with the conversion
  // checked on the bytes below.
  EXPECT_TRUE(path.starts_with("img/")) << path;
  EXPECT_TRUE(path.ends_with("-img.jpeg")) << path;
  EXPECT_EQ(sheets->sheets().at(0).userImagePaths(), (std::vector<std::string>{path}));
  // The stored picture is the compressed JPEG, and the local copy is gone.
  const auto signedUrls = await(sheets->getSignedUrls({path}));
  auto download = await(http->send({.method = "GET", .url = signedUrls.at(0)}));
  EXPECT_EQ(download.status, 200);
  // These three bytes open every JPEG file, so they prove the format without comparing the
  // compressed picture itself.
  EXPECT_TRUE(download.body.starts_with("\xFF\xD8\xFF"));
  // The picked photo.png was put in this directory too, so the test looks for names starting with
  // "user_img_" and doesn't expect an empty directory.
  for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("user_img_")) << entry.path();
  }
  EXPECT_TRUE(testing::shownBanners(tester).empty());
}

// The sheet starts in "Histoire", which leaves "Maths" as the one folder to pick. The move must
// then agree in three places: the stored row, the held sheet and the selected folder.
TEST_F(SheetPartsLocalBackendTest, AMoveToAnotherFolderIsWrittenToTheRow) {
  const auto sheet = signedInWithASheet();
  auto other = await(folders->createFolder("Maths", "lavanda", "calculator"));
  ASSERT_TRUE(other);
  await(folders->fetchFolders());
  // Keeps the context of the home view, because the options sheet has to be opened from a point
  // below the providers.
  screen.setValue(tk::Builder([this](tk::BuildContext& context) {
    home = &context;
    return tk::WidgetPtr(tk::SizedBox({}));
  }));
  show();
  SheetBottomSheet::show(*home, {.sheet = sheet}).ignore();
  tester.pumpAndSettle();
  tester.tap(find::byText("sheet_bottom_sheet_change_subject"));
  // Opening the picker needs only frames, while the tap on a folder starts a real write and is
  // therefore followed by `settle`.
  tester.pumpAndSettle();
  tester.tap(find::byText("Maths"));
  settle();

  EXPECT_EQ(serverRow(sheet.id(), "folder_id")["folder_id"], other->id());
  EXPECT_EQ(sheets->sheets().at(0).folderId(), other->id());
  EXPECT_EQ(folders->selectedFolderId(), other->id());
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<ShownBanner>{{"sheet_bottom_sheet_change_subject_success", BannerType::success}}));
  tester.pump(std::chrono::seconds(5));
}

}  // namespace
}  // namespace quorvel::sheet_parts_local_backend_test
