/*
 * Makes a sheet's name usable as the file name of its PDF: blanks trimmed, forbidden characters
 * replaced, the extension added where it is lacking.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_file_name.hpp"

#include <algorithm>
#include <cctype>

namespace quorvel {

std::string sheetPdfSanitizeBaseName(std::string_view name) {
  const auto begin = name.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string_view::npos) return "fiche";
  const auto end = name.find_last_not_of(" \t\r\n\f\v");
  const std::string_view trimmed = name.substr(begin, end - begin + 1);
  std::string out;
  out.reserve(trimmed.size());
  for (const char c : trimmed) {
    // char may be signed, and a byte of an emoji would then be negative and fall under the < 32
    // test.
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of a multi-byte code point are all above 127 and kept as they are.
    const bool forbidden = byte < 32 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    out += forbidden ? '_' : c;
  }
  return out;
}

std::string sheetPdfFileName(std::string_view sheetName) {
  // Cleaned before the ending is tested: " a/b.PDF " becomes "a_b.PDF", whose lower-case copy ends
  // in ".pdf", so it comes back in its own case without a second extension.
  std::string base = sheetPdfSanitizeBaseName(sheetName);
  std::string lower = base;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.size() >= 4 && lower.ends_with(".pdf")) return base;
  return base + ".pdf";
}

}  // namespace quorvel
