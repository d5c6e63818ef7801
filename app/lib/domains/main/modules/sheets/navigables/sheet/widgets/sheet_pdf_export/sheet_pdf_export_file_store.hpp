#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace quorvel {

// The temporary directory of one export: chapter files ("chapter_<i>.pdf"),
// each merged into "document.pdf" and then deleted. After `deleteAll` the
// store refuses every further file step, so nothing is written into a
// directory that is gone.
class SheetPdfExportFileStore {
 public:
  // "<temporaryRoot>/sheet_pdf_<nowMillis>", created with its parents.
  static tl::expected<SheetPdfExportFileStore, std::string> create(const std::filesystem::path& temporaryRoot,
                                                                   std::int64_t nowMillis);

  const std::filesystem::path& directory() const { return _directory; }
  std::filesystem::path chapterFile(int index) const;
  // The merged document once a chapter was merged, else where it will be.
  std::filesystem::path mergedFile() const;
  bool hasMergedDocument() const { return _mergedDocument.has_value(); }

  tl::expected<void, std::string> writeChapter(int index, std::span<const std::uint8_t> bytes);
  // The first chapter becomes the document byte for byte; later ones are
  // appended page by page. A document that vanished after a merge fails the
  // merge rather than restarting it without its earlier chapters.
  tl::expected<void, std::string> mergeChapterIntoDocument(int index);
  // The same for several chapters in one pass over their files, so that the
  // document is written once and not rebuilt per chapter. Missing chapter
  // files are passed over; the answer names the chapters whose file could
  // not be read (they are not in the document, their files stay).
  tl::expected<std::vector<int>, std::string> mergeChaptersIntoDocument(std::span<const int> indices);
  tl::expected<void, std::string> deleteChapterFile(int index);
  tl::expected<std::vector<std::uint8_t>, std::string> readMergedDocument() const;
  // Removes the directory and everything in it; the store is closed.
  void deleteAll();
  bool closed() const { return _closed; }

 private:
  explicit SheetPdfExportFileStore(std::filesystem::path directory) : _directory(std::move(directory)) {}
  std::filesystem::path _directory;
  std::optional<std::filesystem::path> _mergedDocument;
  bool _closed = false;
};

}  // namespace quorvel
