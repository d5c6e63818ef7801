// A picture import uploading to the local backend: the editor gets the
// stored path and the cut's size, and the temporary JPEG is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import.hpp"
#include "app/test/support/local_backend_fixture.hpp"
#include "app/test/support/local_sheets_manager.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel::image_import_local_backend_test {

// Runs the picture import with a faked picker and crop, but uploads through a sheets manager whose
// client talks to the fixture's backend. The test signs in, writes a file to pick, awaits the
// whole import and then checks what the callbacks received. The upload step also notes the
// temporary file, so that its removal can be checked afterwards.
class ImageImportLocalBackendTest : public testing::LocalBackendFixture<> {
 protected:
  // Declared before client, whose initializer uses it, and later shared with the sheets manager.
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = makeClient(prefs);
  // The UUID gives each test its own directory, so TearDown can remove it whole without touching
  // another run's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quorvel-image-import-backend-" + tk::uuidV4());

  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override {
    // Work still queued may use the files, so the loop is drained before the directory goes.
    loop.runUntilIdle();
    std::filesystem::remove_all(dir);
  }
};

TEST_F(ImageImportLocalBackendTest, TheUploadedPathAndTheCutsSizeReachTheEditor) {
  // Awaited first, so that the upload is made within a signed-in session.
  await(client->auth().signInAnonymously());
  auto sheets = testing::localSheetsManager(client, prefs);
  const auto picked = dir / "picked.jpg";
  std::ofstream(picked, std::ios::binary) << "picture";
  // Four bytes cannot hold a 280 by 187 picture, so the size checked below can only come from the
  // crop result, not from measuring the file.
  const SheetContentEditionImageCropResult cut{{0xFF, 0xD8, 0xFF, 0xD9}, {280, 187}};

  std::optional<std::string> path;
  std::optional<SheetContentImageExpectedSize> size;
  std::filesystem::path uploaded;
  bool finished = false;
  // The menu and screen steps and the other callbacks are left empty, and the import has to finish
  // without them.
  auto run = sheetContentEditionImportImage(
      {.pickImage = [&] { return tk::Future<std::optional<std::string>>::value(picked.string()); },
       .crop = [&](std::vector<std::uint8_t>) {
         return tk::Future<std::optional<SheetContentEditionImageCropResult>>::value(cut);
       },
       .upload = [&](std::filesystem::path file) {
         // Copied before the path is moved into the upload call.
         uploaded = file;
         return sheets->uploadSheetContentImage(std::move(file));
       },
       .showErrorBanner = [] { ADD_FAILURE() << "no banner expected"; },
       .temporaryDirectory = dir},
      {.onImageReady =
           [&](const std::string& p, const SheetContentImageExpectedSize& s) {
             path = p;
             size = s;
           },
       .onImportFinished = [&] { finished = true; }});
  await(run);
  // Stays empty when the upload yields no path, and the checks below dereference it.
  ASSERT_TRUE(path);
  // Only the two ends are compared, since the part between them is not known to the test.
  EXPECT_TRUE(path->starts_with("img/")) << *path;
  EXPECT_TRUE(path->ends_with("-img.jpeg")) << *path;
  EXPECT_EQ(size, cut.expectedSize);
  EXPECT_TRUE(finished);
  // An empty path does not exist either, so without this check the next one would pass even if the
  // upload step never ran.
  EXPECT_FALSE(uploaded.empty());
  EXPECT_FALSE(std::filesystem::exists(uploaded));
}

}  // namespace quorvel::image_import_local_backend_test
