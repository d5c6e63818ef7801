/*
 * Keeps one export's PDF files in a directory of their own and reports each failure as text
 * instead of throwing. Chapters are written to numbered files, then joined into one document
 * through a second file that replaces the old document only when complete. `_mergedDocument`
 * records that a merge has succeeded and decides whether the next one starts a document or extends
 * it. `_closed` is set once, by `deleteAll`, and makes later writes, merges and reads return an
 * error.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_file_store.hpp"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/pdf/pdf_merge.hpp"

namespace quorvel {

namespace sheet_pdf_export_file_store_detail {

tl::expected<std::vector<std::uint8_t>, std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return tl::make_unexpected("cannot read " + path.filename().string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The end of the file also stops the iterators, so `bad` is what tells a read error from a
  // normal end.
  if (in.bad()) return tl::make_unexpected("cannot read " + path.filename().string());
  return bytes;
}

tl::expected<void, std::string> writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may fail only when they reach the file, so the flush has to come before the
  // stream is tested.
  out.flush();
  if (!out) return tl::make_unexpected("cannot write " + path.filename().string());
  return {};
}

tl::unexpected<std::string> closedError() { return tl::make_unexpected(std::string("export closed")); }

}  // namespace sheet_pdf_export_file_store_detail

tl::expected<SheetPdfExportFileStore, std::string> SheetPdfExportFileStore::create(
    const std::filesystem::path& temporaryRoot, std::int64_t nowMillis) {
  auto directory = temporaryRoot / ("sheet_pdf_" + std::to_string(nowMillis));
  std::error_code error;
  // The error code overload keeps failures out of exceptions; a directory that already exists is
  // no error here.
  std::filesystem::create_directories(directory, error);
  if (error) return tl::make_unexpected("cannot create " + directory.string() + ": " + error.message());
  return SheetPdfExportFileStore(std::move(directory));
}

std::filesystem::path SheetPdfExportFileStore::chapterFile(int index) const {
  return _directory / ("chapter_" + std::to_string(index) + ".pdf");
}

std::filesystem::path SheetPdfExportFileStore::mergedFile() const {
  return _mergedDocument ? *_mergedDocument : _directory / "document.pdf";
}

tl::expected<void, std::string> SheetPdfExportFileStore::writeChapter(int index, std::span<const std::uint8_t> bytes) {
  if (_closed) return sheet_pdf_export_file_store_detail::closedError();
  return sheet_pdf_export_file_store_detail::writeFile(chapterFile(index), bytes);
}

tl::expected<void, std::string> SheetPdfExportFileStore::mergeChapterIntoDocument(int index) {
  // Runs the batch merge with one index, so a non-empty answer can only mean that this chapter
  // could not be read.
  const int indices[] = {index};
  auto merged = mergeChaptersIntoDocument(indices);
  if (!merged) return tl::make_unexpected(merged.error());
  if (!merged->empty()) return tl::make_unexpected("cannot read " + chapterFile(index).filename().string());
  return {};
}

tl::expected<std::vector<int>, std::string> SheetPdfExportFileStore::mergeChaptersIntoDocument(
    std::span<const int> indices) {
  using namespace sheet_pdf_export_file_store_detail;
  if (_closed) return closedError();
  std::error_code error;
  std::vector<int> present;
  for (const int index : indices) {
    if (std::filesystem::exists(chapterFile(index), error)) present.push_back(index);
  }
  if (present.empty()) return std::vector<int>{};
  const auto target = _directory / "document.pdf";
  // With no document yet and a single chapter there is nothing to join, so the file is copied as
  // it is.
  if (!_mergedDocument && present.size() == 1) {
    const auto chapter = chapterFile(present.front());
    std::filesystem::copy_file(chapter, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return tl::make_unexpected("cannot copy " + chapter.filename().string() + ": " + error.message());
    _mergedDocument = target;
    return std::vector<int>{};
  }
  std::vector<std::string> inputs;
  if (_mergedDocument) {
    if (!std::filesystem::exists(*_mergedDocument, error)) {
      return tl::make_unexpected(std::string("document.pdf is gone: its chapters would be lost"));
    }
    inputs.push_back(_mergedDocument->string());
  }
  // 1 when the document leads the inputs, else 0: the shift between positions in `inputs` and in
  // `present`.
  const std::size_t firstChapter = inputs.size();
  for (const int index : present) inputs.push_back(chapterFile(index).string());
  // From files to a file: pages are read while the document is written, the
  // documents' bytes are never held.
  const auto next = _directory / "document.pdf.next";
  auto merged = platform::pdf::mergePdfFileList(inputs, next.string());
  // Input 0 is the document itself here. If it was skipped, the result would lack all earlier
  // chapters, so the merge counts as failed.
  const bool documentLost = merged && firstChapter == 1 && !merged->skipped.empty() && merged->skipped.front() == 0;
  if (!merged || documentLost) {
    std::filesystem::remove(next, error);
    return tl::make_unexpected(merged ? std::string("document.pdf cannot be read") : merged.error());
  }
  if (_closed) return closedError();
  // The old document is one of the inputs, so the output needs another name until this point; a
  // failure before it leaves document.pdf as it was.
  std::filesystem::rename(next, target, error);
  if (error) return tl::make_unexpected("cannot replace document.pdf: " + error.message());
  _mergedDocument = target;
  std::vector<int> unread;
  // With a document and chapters 2 and 5, the inputs are document, 2, 5; skipped position 2 gives
  // present[1], chapter 5.
  for (const std::size_t skipped : merged->skipped) unread.push_back(present[skipped - firstChapter]);
  return unread;
}

tl::expected<void, std::string> SheetPdfExportFileStore::deleteChapterFile(int index) {
  std::error_code error;
  // Removing a file that does not exist sets no error, so a chapter that was never written passes.
  std::filesystem::remove(chapterFile(index), error);
  if (error) return tl::make_unexpected("cannot delete chapter " + std::to_string(index) + ": " + error.message());
  return {};
}

tl::expected<std::vector<std::uint8_t>, std::string> SheetPdfExportFileStore::readMergedDocument() const {
  if (_closed) return sheet_pdf_export_file_store_detail::closedError();
  return sheet_pdf_export_file_store_detail::readFile(mergedFile());
}

void SheetPdfExportFileStore::deleteAll() {
  // Closed first, and kept closed even if the removal fails, since its error is not reported.
  _closed = true;
  std::error_code error;
  std::filesystem::remove_all(_directory, error);
  _mergedDocument.reset();
}

}  // namespace quorvel
