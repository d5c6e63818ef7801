/*
 * Appends small generated PDFs to the export preview and checks which pages it then holds.
 * pdfOfPages() writes a PDF into the test's own temporary folder, and append() passes its path to
 * _pages and runs the event loop until idle, so the checks that follow see the finished work. The
 * two callbacks tie the preview to the fixture: _alive says whether the owner still exists, and
 * _changes counts the notifications. Pages add up from one append to the next until the cap, so
 * the order of the calls inside a test matters.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_preview_pages.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/pdf/pdf_writer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

class SheetPdfExportPreviewPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _directory = std::filesystem::temp_directory_path() / ("sheet_pdf_preview_pages_test_" + tk::uuidV4());
    std::filesystem::create_directories(_directory);
  }
  void TearDown() override { std::filesystem::remove_all(_directory); }

  std::filesystem::path pdfOfPages(const std::string& name, int pages) {
    std::vector<platform::pdf::PdfBlock> blocks;
    // One gap is 800 high and a page about 842, so two do not fit together and the number of gaps
    // is the number of pages.
    for (int i = 0; i < pages; ++i) blocks.push_back(platform::pdf::PdfBlock::gap(800));
    const auto bytes = platform::pdf::writePdf(blocks, {}).value();
    const auto path = _directory / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  void append(const std::filesystem::path& file) {
    auto done = _pages.appendFile(file, [this] { return _alive; }, [this] { ++_changes; });
    _loop.runUntilIdle();
    EXPECT_TRUE(done.isDone());
  }

  tk::FakeClock _clock;
  tk::EventLoop _loop{_clock};
  std::filesystem::path _directory;
  SheetPdfExportPreviewPages _pages;
  bool _alive = true;
  int _changes = 0;
};

TEST_F(SheetPdfExportPreviewPagesTest, KeepsAtMostFortyPagesAt72Dpi) {
  append(pdfOfPages("first.pdf", 3));
  ASSERT_EQ(_pages.pages().size(), 3u);
  EXPECT_NEAR(_pages.pages()[0].width, 595, 1);
  EXPECT_NEAR(_pages.pages()[0].height, 842, 1);
  EXPECT_FALSE(_pages.isAppending());
  // Three pages were added, so the bound asks for at least one notification beyond one per page.
  EXPECT_GE(_changes, 4);

  // 3 + 42 would be 45 pages: the cap cuts this file short after 37 of its own.
  append(pdfOfPages("long.pdf", 42));
  EXPECT_EQ(_pages.pages().size(), 40u);
  EXPECT_TRUE(_pages.isCapped());
  append(pdfOfPages("later.pdf", 1));
  EXPECT_EQ(_pages.pages().size(), 40u);

  _pages.clear();
  EXPECT_TRUE(_pages.pages().empty());
  EXPECT_FALSE(_pages.isCapped());
  append(pdfOfPages("again.pdf", 2));
  EXPECT_EQ(_pages.pages().size(), 2u);
}

TEST_F(SheetPdfExportPreviewPagesTest, StopsWhenGoneAndSkipsUnreadableFiles) {
  _alive = false;
  append(pdfOfPages("a.pdf", 2));
  EXPECT_TRUE(_pages.pages().empty());

  _alive = true;
  // The capture starts after the first append, so it holds only what the two unreadable files log.
  tk::Log::ScopedCapture log;
  const auto junk = _directory / "junk.pdf";
  std::ofstream(junk) << "not a pdf";
  append(junk);
  append(_directory / "missing.pdf");
  EXPECT_TRUE(_pages.pages().empty());
  EXPECT_FALSE(_pages.isAppending());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_TRUE(log.lines().back().starts_with("SheetPdfExportIncrementalPreview append: ")) << log.lines().back();
}

}  // namespace
}  // namespace quorvel
