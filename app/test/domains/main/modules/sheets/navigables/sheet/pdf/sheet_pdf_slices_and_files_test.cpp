/*
 * Checks two steps of a sheet's PDF export: cutting the content into slices, and joining one PDF
 * per chapter into a single document on disk. The slice tests feed text through the chapter parser
 * and look at kind, index and text of what comes out. The store tests work in a temporary
 * directory of their own and follow the order create, write a chapter, merge it, then delete.
 * Merged output is read back through a PDF probe, so page count and page text show which chapters
 * arrived and in what order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_slices.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_file_store.hpp"
#include "platform/pdf/pdf_writer.hpp"
#include "platform/pdf/testing/pdf_probe.hpp"
#include "toolkit/base/crypto.hpp"

namespace quorvel {
namespace {

// Goes through the chapter parser, so the expectations cover parser and slicer together. The
// slicer takes the raw content as well as the parsed chapters; the fullDocument case below shows
// why, as its markdown comes from there.
std::vector<SheetPdfChapterSlice> slicesOf(const std::string& content) {
  return sheetPdfChapterSlicesFromParsed(sheetContentParseChapters(content), content);
}

// An introduction and three chapters give four slices. The introduction's text loses its line end,
// while a chapter's markdown drops the "## " marker but keeps its line breaks. With an
// introduction at position 0, position and chapterIndex agree: four[3] has index 3.
TEST(SheetPdfChapterSlicesTest, CutsIntroductionAndChapters) {
  const auto four = slicesOf("Intro text\n## One\nbody 1\n## Two\nbody 2\n## Three\nbody 3\n");
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[0].kind, SheetPdfChapterSliceKind::preamble);
  EXPECT_TRUE(four[0].isFirst);
  EXPECT_EQ(four[0].text, "Intro text");
  EXPECT_EQ(four[1].kind, SheetPdfChapterSliceKind::chapter);
  EXPECT_FALSE(four[1].isFirst);
  EXPECT_EQ(four[1].chapterIndex, 1);
  EXPECT_EQ(four[1].markdown, "One\nbody 1\n");
  EXPECT_EQ(four[3].chapterIndex, 3);

  // With no introduction the first chapter carries isFirst, so the flag follows the position and
  // not the kind.
  const auto two = slicesOf("## A\nx\n## B\ny\n");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(two[0].isFirst);
  EXPECT_FALSE(two[1].isFirst);
  EXPECT_EQ(two[1].title, "B");

  // Text without chapter lines is an introduction.
  const auto intro = slicesOf("  just text  \n");
  ASSERT_EQ(intro.size(), 1u);
  EXPECT_EQ(intro[0].kind, SheetPdfChapterSliceKind::preamble);
  // Nothing parsed out of a content that is not blank: the whole of it.
  const auto whole = sheetPdfChapterSlicesFromParsed({}, "  just text  \n");
  // The fallback slice keeps the content as it was, with its outer spaces and line end, unlike the
  // introduction above.
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].kind, SheetPdfChapterSliceKind::fullDocument);
  EXPECT_EQ(whole[0].markdown, "  just text  \n");

  // Spaces, tabs and line breaks alone give no slice at all, not even the fullDocument one.
  EXPECT_TRUE(slicesOf(" \n\t\n").empty());
}

class SheetPdfExportFileStoreTest : public ::testing::Test {
 protected:
  // The uuid and the test name keep runs side by side out of each other's files. The root is
  // removed but not created, so the store has to make the missing parent directories itself.
  void SetUp() override {
    _root = std::filesystem::temp_directory_path() /
            ("sheet_pdf_store_test_" + tk::uuidV4() + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_root);
  }
  // GoogleTest runs this after a failed ASSERT too, so a broken test leaves no files behind.
  void TearDown() override { std::filesystem::remove_all(_root); }

  // One short text makes one page, which lets the tests below read a page count as a chapter
  // count.
  static std::vector<std::uint8_t> chapterPdf(const std::string& text) {
    platform::pdf::PdfTextStyle style;
    return platform::pdf::writePdf({platform::pdf::PdfBlock::text({{text, style}})}, {}).value();
  }
  // Binary mode keeps the bytes unchanged for the byte comparison. A file that can't be opened
  // gives an empty vector and no error.
  static std::vector<std::uint8_t> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path _root;
};

TEST_F(SheetPdfExportFileStoreTest, MergesChaptersInOrderAndCleansUp) {
  auto store = SheetPdfExportFileStore::create(_root, 1700000000123);
  ASSERT_TRUE(store) << store.error();
  // The number given to create becomes the end of the directory name, so exports with different
  // numbers under the same root stay apart.
  EXPECT_EQ(store->directory(), _root / "sheet_pdf_1700000000123");
  EXPECT_EQ(store->mergedFile(), store->directory() / "document.pdf");
  EXPECT_FALSE(std::filesystem::exists(store->mergedFile()));

  const auto first = chapterPdf("chapter zero");
  ASSERT_TRUE(store->writeChapter(0, first));
  EXPECT_EQ(store->chapterFile(0), store->directory() / "chapter_0.pdf");
  ASSERT_TRUE(store->mergeChapterIntoDocument(0));
  // One chapter: a byte copy.
  EXPECT_EQ(read(store->mergedFile()), first);
  // Deleting the chapter file must not cost its page: page 0 is still expected after the next
  // merge, so the document itself has to carry the earlier chapters.
  ASSERT_TRUE(store->deleteChapterFile(0));
  EXPECT_FALSE(std::filesystem::exists(store->chapterFile(0)));

  ASSERT_TRUE(store->writeChapter(1, chapterPdf("chapter one")));
  ASSERT_TRUE(store->mergeChapterIntoDocument(1));
  const auto probe = platform::pdf::testing::PdfProbe::read(read(store->mergedFile()));
  ASSERT_EQ(probe.pages.size(), 2u);
  EXPECT_NE(probe.pages[0].text.find("chapter zero"), std::string::npos);
  EXPECT_NE(probe.pages[1].text.find("chapter one"), std::string::npos);

  // A missing chapter file merges nothing.
  EXPECT_TRUE(store->mergeChapterIntoDocument(7));

  // Copied before deleteAll, so the checks afterwards look at the old path whatever the store
  // answers by then.
  const auto directory = store->directory();
  store->deleteAll();
  EXPECT_FALSE(std::filesystem::exists(directory));
  // The store still names its paths after deleteAll; it is writing that stops.
  EXPECT_EQ(store->mergedFile(), directory / "document.pdf");
  // Closed: nothing is written into the deleted directory.
  EXPECT_FALSE(store->writeChapter(2, first));
  EXPECT_FALSE(std::filesystem::exists(directory));
}

// The store has to tell "nothing merged yet", where the document is rightly absent, from "merged
// before, now gone". Treated alike, chapter 1 would become the whole document and chapter 0 would
// be lost without a word.
TEST_F(SheetPdfExportFileStoreTest, AVanishedDocumentFailsTheMergeInsteadOfDroppingChapters) {
  auto store = SheetPdfExportFileStore::create(_root, 1);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->writeChapter(0, chapterPdf("a")));
  ASSERT_TRUE(store->mergeChapterIntoDocument(0));
  std::filesystem::remove(store->mergedFile());
  ASSERT_TRUE(store->writeChapter(1, chapterPdf("b")));
  const auto merged = store->mergeChapterIntoDocument(1);
  ASSERT_FALSE(merged);
  EXPECT_NE(merged.error().find("document.pdf"), std::string::npos);
  // The failed merge must not leave a document holding just chapter 1.
  EXPECT_FALSE(std::filesystem::exists(store->mergedFile()));
}

// All chapters in one pass: an unreadable chapter is named and keeps its
// file, a missing one is passed over, a later pass appends to the document,
// and a document that cannot be read fails the pass instead of losing it.
TEST_F(SheetPdfExportFileStoreTest, MergesManyChaptersInOnePass) {
  auto store = SheetPdfExportFileStore::create(_root, 2);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->writeChapter(0, chapterPdf("chapter zero")));
  ASSERT_TRUE(store->writeChapter(1, chapterPdf("chapter one")));
  // Two bytes that are no PDF: writeChapter accepts them, and the fault shows up at the merge.
  const std::vector<std::uint8_t> broken{'n', 'o'};
  ASSERT_TRUE(store->writeChapter(2, broken));
  // Chapters 0 and 1 are merged, 2 is unreadable and 3 was never written.
  const std::vector<int> first{0, 1, 2, 3};
  const auto merged = store->mergeChaptersIntoDocument(first);
  ASSERT_TRUE(merged) << merged.error();
  // Success carries the indexes of the unreadable chapters, so a caller has to look at the list to
  // learn that the document is incomplete. Index 3 is not in it, since a missing file does not
  // count as unreadable.
  EXPECT_EQ(*merged, std::vector<int>{2});
  EXPECT_TRUE(std::filesystem::exists(store->chapterFile(2)));
  auto probe = platform::pdf::testing::PdfProbe::read(read(store->mergedFile()));
  ASSERT_EQ(probe.pages.size(), 2u);
  EXPECT_NE(probe.pages[1].text.find("chapter one"), std::string::npos);

  ASSERT_TRUE(store->writeChapter(4, chapterPdf("chapter four")));
  const std::vector<int> second{4};
  ASSERT_TRUE(store->mergeChaptersIntoDocument(second));
  probe = platform::pdf::testing::PdfProbe::read(read(store->mergedFile()));
  // Two pages from the first pass and one from the second; the unreadable chapter 2 added none.
  ASSERT_EQ(probe.pages.size(), 3u);
  EXPECT_NE(probe.pages[0].text.find("chapter zero"), std::string::npos);
  EXPECT_NE(probe.pages[2].text.find("chapter four"), std::string::npos);

  // The temporary stream closes at the end of the statement, so the garbage is on disk before the
  // next pass reads the document.
  std::ofstream(store->mergedFile(), std::ios::binary | std::ios::trunc) << "garbage";
  ASSERT_TRUE(store->writeChapter(5, chapterPdf("chapter five")));
  const std::vector<int> third{5};
  EXPECT_FALSE(store->mergeChaptersIntoDocument(third));
  // A failed pass leaves no half-made file beside the document, and chapter 5 keeps its own file,
  // so its content is not lost.
  EXPECT_FALSE(std::filesystem::exists(store->directory() / "document.pdf.next"));
  EXPECT_TRUE(std::filesystem::exists(store->chapterFile(5)));
}

}  // namespace
}  // namespace quorvel
