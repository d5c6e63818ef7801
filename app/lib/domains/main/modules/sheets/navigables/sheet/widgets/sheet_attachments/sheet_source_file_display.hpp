#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"

namespace platform {
class HttpClient;
}

namespace quorvel {

class ReviewSheetsManager;

// One source file of a sheet that can be shown: its display address, the
// picture that stands for it (the address itself for an image, the PNG of
// its first page as a data address for a document) and whether it is a
// document.
struct SheetSourceFileDisplay {
  std::string address;
  std::string image;
  bool isDocument = false;

  friend bool operator==(const SheetSourceFileDisplay&, const SheetSourceFileDisplay&) = default;

  // The displayable files: the images first, then the documents, each list
  // signed at once and then downloaded and tested one after another. Paths
  // that cannot be signed, downloaded, decoded or rasterized are left out.
  static tk::Future<std::vector<SheetSourceFileDisplay>> resolve(std::shared_ptr<ReviewSheetsManager> sheets,
                                                                 std::shared_ptr<platform::HttpClient> http,
                                                                 std::vector<std::string> imagePaths,
                                                                 std::vector<std::string> documentPaths);
  // True when the address answers 200 with a body in a common raster format.
  static tk::Future<bool> isDisplayableSourceImage(std::shared_ptr<platform::HttpClient> http, std::string address);
  // The first page of the PDF at the address drawn at 120 dpi as PNG bytes;
  // nothing on any failure.
  static tk::Future<std::optional<std::vector<std::uint8_t>>> pdfFirstPagePreview(
      std::shared_ptr<platform::HttpClient> http, std::string address);
  // The bytes at the address when it answers 200 with a body; nothing otherwise.
  static tk::Future<std::optional<std::vector<std::uint8_t>>> download(std::shared_ptr<platform::HttpClient> http,
                                                                       std::string address);
  // "data:image/png;base64,…": an in-memory picture the image views can load.
  static std::string pngDataAddress(const std::vector<std::uint8_t>& png);

  static constexpr double kPreviewDpi = 120;
};

}  // namespace quorvel
