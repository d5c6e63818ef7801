// The attachments block over the real sheets manager with a scripted storage
// (signing, downloads, uploads) answering by address.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <fstream>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_image_tile.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_pdf_preview_page.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_source_file_display.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/parts/sheet_parts_fixture.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"
#include "toolkit/ui/widgets/progress.hpp"

namespace quorvel::sheet_attachments_test {
namespace {

namespace find = tk::find;
using testing::ShownBanner;

// Cairo calls this for each piece of the PDF it writes; closure is the string given when the
// surface was created. Any status other than success would put the surface into an error state.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::string*>(closure);
  out->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Two pages: A4, then 400 x 300.
std::string twoPagePdf() {
  std::string bytes;
  // Cairo takes PDF sizes in points, 72 to the inch, so these figures are 210 x 297 mm.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes, 595.2756, 841.8898);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  // The size may change only before anything is drawn on the current page, so this comes right
  // after the first page is shown.
  cairo_pdf_surface_set_size(surface, 400, 300);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the remainder of the document through appendBytes, so it has to happen while
  // bytes is alive and before it is returned.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

// A 1 x 1 PNG.
std::string tinyPng() {
  return *tk::base64Decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& png) {
  // Reads four bytes as a big-endian number. The casts keep bytes from 0x80 up from being
  // sign-extended where char is signed.
  const auto be = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // A PNG starts with an 8-byte signature, then the length and type of the first chunk, 4 bytes
  // each, so width is at 16 and height at 20. The input must hold at least 24 bytes.
  return {be(16), be(20)};
}

class SheetAttachmentsTest : public testing::SheetPartsFixture {
 protected:
  // What the storage holds, by object path; a path absent cannot be signed.
  std::map<std::string, std::string> objects;
  // Addresses of the upload requests, recorded even when the answer is a refusal or is held back.
  std::vector<std::string> uploads;
  // Status given to uploads; an empty value leaves the request without an answer.
  std::optional<int> uploadStatus = 200;
  // A directory of its own for each test, so leftover files can be counted without seeing those of
  // another run. The path is worked out before TMPDIR is changed.
  const std::filesystem::path temporary =
      std::filesystem::temp_directory_path() / ("quorvel-attachments-" + tk::uuidV4());
  std::optional<tk::testing::ScopedEnvironment> tmpdir;

  void SetUp() override {
    SheetPartsFixture::SetUp();
    std::filesystem::create_directories(temporary);
    // Sends temporary files to that directory, which has to exist by now.
    tmpdir.emplace("TMPDIR", temporary.c_str());
    // Plays three parts of the storage: POST on a sign address signs, another method on the same
    // address downloads, and POST below img/ uploads. Anything else stays unanswered.
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      const std::string sign = "/storage/v1/object/sign/review-sheets/";
      if (const auto at = request.url.find(sign); at != std::string::npos) {
        // Takes what lies between the prefix and the query:
        // ".../review-sheets/files/c.pdf?token=t" gives "files/c.pdf". Without a query the length
        // is far too large and substr stops at the end of the address.
        const auto path = request.url.substr(at + sign.size(), request.url.find('?') - at - sign.size());
        if (request.method == "POST") {
          if (!objects.contains(path)) return Answer::json(400, {{"error", "not found"}});
          // This address lacks the /storage/v1 part; a download is recognised above only once the
          // client has put it in front.
          return Answer::json(200, {{"signedURL", "/object/sign/review-sheets/" + path + "?token=t"}});
        }
        const auto object = objects.find(path);
        // An empty object can be signed but not downloaded, which lets a test fail the second step
        // on its own.
        if (object == objects.end() || object->second.empty()) return Answer::text(404, "");
        return Answer::text(200, object->second, "application/octet-stream");
      }
      if (request.url.find("/storage/v1/object/review-sheets/img/") != std::string::npos && request.method == "POST") {
        uploads.push_back(request.url);
        if (!uploadStatus) return std::nullopt;  // held: the test answers
        // The key keeps the bucket name, for example "review-sheets/img/x.jpeg".
        const auto key = request.url.substr(request.url.find("review-sheets/"));
        return *uploadStatus == 200 ? Answer::json(200, {{"Key", key}})
                                    : Answer::json(*uploadStatus, {{"error", "refused"}});
      }
      return std::nullopt;
    });
  }
  void TearDown() override {
    // The variable is restored before the directory goes, so it never points at a removed one.
    tmpdir.reset();
    std::filesystem::remove_all(temporary);
  }

  // Starts from an ordinary row and replaces the three path columns, so the sheet is parsed from
  // JSON like any other.
  ReviewSheet sheetWith(std::vector<std::string> images, std::vector<std::string> documents,
                        std::vector<std::string> userImages = {}) {
    auto r = row(42);
    r["img_source_path"] = images;
    r["file_source_path"] = documents;
    r["user_image_paths"] = userImages;
    return ReviewSheet::fromJson(r);
  }
  // Lets the workers (decoding, compression, drawing) and the loop settle.
  void settle() {
    // One round is not enough, since a finished step can start the next, such as drawing after a
    // download. The predicate is never true, so each runUntil ends by its own limit.
    for (int i = 0; i < 4; ++i) {
      tester.loop().runUntil([] { return false; });
      tester.pumpAndSettle();
    }
  }
  // Looks only for the compressed copies; the picked photo lies in the same directory and must not
  // be counted.
  std::vector<std::filesystem::path> leftImages() {
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
      if (entry.path().filename().string().starts_with("user_img_")) left.push_back(entry.path());
    }
    return left;
  }
  std::string pickedPhoto() {
    const auto path = temporary / "picked.png";
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    std::ofstream(path, std::ios::binary) << tinyPng();
    return path.string();
  }
};

TEST_F(SheetAttachmentsTest, TheFirstPageOfADocumentIsDrawnAt120Dpi) {
  objects["files/cours.pdf"] = twoPagePdf();
  auto png = tk::testing::awaitDone(
      tester.loop(), SheetSourceFileDisplay::pdfFirstPagePreview(
                         http, "https://project.test/storage/v1/object/sign/review-sheets/files/cours.pdf?token=t"));
  ASSERT_TRUE(png.has_value());
  // At 120 dpi, 595.2756 points become 595.2756 / 72 * 120 = 992.1 pixels and 841.8898 become
  // 1403.1. The 400 x 300 second page would give quite other numbers.
  const auto [width, height] = pngSize(std::string(png->begin(), png->end()));
  EXPECT_NEAR(width, 992, 1);
  EXPECT_NEAR(height, 1403, 1);

  // The first two fail at the download, the third downloads well but is not a PDF. In each case
  // the result is empty and no exception is thrown.
  for (const char* broken : {"files/missing.pdf", "files/empty.pdf", "files/not-a.pdf"}) {
    SCOPED_TRACE(broken);
    objects["files/empty.pdf"] = "";
    objects["files/not-a.pdf"] = "plain text";
    EXPECT_FALSE(tk::testing::awaitDone(
        tester.loop(),
        SheetSourceFileDisplay::pdfFirstPagePreview(
            http, std::string("https://project.test/storage/v1/object/sign/review-sheets/") + broken + "?token=t")));
  }
}

TEST_F(SheetAttachmentsTest, DisplaysPutImagesBeforeDocumentsAndLeaveOutWhatCannotBeShown) {
  objects = {{"img/a.png", tinyPng()},       {"img/corrupt.jpeg", "garbage"}, {"img/b.png", tinyPng()},
             {"img/scan.png", twoPagePdf()}, {"files/c.pdf", twoPagePdf()},   {"files/d.pdf", "%PDF-broken"}};
  // A document stored as an image is not a picture, even if the decoder could draw it.
  const auto displays = tk::testing::awaitDone(
      tester.loop(),
      SheetSourceFileDisplay::resolve(
          sheets, http, {"img/a.png", "img/corrupt.jpeg", "img/unsigned.png", "img/scan.png", "img/b.png"},
          {"review-sheets/files/c.pdf", "files/d.pdf"}));
  // Three of seven paths are left out among the images: the one that cannot be signed, the one
  // that cannot be decoded and the one holding a PDF. The broken document goes as well. The path
  // of c.pdf has the bucket in front, yet the storage knows it only without, so the prefix must be
  // dropped before signing.
  ASSERT_EQ(displays.size(), 3U);
  EXPECT_NE(displays[0].address.find("img/a.png"), std::string::npos);
  // A picture is shown from its own signed address, whereas a document shows its first page
  // embedded as a data address and keeps the signed one for opening.
  EXPECT_EQ(displays[0].image, displays[0].address);
  EXPECT_NE(displays[1].address.find("img/b.png"), std::string::npos);
  EXPECT_TRUE(displays[2].isDocument);
  EXPECT_NE(displays[2].address.find("files/c.pdf"), std::string::npos);
  EXPECT_TRUE(displays[2].image.starts_with("data:image/png;base64,"));
}

TEST_F(SheetAttachmentsTest, TheHeaderCountsEveryPathAndShowsThreeThumbnailsUntilExpanded) {
  objects = {{"img/a.png", tinyPng()},
             {"img/b.png", tinyPng()},
             {"img/corrupt.jpeg", "garbage"},
             {"files/c.pdf", twoPagePdf()}};
  tester.setSurfaceSize({900, 844});  // the whole gallery on screen
  show(SheetAttachments(sheetWith({"img/a.png", "img/b.png", "img/corrupt.jpeg"}, {"files/c.pdf"})));
  settle();
  // The corrupt image counts here although it is never shown, so three thumbnails stand beside a
  // count of four.
  EXPECT_TRUE(tester.any(find::byText("4 fichiers")));
  EXPECT_TRUE(tester.any(find::byText("sheet_attachments_add_images_title")));
  EXPECT_EQ(tester.count(find::byType<tk::Transform>()), 3U);  // the turned thumbnails

  // The same text opens and closes the gallery. The turned thumbnails exist only while it is
  // closed, so counting Transform widgets tells the two states apart.
  tester.tap(find::byText("sheet_attachments_source_files_show"));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.count(find::byType<tk::Transform>()), 0U);
  // Collects the sources in display order: images first, then the first page of the document.
  std::vector<std::string> gallery;
  for (auto* image : tester.findAll(find::byType<tk::Image>())) {
    gallery.push_back(static_cast<const tk::Image&>(image->widget()).source().path);
  }
  ASSERT_EQ(gallery.size(), 3U);
  EXPECT_NE(gallery[0].find("img/a.png"), std::string::npos);
  EXPECT_NE(gallery[1].find("img/b.png"), std::string::npos);
  EXPECT_TRUE(gallery[2].starts_with("data:image/png;base64,"));

  // The document opens in its preview, which prints and shares the downloaded bytes.
  ASSERT_TRUE(tester.tap(find::byType<tk::Image>().at(2)));
  settle();
  ASSERT_TRUE(tester.any(find::byType<SheetAttachmentsPdfPreviewPage>()));
  tester.tap(find::byText("sheet_attachments_preview_print"));
  settle();
  tester.tap(find::byText("sheet_attachments_preview_share"));
  settle();
  ASSERT_EQ(printer->jobs.size(), 1U);
  // The original PDF must be printed, not the preview picture.
  EXPECT_EQ(std::string(printer->jobs[0].bytes.begin(), printer->jobs[0].bytes.end()), objects["files/c.pdf"]);
  ASSERT_EQ(fileSharer->shared.size(), 1U);
  // The shared name is fixed and does not follow the stored name c.pdf.
  EXPECT_EQ(fileSharer->shared[0].first, "document.pdf");
  EXPECT_EQ(fileSharer->shared[0].second, printer->jobs[0].bytes);
  tester.pageBack();
  settle();

  tester.tap(find::byText("sheet_attachments_source_files_show"));
  tester.pumpAndSettle();
  EXPECT_EQ(tester.count(find::byType<tk::Transform>()), 3U);
}

// No answer is prepared for the picker, which stands for the user backing out. The picker was
// opened, but no upload, write or banner may follow.
TEST_F(SheetAttachmentsTest, ACancelledPickChangesNothing) {
  loadSheets({row(42)});
  show(SheetAttachments(sheetWith({}, {})));
  tester.tap(find::byText("sheet_attachments_add_images_title"));
  settle();
  EXPECT_EQ(imagePicker->calls.size(), 1U);
  EXPECT_TRUE(uploads.empty());
  EXPECT_TRUE(writes->calls.empty());
  EXPECT_TRUE(banners().empty());
}

TEST_F(SheetAttachmentsTest, AnUploadRunsAloneAndItsCopyGoesOnceAnswered) {
  loadSheets({row(42)});
  imagePicker->answer(pickedPhoto());
  // With no status the handler leaves the upload open, and the deferred exchange can be answered
  // later, so the state during the upload can be examined.
  uploadStatus.reset();
  http->deferNext();
  show(SheetAttachments(sheetWith({}, {})));
  tester.tap(find::byText("sheet_attachments_add_images_title"));
  settle();
  ASSERT_EQ(uploads.size(), 1U);
  EXPECT_TRUE(tester.any(find::byType<tk::CircularProgressIndicator>()));
  EXPECT_EQ(leftImages().size(), 1U);  // the compressed copy waits for the answer
  // A second tap while the upload is running must not open the picker again, so its call count
  // stays at one.
  tester.tap(find::byText("sheet_attachments_add_images_title"));
  settle();
  EXPECT_EQ(imagePicker->calls.size(), 1U);

  http->pendingExchange()->respond(Answer::json(200, {{"Key", "review-sheets/img/new-img.jpeg"}}));
  settle();
  EXPECT_TRUE(leftImages().empty());
  ASSERT_EQ(writes->calls.size(), 1U);
  EXPECT_EQ(writes->calls[0].columns, (std::vector<std::string>{"user_image_paths"}));
  // The saved path comes from the key in the storage's answer, with the bucket name removed. Only
  // the column of user images is written.
  EXPECT_EQ(writes->calls[0].sheet.userImagePaths(), (std::vector<std::string>{"img/new-img.jpeg"}));
  EXPECT_FALSE(tester.any(find::byType<tk::CircularProgressIndicator>()));
  EXPECT_TRUE(banners().empty());
}

TEST_F(SheetAttachmentsTest, ARefusedUploadShowsTheErrorAndLeavesNoCopy) {
  loadSheets({row(42)});
  imagePicker->answer(pickedPhoto());
  uploadStatus = 400;
  show(SheetAttachments(sheetWith({}, {})));
  tester.tap(find::byText("sheet_attachments_add_images_title"));
  settle();
  EXPECT_EQ(uploads.size(), 1U);
  // The sheet is saved only after a successful upload, so a refusal leaves it as it was.
  EXPECT_TRUE(writes->calls.empty());
  EXPECT_EQ(banners(), (std::vector<ShownBanner>{{"sheet_attachments_upload_error", BannerType::error}}));
  EXPECT_FALSE(tester.any(find::byType<tk::CircularProgressIndicator>()));
  EXPECT_TRUE(leftImages().empty());
  tester.pump(std::chrono::seconds(5));
}

TEST_F(SheetAttachmentsTest, ALongPressAsksAndDeletesOnlyOnYes) {
  objects = {{"img/u1.jpeg", tinyPng()}, {"img/u2.jpeg", tinyPng()}, {"img/u3.jpeg", tinyPng()}};
  auto r = row(42);
  r["user_image_paths"] = {"img/u1.jpeg", "img/u2.jpeg", "img/u3.jpeg"};
  loadSheets({r});
  // Watches the manager instead of holding a fixed sheet, so the block rebuilds with the shorter
  // list once an image is deleted.
  const auto block = [] {
    return tk::WidgetPtr(tk::Builder([](tk::BuildContext& context) {
      return tk::WidgetPtr(SheetAttachments(context.watch<ReviewSheetsManager>().sheets().at(0)));
    }));
  };
  // The refusal comes first: the second round finding three tiles again shows that answering no
  // removed nothing.
  for (const char* answer : {"sheet_attachments_delete_image_no", "sheet_attachments_delete_image_yes"}) {
    SCOPED_TRACE(answer);
    // Replaces the block with an empty box first, so the second round starts from newly created
    // state.
    show(tk::SizedBox({}));
    show(block());
    settle();
    ASSERT_EQ(tester.count(find::byType<SheetAttachmentsImageTile>()), 3U);
    ASSERT_TRUE(tester.longPress(find::byType<SheetAttachmentsImageTile>().at(1)));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.tap(find::byText(answer)));
    settle();
    EXPECT_FALSE(tester.any(find::byText(answer)));
  }
  // One write for both rounds, from the yes. It removes the middle image that was pressed and
  // keeps the order of the others.
  ASSERT_EQ(writes->calls.size(), 1U);
  EXPECT_EQ(writes->calls[0].sheet.userImagePaths(), (std::vector<std::string>{"img/u1.jpeg", "img/u3.jpeg"}));
  EXPECT_EQ(tester.count(find::byType<SheetAttachmentsImageTile>()), 2U);
  EXPECT_TRUE(banners().empty());
}

}  // namespace
}  // namespace quorvel::sheet_attachments_test
