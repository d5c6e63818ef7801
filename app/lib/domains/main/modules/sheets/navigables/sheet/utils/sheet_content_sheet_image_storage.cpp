#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <unicode/utf8.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "toolkit/base/percent_decoding.hpp"

namespace quorvel {

namespace image_storage_detail {

using sheet_content_regex::Regex;

const Regex& sizeSuffixPattern() {
  static const Regex pattern(R"(\s*=\s*(\d*)x(\d*)\s*$)");
  return pattern;
}
const Regex& markdownImagePattern() {
  static const Regex pattern(R"(!\[[^\]]*\]\(([^)]+)\))");
  return pattern;
}
const Regex& sizedImagePattern() {
  // The address stays on its line and opens with no ")": "![]()" then a
  // later "=1x)" is no sized picture.
  static const Regex pattern(R"(!\[([^\]]*)\]\(([^\s<>)][^)\r\n]*?[ \t]*=[ \t]*\d*x\d*)[ \t]*\))");
  return pattern;
}

// Where code stands in the text (fenced blocks, code spans): a picture's
// syntax there is code, left as written.
std::vector<std::pair<std::size_t, std::size_t>> codeRanges(std::string_view s) {
  namespace text = sheet_content_text;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  bool inFence = false;
  char fenceChar = 0;
  std::size_t fenceLength = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lineEnd = std::min(s.find('\n', i), s.size());
    const auto line = s.substr(i, lineEnd - i);
    if (inFence || text::isFenceOpen(line, fenceChar, fenceLength)) {
      inFence = !inFence || !text::isFenceClose(line, fenceChar, fenceLength);
      out.emplace_back(i, lineEnd);
      i = lineEnd + 1;
      continue;
    }
    // Code spans from this line on; one may run on over the next lines.
    std::size_t stop = lineEnd;
    for (std::size_t j = i; j < stop;) {
      if (s[j] == '\\') {
        j += 2;
      } else if (s[j] == '`') {
        const auto run = text::backtickRun(s, j);
        if (const auto end = text::codeSpanEnd(s, j, run)) {
          out.emplace_back(j, *end);
          j = *end;
          if (j > stop) stop = std::min(s.find('\n', j), s.size());
        } else {
          j += run;
        }
      } else {
        ++j;
      }
    }
    i = stop + 1;
  }
  return out;
}

bool isFullAddress(std::string_view text) {
  return sheet_content_text::startsWith(text, "http://") || sheet_content_text::startsWith(text, "https://");
}

bool isValidUtf8(std::string_view text) {
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::optional<double> digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace image_storage_detail

bool SheetContentSheetImageStorage::isStoragePath(std::string_view reference) {
  const auto trimmed = sheet_content_text::trim(reference);
  return !trimmed.empty() && !image_storage_detail::isFullAddress(trimmed);
}

std::string SheetContentSheetImageStorage::normalizeStoragePath(std::string_view path) {
  std::string out(path);
  if (const auto at = out.find(kBucketPrefix); at != std::string::npos) out.erase(at, kBucketPrefix.size());
  return std::string(sheet_content_text::trim(out));
}

SheetContentMarkdownImageReference SheetContentSheetImageStorage::parseMarkdownImageHref(std::string_view reference) {
  using namespace image_storage_detail;
  auto trimmed = sheet_content_text::trim(reference);
  if (trimmed.size() >= 2 && trimmed.front() == '<' && trimmed.back() == '>') {
    trimmed = sheet_content_text::trim(trimmed.substr(1, trimmed.size() - 2));
  }
  std::string text(trimmed);
  if (text.find('%') != std::string::npos) {
    // A "%" that starts no escape, or escapes that make no UTF-8, leave it as written.
    if (auto decoded = tk::percentDecode(text); decoded && isValidUtf8(*decoded)) text = std::move(*decoded);
  }
  const auto match = sizeSuffixPattern().find(text);
  if (!match) return {text, std::nullopt, std::nullopt};
  return {std::string(sheet_content_text::trim(std::string_view(text).substr(0, match->whole.begin))),
          digits(match->group(text, 1)), digits(match->group(text, 2))};
}

std::string SheetContentSheetImageStorage::normalizeImageReferencePath(std::string_view reference) {
  return normalizeStoragePath(parseMarkdownImageHref(reference).path);
}

std::optional<SheetContentImageExpectedSize> SheetContentSheetImageStorage::expectedSizeFromImageReference(
    std::string_view reference) {
  const auto parsed = parseMarkdownImageHref(reference);
  if (!parsed.width || !parsed.height || *parsed.width <= 0 || *parsed.height <= 0) return std::nullopt;
  // Digits only: a width beyond int is no size anyone meant.
  if (*parsed.width > 1e9 || *parsed.height > 1e9) return std::nullopt;
  return SheetContentImageExpectedSize{static_cast<int>(std::round(*parsed.width)),
                                       static_cast<int>(std::round(*parsed.height))};
}

std::vector<std::string> SheetContentSheetImageStorage::extractPathsFromMarkdown(std::optional<std::string_view> markdown) {
  std::vector<std::string> paths;
  if (!markdown || markdown->empty()) return paths;
  std::unordered_set<std::string> seen;
  const auto text = *markdown;
  for (auto match = image_storage_detail::markdownImagePattern().find(text); match;
       match = image_storage_detail::markdownImagePattern().find(text, match->whole.end)) {
    const auto destination = match->group(text, 1);
    if (destination.empty()) continue;
    const auto parsed = parseMarkdownImageHref(destination);
    const auto path = sheet_content_text::trim(parsed.path);
    if (path.empty() || image_storage_detail::isFullAddress(path)) continue;
    auto normalized = normalizeStoragePath(parsed.path);
    if (seen.insert(normalized).second) paths.push_back(std::move(normalized));
  }
  return paths;
}

std::string SheetContentSheetImageStorage::normalizeSizedImagesForMarkdownRead(std::string_view markdown) {
  if (markdown.empty()) return std::string(markdown);
  std::string out;
  out.reserve(markdown.size() + 16);
  std::size_t copied = 0;
  const auto& pattern = image_storage_detail::sizedImagePattern();
  std::optional<std::vector<std::pair<std::size_t, std::size_t>>> code;  // found at the first picture
  for (auto match = pattern.find(markdown); match; match = pattern.find(markdown, match->whole.end)) {
    if (!code) code = image_storage_detail::codeRanges(markdown);
    const auto at = match->whole.begin;
    if (std::any_of(code->begin(), code->end(), [&](const auto& r) { return r.first <= at && at < r.second; })) {
      if (match->whole.end == match->whole.begin) break;
      continue;
    }
    out.append(markdown.substr(copied, match->whole.begin - copied));
    out += "![";
    out += match->group(markdown, 1);
    out += "](<";
    out += sheet_content_text::trim(match->group(markdown, 2));
    out += ">)";
    copied = match->whole.end;
    if (match->whole.end == match->whole.begin) break;
  }
  out.append(markdown.substr(copied));
  return out;
}

}  // namespace quorvel
