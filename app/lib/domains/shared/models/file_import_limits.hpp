#pragma once

#include "app/lib/domains/shared/models/file_import_limit.hpp"

namespace quorvel {

// Import limits per creation kind.
class FileImportLimits {
 public:
  FileImportLimits(FileImportLimit fromScan, FileImportLimit fromDoc, FileImportLimit fromImg)
      : _fromScan(fromScan), _fromDoc(fromDoc), _fromImg(fromImg) {}

  static FileImportLimits fromJson(const Json& json);

  // Scanned pages.
  [[nodiscard]] const FileImportLimit& fromScan() const { return _fromScan; }
  // PDF documents.
  [[nodiscard]] const FileImportLimit& fromDoc() const { return _fromDoc; }
  // Photos from the gallery.
  [[nodiscard]] const FileImportLimit& fromImg() const { return _fromImg; }

 private:
  FileImportLimit _fromScan;
  FileImportLimit _fromDoc;
  FileImportLimit _fromImg;
};

}  // namespace quorvel
