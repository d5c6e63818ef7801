#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_image_reference.hpp"

namespace quorvel {

// Reading the image references of sheet content: storage paths in the
// "review-sheets" bucket or full addresses, in angle brackets or not,
// percent-encoded or not, with an optional " =WxH" size suffix.
class SheetContentSheetImageStorage {
 public:
  SheetContentSheetImageStorage() = delete;

  static constexpr std::string_view kBucketPrefix = "review-sheets/";

  // Not empty once trimmed, and not a full "http://" or "https://" address.
  static bool isStoragePath(std::string_view reference);
  // Without the first "review-sheets/" and trimmed.
  static std::string normalizeStoragePath(std::string_view path);
  // A "%" that starts no valid escape leaves the reference undecoded.
  static SheetContentMarkdownImageReference parseMarkdownImageHref(std::string_view reference);
  // The key under which a storage path is signed and cached.
  static std::string normalizeImageReferencePath(std::string_view reference);
  // Both sides given and above 0, rounded half away from zero.
  static std::optional<SheetContentImageExpectedSize> expectedSizeFromImageReference(std::string_view reference);
  // The distinct normalized storage paths of the text's images, first seen first.
  static std::vector<std::string> extractPathsFromMarkdown(std::optional<std::string_view> markdown);
  // Sized images rewritten with an angle-bracket destination, which a
  // CommonMark parser reads whole, blank and suffix included.
  // Code spans, fenced code and display-maths blocks keep their text.
  static std::string normalizeSizedImagesForMarkdownRead(std::string_view markdown);

  // A sized image written at `at` ("![alt](path =WxH)"): where its
  // alternative text ends (at the "]"), its destination and suffix trimmed,
  // and where it ends. For a reader that knows the context itself.
  struct SizedImageSyntax {
    std::size_t altEnd = 0;
    std::string_view destination;
    std::size_t end = 0;
  };
  static std::optional<SizedImageSyntax> sizedImageAt(std::string_view markdown, std::size_t at);
};

}  // namespace quorvel
