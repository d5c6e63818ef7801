// The import of a new picture: the order of its steps, what each outcome
// tells the editor screen, a screen gone mid-way, and the temporary JPEG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/testing/future_results.hpp"

namespace quorvel::image_import_test {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Crop = SheetContentEditionImageCropResult;
using Log = std::vector<std::string>;

// Drives the picture import one step at a time: a fake clock controls the menu's closing delay,
// and a completer each holds back the picker, the crop and the upload. Steps and callbacks write
// to the same log, so a single comparison covers the order across both. A test starts the run,
// lets the loop go idle, moves the clock or completes a future, and settles the run before it
// compares the log.
class ImageImportTest : public ::testing::Test {
 protected:
  tk::FakeClock clock;
  // Bound to the fake clock, which therefore has to be declared first.
  tk::EventLoop loop{clock};
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quorvel-image-import-" + tk::uuidV4());
  std::filesystem::path picked;
  Log log;
  // The steps read both flags at the moment they are asked, so a test can flip one in the middle
  // of a run.
  bool screenShown = true;
  bool menuShown = true;
  tk::Completer<std::optional<std::string>> pick;
  tk::Completer<std::optional<Crop>> crop;
  tk::Completer<std::optional<std::string>> upload;
  std::optional<std::filesystem::path> uploadedFile;
  std::vector<std::uint8_t> uploadedBytes;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    // A real file, because the import reads it before the crop. Its text comes back in the log as
    // "crop picture".
    picked = dir / "picked.jpg";
    std::ofstream(picked, std::ios::binary) << "picture";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The closures capture this and look up the completers when they are called, so replacing a
  // completer before a run is enough to give that run a fresh one.
  SheetContentEditionImageImportSteps steps() {
    return {.screenShown = [this] { return screenShown; },
            .menuShown = [this] { return menuShown; },
            .popMenu =
                [this] {
                  log.push_back("popMenu");
                  // Mirrors what popping does to the screen, so a later menuShown() call sees the
                  // menu closed.
                  menuShown = false;
                },
            .pickImage =
                [this] {
                  log.push_back("pick");
                  return pick.future();
                },
            .crop =
                [this](std::vector<std::uint8_t> bytes) {
                  // Logs the bytes as text, which proves that the picked file's content reached
                  // the crop.
                  log.push_back("crop " + std::string(bytes.begin(), bytes.end()));
                  return crop.future();
                },
            .upload =
                [this](std::filesystem::path file) {
                  log.push_back("upload");
                  uploadedFile = file;
                  // Read here, while the upload is still unanswered, because the import deletes
                  // the file once the answer is in.
                  std::ifstream in(file, std::ios::binary);
                  uploadedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                  return upload.future();
                },
            .showErrorBanner = [this] { log.push_back("banner"); },
            .temporaryDirectory = dir};
  }
  // Every callback leaves an entry, so an unexpected call breaks the comparison just as a missing
  // one does.
  SheetContentEditionImageImportCallbacks callbacks() {
    return {.onFlowStarted = [this] { log.push_back("flowStarted"); },
            .onCancelled = [this] { log.push_back("cancelled"); },
            .onImportStarted = [this] { log.push_back("importStarted"); },
            .onImageReady =
                [this](const std::string& path, const SheetContentImageExpectedSize& size) {
                  log.push_back("ready " + path + " " + std::to_string(size.width) + "x" +
                                std::to_string(size.height));
                },
            .onImportFinished = [this] { log.push_back("finished"); }};
  }
  tk::Future<void> start() { return sheetContentEditionImportImage(steps(), callbacks()); }
  // Through the menu's closing delay, up to the picker.
  tk::Future<void> startAndPassTheMenu() {
    auto run = start();
    // Lets the import reach its delay before the clock moves, otherwise the advance could be over
    // before the wait begins.
    loop.runUntilIdle();
    clock.advance(kSheetContentEditionInsertMenuCloseDelay);
    loop.runUntilIdle();
    return run;
  }
  // Serves both as the crop's answer and as the bytes expected in the uploaded file.
  static Crop cut() { return {{0xFF, 0xD8, 0xFF, 0xD9}, {280, 187}}; }
};

TEST_F(ImageImportTest, TheMenuClosesAndThePickerOpens320MsLater) {
  auto run = start();
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("flowStarted", "popMenu"));
  // Stops one millisecond short of the delay, where the log must not have grown. The single
  // millisecond that follows must then open the picker, which pins the wait to the constant from
  // both sides.
  clock.advance(kSheetContentEditionInsertMenuCloseDelay - std::chrono::milliseconds(1));
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("flowStarted", "popMenu"));
  clock.advance(std::chrono::milliseconds(1));
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("flowStarted", "popMenu", "pick"));
  // Answers the picker with nothing so that the run can end. Left unanswered, it would keep the
  // import waiting.
  pick.complete(std::nullopt);
  tk::testing::settle(loop, run);
}

TEST_F(ImageImportTest, AMenuAlreadyGoneIsNotPoppedNorWaitedFor) {
  // The clock is not moved in this test, so "pick" in the log shows that no delay was waited for.
  menuShown = false;
  auto run = start();
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("flowStarted", "pick"));
  pick.complete(std::nullopt);
  tk::testing::settle(loop, run);
}

TEST_F(ImageImportTest, EachOutcomeTellsTheScreenWhatHappened) {
  enum class Upload { path, noPath, throws };
  struct Case {
    std::string name;
    std::optional<std::string> picked;  // "@" stands for the real picked file
    bool pickThrows = false;
    std::optional<Crop> cropped;
    Upload upload = Upload::path;
    Log tail;  // after flowStarted, popMenu, pick
  };
  // Up to the crop, a failure or an empty answer ends in "cancelled" with no banner. After
  // "importStarted" the run ends in "finished" instead, preceded by either the banner or the ready
  // path.
  const std::vector<Case> cases = {
      {"no picture", std::nullopt, false, std::nullopt, Upload::path, {"cancelled"}},
      {"the chooser failed", std::nullopt, true, std::nullopt, Upload::path, {"cancelled"}},
      {"an unreadable file", "/nonexistent/picked.jpg", false, std::nullopt, Upload::path, {"cancelled"}},
      {"crop closed", "@", false, std::nullopt, Upload::path, {"crop picture", "cancelled"}},
      {"no path back", "@", false, cut(), Upload::noPath,
       {"crop picture", "importStarted", "upload", "banner", "finished"}},
      {"the upload failed", "@", false, cut(), Upload::throws,
       {"crop picture", "importStarted", "upload", "banner", "finished"}},
      {"a path back", "@", false, cut(), Upload::path,
       {"crop picture", "importStarted", "upload", "ready img/a-img.jpeg 280x187", "finished"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The previous case's popMenu step cleared it.
    menuShown = true;
    // Otherwise a case that ends before the upload would check the file of an earlier case.
    uploadedFile.reset();
    // A completer can be answered only once, so each case needs new ones.
    pick = {};
    crop = {};
    upload = {};
    auto run = startAndPassTheMenu();
    if (c.pickThrows) {
      pick.completeError(std::runtime_error("no chooser"));
    } else {
      // An empty optional never equals "@", so the "no picture" case passes its nullopt on
      // unchanged.
      pick.complete(c.picked == "@" ? std::optional<std::string>(picked.string()) : c.picked);
    }
    loop.runUntilIdle();
    // Completed even when the import ended earlier. Nobody waits for it then and the log does not
    // change, so one script serves all the cases.
    crop.complete(c.cropped);
    loop.runUntilIdle();
    if (c.upload == Upload::throws) {
      upload.completeError(std::runtime_error("offline"));
    } else {
      // The answer has a leading space and a "review-sheets/" prefix, while the expected entry
      // reads "ready img/a-img.jpeg 280x187". The import must strip both before it hands the path
      // to the editor.
      upload.complete(c.upload == Upload::path ? std::optional<std::string>(" review-sheets/img/a-img.jpeg")
                                               : std::nullopt);
    }
    tk::testing::settle(loop, run);
    // Common to all cases, as even a failing picker has been opened after the menu closed.
    Log expected{"flowStarted", "popMenu", "pick"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_THAT(log, ElementsAreArray(expected));
    // Set only in the cases that got as far as the upload.
    if (uploadedFile) {
      // The cut was on disk for the upload, under the dated name, and is gone once it answered.
      EXPECT_EQ(uploadedFile->parent_path(), dir);
      // Only the start is compared, because the rest of the name depends on the time of the run.
      EXPECT_TRUE(uploadedFile->filename().string().starts_with("sheet_content_"));
      EXPECT_EQ(uploadedFile->extension(), ".jpg");
      // The cut's bytes, not the text of the picked file, must have been uploaded.
      EXPECT_EQ(uploadedBytes, cut().bytes);
      EXPECT_FALSE(std::filesystem::exists(*uploadedFile));
    }
  }
}

TEST_F(ImageImportTest, AScreenGoneMidWayEndsTheImportWithoutACallback) {
  struct Case {
    std::string name;
    int goneAfter;  // 0: during the menu's closing, 1: during the picker, 2: during the crop, 3: during the upload
    Log expected;
  };
  // Leaving during the picker or the crop still reports "cancelled", even though both are answered
  // with a usable result. Leaving during the menu's delay or the upload adds nothing more: no
  // picker in the first case, and no ready path, banner or "finished" in the second.
  const std::vector<Case> cases = {
      {"while the menu closes", 0, {"flowStarted", "popMenu"}},
      {"while picking", 1, {"flowStarted", "popMenu", "pick", "cancelled"}},
      {"while cropping", 2, {"flowStarted", "popMenu", "pick", "crop picture", "cancelled"}},
      {"while uploading", 3, {"flowStarted", "popMenu", "pick", "crop picture", "importStarted", "upload"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // Cleared by the previous case, so it has to be restored before the new run starts.
    screenShown = true;
    menuShown = true;
    uploadedFile.reset();
    pick = {};
    crop = {};
    upload = {};
    auto run = start();
    loop.runUntilIdle();
    // Each flip comes before the pending step is answered, so the import meets a missing screen as
    // soon as it resumes.
    if (c.goneAfter == 0) screenShown = false;
    clock.advance(kSheetContentEditionInsertMenuCloseDelay);
    loop.runUntilIdle();
    if (c.goneAfter == 1) screenShown = false;
    // In the first case the picker was never opened, so this answer and the later ones reach
    // nobody.
    pick.complete(picked.string());
    loop.runUntilIdle();
    if (c.goneAfter == 2) screenShown = false;
    crop.complete(cut());
    loop.runUntilIdle();
    if (c.goneAfter == 3) screenShown = false;
    upload.complete("img/a-img.jpeg");
    tk::testing::settle(loop, run);
    EXPECT_THAT(log, ElementsAreArray(c.expected));
    // The temporary file must go even when no screen is left to hear about the upload.
    if (uploadedFile) EXPECT_FALSE(std::filesystem::exists(*uploadedFile));
  }
}

// Joins directory, prefix, time and ".jpg" as they are: "sheet_content_crop_" with 1735689600123
// gives "sheet_content_crop_1735689600123.jpg". The caller supplies the time, so the result can be
// compared exactly without a clock.
TEST(ImageImportPathTest, TheTemporaryFileIsNamedByTheTimeInMilliseconds) {
  EXPECT_EQ(sheetContentEditionTemporaryImagePath("/tmp/x", "sheet_content_crop_", 1735689600123),
            std::filesystem::path("/tmp/x/sheet_content_crop_1735689600123.jpg"));
}

}  // namespace quorvel::image_import_test
