#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_file_name.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_images.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_chapter_labels.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_pipeline.hpp"
#include "platform/pdf/testing/pdf_probe.hpp"
#include "platform/plugins/recording_print_service.hpp"
#include "platform/plugins/recording_save_dialog.hpp"
#include "platform/plugins/recording_share_sheet.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/paint/raster_image.hpp"

namespace quorvel {
namespace {

using platform::pdf::testing::PdfProbe;

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers every GET with the same body, or what `byUrl` holds for its address.
class FixedHttpClient final : public platform::HttpClient {
 public:
  explicit FixedHttpClient(std::string body) : _body(std::move(body)) {}
  // The address is recorded before the answer is chosen, so `requested` also lists the calls that
  // end in a 404. The future is already complete when returned, which means a download never keeps
  // the loop waiting.
  tk::Future<platform::HttpResponse> send(platform::HttpRequest request) override {
    requested.push_back(request.url);
    platform::HttpResponse response;
    response.status = 200;
    response.body = _body;
    if (auto found = byUrl.find(request.url); found != byUrl.end()) {
      response.status = found->second.first;
      response.body = found->second.second;
    }
    return tk::Future<platform::HttpResponse>::value(response);
  }
  // Keyed by the full address; the pair holds the status and the body, and both replace the
  // defaults of 200 and the shared body.
  std::map<std::string, std::pair<int, std::string>> byUrl;
  tk::Future<platform::HttpStreamedResponse> sendStreamed(platform::HttpRequest) override {
    return tk::Future<platform::HttpStreamedResponse>::error(std::runtime_error("not here"));
  }
  std::vector<std::string> requested;

 private:
  std::string _body;
};

// Draws nothing and fails the pass: a typesetter that broke.
class BrokenTexRenderer final : public SheetPdfTexRenderer {
 public:
  // The failure travels as an error value inside a completed future, not as an exception, so it
  // takes the path of a renderer that reports its own error.
  tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>> render(std::string, bool,
                                                                                   double) override {
    ++calls;
    return tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>>::value(
        tl::unexpected(std::string("renderer broke")));
  }
  // Lets a test prove that the renderer was really tried before the text fallback took over.
  int calls = 0;
};

class SheetPdfExportPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and a fresh UUID keep parallel runs out of each other's folders, which matters
    // because the whole root is deleted before and after each test.
    _root = std::filesystem::temp_directory_path() /
            (std::string("sheet_pdf_pipeline_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
             tk::uuidV4());
    std::filesystem::remove_all(_root);
    _dependencies.temporaryRoot = _root;
    // The export folder is named after this time, so a frozen value lets directory() know the path
    // in advance.
    _dependencies.nowMillis = [] { return std::int64_t{1700000000000}; };
  }
  void TearDown() override { std::filesystem::remove_all(_root); }

  // Starts an export and returns once the loop is idle. That is usually the end of the job, but if
  // a dependency has not answered yet the pipeline comes back in the middle of a chapter. The
  // callbacks are attached before start() so that no early call is missed.
  std::shared_ptr<SheetPdfExportPipeline> run(const std::string& content) {
    auto pipeline = std::make_shared<SheetPdfExportPipeline>(SheetPdfBuildBundle::forFolder(FolderColor::lavanda),
                                                             _dependencies);
    pipeline->appendPreview = [this](std::filesystem::path file) {
      // The file's existence is checked during the call, because the pipeline deletes the chapter
      // files after merging and a later look would find none.
      _previewed.push_back({file.filename().string(), std::filesystem::exists(file)});
      return tk::Future<void>::value();
    };
    pipeline->releasePreview = [this] { ++_released; };
    pipeline->onChanged = [this] { ++_changes; };
    _future = pipeline->start(content);
    _loop.runUntilIdle();
    return pipeline;
  }

  // The number is the value returned by nowMillis; change both together.
  std::filesystem::path directory() const { return _root / "sheet_pdf_1700000000000"; }

  // Must stay declared before _loop, which is built from a reference to it: members are
  // initialised in the order of their declaration.
  tk::FakeClock _clock;
  tk::EventLoop _loop{_clock};
  std::filesystem::path _root;
  SheetPdfExportDependencies _dependencies;
  std::vector<std::pair<std::string, bool>> _previewed;
  int _released = 0;
  int _changes = 0;
  std::optional<tk::Future<void>> _future;
};

TEST_F(SheetPdfExportPipelineTest, GeneratesEachSliceIntoItsFileThenOneDocument) {
  // The text before the first heading is a slice of its own, so three headings give four slices.
  // Index 0 is the introduction, and file chapter_3.pdf therefore holds "Chap. 3".
  auto pipeline = run("Intro\n## One\nfirst body\n## Two\nsecond body\n## Three\nthird body\n");
  ASSERT_TRUE(_future->isDone());
  ASSERT_EQ(pipeline->chapters().size(), 4u);
  for (const auto& chapter : pipeline->chapters()) EXPECT_EQ(chapter.status, SheetPdfExportChapterStatus::ready);
  // Each chapter file was complete on disk when the preview read it.
  const std::vector<std::pair<std::string, bool>> expected{
      {"chapter_0.pdf", true}, {"chapter_1.pdf", true}, {"chapter_2.pdf", true}, {"chapter_3.pdf", true}};
  EXPECT_EQ(_previewed, expected);
  EXPECT_TRUE(pipeline->generationDone());
  EXPECT_TRUE(pipeline->isReady());
  EXPECT_FALSE(pipeline->isMerging());
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(std::filesystem::exists(directory() / ("chapter_" + std::to_string(i) + ".pdf")));

  const auto probe = PdfProbe::read(*pipeline->readMergedPdfBytes());
  ASSERT_EQ(probe.pages.size(), 4u);
  EXPECT_NE(probe.pages[0].text.find("Intro"), std::string::npos);
  EXPECT_NE(probe.pages[3].text.find("Chap. 3"), std::string::npos);
  EXPECT_NE(probe.pages[3].text.find("third body"), std::string::npos);
  for (const auto& page : probe.pages) {
    // A4 in PDF points: 210 mm / 25.4 * 72 = 595.2756 wide and 297 mm / 25.4 * 72 = 841.8898 high.
    EXPECT_NEAR(page.width, 595.2756, 0.01);
    EXPECT_NEAR(page.height, 841.8898, 0.01);
  }
  // The expected colour is a slightly warm off-white, so a page left plain white would fail here.
  EXPECT_EQ(platform::pdf::testing::pdfPixel(*pipeline->readMergedPdfBytes(), 2, 2, 2), tk::Color(0xFFFBFAF8));

  // It starts once.
  const int changes = _changes;
  // The second content has one chapter, yet the four existing ones stay and onChanged is not
  // called again.
  auto again = pipeline->start("## Other\n");
  _loop.runUntilIdle();
  EXPECT_EQ(pipeline->chapters().size(), 4u);
  EXPECT_EQ(_changes, changes);

  pipeline->dispose();
  EXPECT_FALSE(std::filesystem::exists(directory()));
}

// Having nothing to export still counts as finished, so generationDone() alone does not mean that
// there is a document. readMergedPdfBytes() returns an empty optional in this case and must be
// tested before it is dereferenced.
TEST_F(SheetPdfExportPipelineTest, ABlankContentGivesNoSliceAndNoDocument) {
  auto pipeline = run(" \n\n");
  EXPECT_TRUE(pipeline->chapters().empty());
  EXPECT_TRUE(pipeline->generationDone());
  EXPECT_FALSE(pipeline->isReady());
  EXPECT_FALSE(pipeline->readMergedPdfBytes());
}

// When drawing the formulas fails, the chapter is laid out a second time with the formulas written
// as characters, and it ends as ready, not as an error.
TEST_F(SheetPdfExportPipelineTest, AFailedFormulaPassIsLaidOutAgainAsText) {
  auto renderer = std::make_shared<BrokenTexRenderer>();
  _dependencies.renderer = renderer;
  tk::Log::ScopedCapture log;
  auto pipeline = run("A formula $\\sqrt{\\frac{a}{b}} + \\overline{x}$ here.\n");
  ASSERT_EQ(pipeline->chapters().size(), 1u);
  EXPECT_EQ(pipeline->chapters()[0].status, SheetPdfExportChapterStatus::ready);
  EXPECT_GE(renderer->calls, 1);
  int failures = 0;
  // Each matching line adds 1. A total of exactly one shows that the failure is reported once and
  // that the text pass does not fail as well.
  for (const auto& line : log.lines()) failures += line.starts_with("SheetPdfChapterGenerator latex pass failed: ");
  EXPECT_EQ(failures, 1);
  const auto text = PdfProbe::read(*pipeline->readMergedPdfBytes()).allText();
  // In the fallback the root of the fraction is written on one line, with brackets to keep its
  // extent clear.
  EXPECT_NE(text.find("√(a/b)"), std::string::npos) << text;
}

TEST_F(SheetPdfExportPipelineTest, AChapterThatFailsTwiceLeavesABlankPageAndTheOthersGoOn) {
  // The download succeeds with status 200 but the bytes cannot be decoded, so the image reaches
  // the layout and breaks it there. An image that cannot be downloaded is merely left out, as
  // ImagesThatCannotBeHadAreLeftOut shows.
  FixedHttpClient http("these bytes are no image");
  _dependencies.http = &http;
  _dependencies.signUrls = [](std::vector<std::string> paths) {
    std::vector<std::string> urls;
    for (const auto& path : paths) urls.push_back("https://storage.test/" + path);
    return tk::Future<std::vector<std::string>>::value(urls);
  };
  tk::Log::ScopedCapture log;
  auto pipeline = run("![](review-sheets/broken.png)\n## After\nstill made\n");
  ASSERT_EQ(pipeline->chapters().size(), 2u);
  EXPECT_EQ(pipeline->chapters()[0].status, SheetPdfExportChapterStatus::error);
  EXPECT_EQ(pipeline->chapters()[1].status, SheetPdfExportChapterStatus::ready);
  // One request only, although the chapter is tried twice: the second pass reuses the bytes
  // already loaded. The path was also signed without its "review-sheets/" folder.
  EXPECT_EQ(http.requested, std::vector<std::string>{"https://storage.test/broken.png"});
  EXPECT_TRUE(pipeline->isReady());
  const auto probe = PdfProbe::read(*pipeline->readMergedPdfBytes());
  ASSERT_EQ(probe.pages.size(), 2u);
  EXPECT_TRUE(std::none_of(probe.pages[0].text.begin(), probe.pages[0].text.end(),
                          [](unsigned char c) { return std::isalnum(c); }))
      << probe.pages[0].text;
  EXPECT_NE(probe.pages[1].text.find("still made"), std::string::npos);
  bool logged = false;
  for (const auto& line : log.lines()) logged = logged || line.starts_with("SheetPdfExport chapter 0: ");
  EXPECT_TRUE(logged);
}

// A chapter file spoilt after its preview cannot be merged: the others make
// the document, that chapter is named as failed and keeps its file.
TEST_F(SheetPdfExportPipelineTest, AChapterThatCannotBeMergedIsNamedAsFailed) {
  // Built by hand because run() installs its own preview callback, and this one has to be in place
  // before start().
  auto pipeline = std::make_shared<SheetPdfExportPipeline>(SheetPdfBuildBundle::forFolder(FolderColor::lavanda),
                                                           _dependencies);
  pipeline->appendPreview = [](std::filesystem::path file) {
    // The preview is called between the writing of a chapter and the merge, which makes it the
    // place to damage a file. The temporary stream closes at the end of the statement, so the new
    // bytes are on disk before the pipeline goes on.
    if (file.filename() == "chapter_1.pdf") std::ofstream(file, std::ios::trunc) << "spoilt";
    return tk::Future<void>::value();
  };
  tk::Log::ScopedCapture log;
  auto done = pipeline->start("Intro\n## One\nfirst body\n## Two\nsecond body\n");
  _loop.runUntilIdle();
  ASSERT_TRUE(done.isDone());
  ASSERT_EQ(pipeline->chapters().size(), 3u);
  EXPECT_EQ(pipeline->chapters()[0].status, SheetPdfExportChapterStatus::ready);
  // This chapter was generated properly; its status turns to error only when the merge fails to
  // read it.
  EXPECT_EQ(pipeline->chapters()[1].status, SheetPdfExportChapterStatus::error);
  EXPECT_EQ(pipeline->chapters()[2].status, SheetPdfExportChapterStatus::ready);
  EXPECT_TRUE(pipeline->isReady());
  EXPECT_FALSE(pipeline->isMerging());
  EXPECT_FALSE(std::filesystem::exists(directory() / "chapter_0.pdf"));
  EXPECT_TRUE(std::filesystem::exists(directory() / "chapter_1.pdf"));
  EXPECT_FALSE(std::filesystem::exists(directory() / "chapter_2.pdf"));
  const auto probe = PdfProbe::read(*pipeline->readMergedPdfBytes());
  // Three chapters give two pages: a chapter lost in the merge leaves no page, unlike one that
  // fails while being generated, which leaves a blank one.
  ASSERT_EQ(probe.pages.size(), 2u);
  EXPECT_NE(probe.pages[0].text.find("Intro"), std::string::npos);
  EXPECT_NE(probe.pages[1].text.find("second body"), std::string::npos);
  bool logged = false;
  for (const auto& line : log.lines()) logged = logged || line.starts_with("SheetPdfExport merge chapter 1: ");
  EXPECT_TRUE(logged);
  pipeline->dispose();
}

// Images that cannot be had are left out without failing the chapter: no
// signed address (not even asked for), a 404, an empty body. Web addresses
// are fetched as they are.
TEST_F(SheetPdfExportPipelineTest, ImagesThatCannotBeHadAreLeftOut) {
  // A real PNG of 40 by 30 pixels, so the images that do arrive can be decoded and laid out.
  const std::string png = [] {
    const auto bytes = tk::encodePng(tk::RasterImage(40, 30, 0xFF3366CC));
    return std::string(bytes.begin(), bytes.end());
  }();
  FixedHttpClient http(png);
  http.byUrl["https://storage.test/gone.png"] = {404, "not found"};
  http.byUrl["https://storage.test/empty.png"] = {200, ""};
  _dependencies.http = &http;
  _dependencies.signUrls = [](std::vector<std::string> paths) {
    std::vector<std::string> urls;
    // The answer keeps one entry per path, in the same order; an empty string marks a path that
    // got no signed address.
    for (const auto& path : paths) urls.push_back(path == "unsigned.png" ? "" : "https://storage.test/" + path);
    return tk::Future<std::vector<std::string>>::value(urls);
  };
  const std::string content =
      "before ![](review-sheets/ok.png) ![](unsigned.png) ![](gone.png) ![](empty.png) ![](https://web.test/w.png) "
      "after\n";

  // The loader is called on its own first, since the finished document would not show which images
  // were kept.
  auto loaded = sheetPdfLoadImageCache(_dependencies.signUrls, http, content);
  _loop.runUntilIdle();
  ASSERT_TRUE(loaded.isDone());
  std::vector<std::string> cached;
  for (const auto& [path, bytes] : loaded.get().bytesByPath) cached.push_back(path);
  // The names come out sorted by key, not in the order of the text, so the web address precedes
  // "ok.png". The stored image is keyed without its folder, while the web image keeps its full
  // address.
  EXPECT_EQ(cached, (std::vector<std::string>{"https://web.test/w.png", "ok.png"}));
  EXPECT_EQ(std::count_if(http.requested.begin(), http.requested.end(),
                          [](const std::string& url) { return url.find("unsigned") != std::string::npos; }),
            0);

  auto pipeline = run(content);
  ASSERT_EQ(pipeline->chapters().size(), 1u);
  EXPECT_EQ(pipeline->chapters()[0].status, SheetPdfExportChapterStatus::ready);
  const auto text = PdfProbe::read(*pipeline->readMergedPdfBytes()).allText();
  EXPECT_NE(text.find("before"), std::string::npos) << text;
  EXPECT_NE(text.find("after"), std::string::npos) << text;
}

TEST_F(SheetPdfExportPipelineTest, ClosingMidChapterWritesNothingMoreAndDeletesTheFolder) {
  FixedHttpClient http("x");
  _dependencies.http = &http;
  // The test holds the other end of the signing call, so the first chapter stays stuck on its
  // image until complete() is called.
  tk::Completer<std::vector<std::string>> signing;
  _dependencies.signUrls = [&signing](std::vector<std::string>) { return signing.future(); };
  auto pipeline = run("![](a.png)\n## Two\nbody\n");
  ASSERT_EQ(pipeline->chapters().size(), 2u);
  // All the slices are known from the start, even while the first one is still waiting for its
  // image.
  EXPECT_EQ(pipeline->chapters()[0].status, SheetPdfExportChapterStatus::loading);
  EXPECT_TRUE(std::filesystem::exists(directory()));
  pipeline->dispose();
  EXPECT_FALSE(std::filesystem::exists(directory()));
  // The answer arrives after the pipeline was disposed. The resumed work must notice this and
  // stop, without creating the folder again, calling the preview or moving on to the second
  // chapter.
  signing.complete(std::vector<std::string>{"https://storage.test/a.png"});
  _loop.runUntilIdle();
  EXPECT_FALSE(std::filesystem::exists(directory()));
  EXPECT_TRUE(_previewed.empty());
  EXPECT_EQ(pipeline->chapters()[1].status, SheetPdfExportChapterStatus::waiting);
}

TEST_F(SheetPdfExportPipelineTest, PrintShareAndSave) {
  auto pipeline = run("## Cours\nbody\n");
  ASSERT_TRUE(pipeline->isReady());
  // Kept as the reference that the printed and saved bytes are compared with.
  const auto document = *pipeline->readMergedPdfBytes();

  platform::plugins::RecordingPrintService printer;
  auto printed = pipeline->print(printer, "  Cours: 1/2  ");
  _loop.runUntilIdle();
  EXPECT_EQ(printed.get(), SheetPdfExportActionOutcome::done);
  ASSERT_EQ(printer.jobs.size(), 1u);
  // The name is trimmed, then the colon and the slash each become an underscore. A print job gets
  // no extension, whereas the shared and saved files end in ".pdf".
  EXPECT_EQ(printer.jobs[0].jobName, "Cours_ 1_2");
  EXPECT_EQ(printer.jobs[0].bytes, document);
  printer.answer = tl::unexpected(std::string("no printer"));
  auto failedPrint = pipeline->print(printer, "x");
  _loop.runUntilIdle();
  EXPECT_EQ(failedPrint.get(), SheetPdfExportActionOutcome::unavailable);
  // A failed action must clear the busy flag too, or the screen would stay locked after one
  // printer error.
  EXPECT_FALSE(pipeline->isBusy());

  platform::plugins::RecordingShareSheet share;
  share.closeAtOnce = true;
  auto shared = pipeline->share(share, "Cours", {});
  _loop.runUntilIdle();
  EXPECT_EQ(shared.get(), SheetPdfExportActionOutcome::done);
  ASSERT_EQ(share.shown.size(), 1u);
  EXPECT_EQ(share.shown[0].fileName, "Cours.pdf");
  share.fail("no sheet");
  auto failedShare = pipeline->share(share, "Cours", {});
  _loop.runUntilIdle();
  EXPECT_EQ(failedShare.get(), SheetPdfExportActionOutcome::unavailable);

  // Not saved (cancelled, or the dialog failed): the screen stays, and its
  // preview, emptied for the save, is drawn again.
  platform::plugins::RecordingSaveDialog dialog(_root / "saved");
  struct NotSaved {
    bool cancel;
    std::optional<std::string> error;
    SheetPdfExportActionOutcome outcome;
  };
  // Cancelling is the user's choice and counts as done, while a dialog error gives unavailable;
  // only a file that was really written gives saved.
  for (const auto& c : {NotSaved{true, std::nullopt, SheetPdfExportActionOutcome::done},
                        NotSaved{false, "disk full", SheetPdfExportActionOutcome::unavailable}}) {
    SCOPED_TRACE(c.cancel ? "cancelled" : "failed");
    dialog.cancel = c.cancel;
    dialog.error = c.error;
    _previewed.clear();
    const int released = _released;
    auto notSaved = pipeline->save(dialog, "Cours");
    _loop.runUntilIdle();
    EXPECT_EQ(notSaved.get(), c.outcome);
    // Each attempt to save empties the preview once. It is then filled again from the merged
    // document.pdf, since the chapter files no longer exist.
    EXPECT_EQ(_released, released + 1);
    EXPECT_EQ(_previewed, (std::vector<std::pair<std::string, bool>>{{"document.pdf", true}}));
    EXPECT_FALSE(pipeline->isBusy());
    EXPECT_FALSE(pipeline->isDownloading());
  }

  // The same dialog is reused with both failure settings cleared, so its request list goes on
  // growing: cancelled, failed, saved. The successful request is therefore the one at index 2.
  dialog.cancel = false;
  dialog.error.reset();
  auto saved = pipeline->save(dialog, "Cours");
  _loop.runUntilIdle();
  EXPECT_EQ(saved.get(), SheetPdfExportActionOutcome::saved);
  EXPECT_EQ(readFile(_root / "saved" / "Cours.pdf"), document);
  ASSERT_EQ(dialog.requests.size(), 3u);
  EXPECT_EQ(dialog.requests[2].allowedExtensions, std::vector<std::string>{"pdf"});

  pipeline->dispose();
  // The shared pointer keeps the object alive after dispose(), but its files are gone, so a late
  // save is answered with unavailable.
  auto gone = pipeline->save(dialog, "Cours");
  _loop.runUntilIdle();
  EXPECT_EQ(gone.get(), SheetPdfExportActionOutcome::unavailable);
}

TEST(SheetPdfFileNameTest, SanitisesTheSheetName) {
  struct Case {
    std::string name;
    std::string fileName;
  };
  // Characters not allowed in file names and the tab each become one underscore, and other text
  // such as an emoji passes unchanged. An extension already present is recognised in any case, so
  // "X.PDF" does not become "X.PDF.pdf". An empty or blank name falls back to "fiche.pdf".
  const std::vector<Case> cases{
      {"  Cours: 1/2  ", "Cours_ 1_2.pdf"},
      {"X.PDF", "X.PDF"},
      {"", "fiche.pdf"},
      {"   ", "fiche.pdf"},
      {"ab", "ab.pdf"},
      {"a\tb", "a_b.pdf"},
      {"Maths \xF0\x9F\xA7\xAE", "Maths \xF0\x9F\xA7\xAE.pdf"},
      {"a*b?c\"d<e>f|g\\h", "a_b_c_d_e_f_g_h.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(sheetPdfFileName(c.name), c.fileName) << c.name;
  EXPECT_EQ(sheetPdfSanitizeBaseName("  Cours: 1/2  "), "Cours_ 1_2");
}

TEST(SheetPdfExportChapterLabelsTest, NamesFailedChapters) {
  // Returns the key followed by its arguments instead of a real sentence, so the expected strings
  // show which message was chosen and what was put into it.
  const SheetPdfTranslate translate = [](std::string_view key, const tk::Localizations::NamedArgs& args) {
    std::string out(key);
    for (const auto& [name, value] : args) out += " " + name + "=" + value;
    return out;
  };
  SheetPdfExportChapterState intro;
  intro.slice.kind = SheetPdfChapterSliceKind::preamble;
  // The inner braces fill the slice's fields by position, so a change in their order would shift
  // these values. The 3 is the chapter number that appears as n=3 in the messages.
  SheetPdfExportChapterState third{{SheetPdfChapterSliceKind::chapter, "", false, {}, 3, {}, {}}};
  std::vector<SheetPdfExportChapterState> states{intro, third};
  // With no failed chapter the message is empty, so a caller can tell from the text alone that
  // there is nothing to show.
  EXPECT_EQ(sheetPdfExportChapterErrorMessage(states, translate), "");
  states[1].status = SheetPdfExportChapterStatus::error;
  EXPECT_EQ(sheetPdfExportChapterErrorMessage(states, translate),
            "sheet_pdf_export_chapter_error_one name=sheet_pdf_export_chapter_loading n=3");
  states[0].status = SheetPdfExportChapterStatus::error;
  // Two failures switch to the plural message, which takes one list instead of a single name. The
  // labels are translated first, then joined with a comma in chapter order.
  EXPECT_EQ(sheetPdfExportChapterErrorMessage(states, translate),
            "sheet_pdf_export_chapter_error_many list=sheet_pdf_export_chapter_preamble, "
            "sheet_pdf_export_chapter_loading n=3");
}

}  // namespace
}  // namespace quorvel
