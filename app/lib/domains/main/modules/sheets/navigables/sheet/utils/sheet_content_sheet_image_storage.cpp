/*
 * Reads image references out of sheet Markdown and reduces them to storage paths and sizes.
 * parseMarkdownImageHref does the shared work of unwrapping, decoding and splitting off the size;
 * the path key, the expected size and the path list are all built on it. A second part deals with
 * the syntax of sized images: it rewrites them with angle brackets, skipping what codeRanges finds
 * to be code, or reads one at a given place. Nothing is kept between calls but the compiled
 * patterns.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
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

// Either side may be missing: "=300x" leaves the second group empty and "=x200" the first. The
// match includes the blanks before "=", so cutting at its start leaves the bare path.
const Regex& sizeSuffixPattern() {
  static const Regex pattern(R"(\s*=\s*(\d*)x(\d*)\s*$)");
  return pattern;
}
const Regex& markdownImagePattern() {
  static const Regex pattern(R"(!\[[^\]]*\]\(([^)]+)\))");
  return pattern;
}
// Group 1 is the alternative text, group 2 the address with its suffix. An address opening with
// "<" does not match, so an image already rewritten is not wrapped a second time.
const Regex& sizedImagePattern() {
  // The address stays on its line and opens with no ")": "![]()" then a
  // later "=1x)" is no sized picture.
  static const Regex pattern(R"(!\[([^\]]*)\]\(([^\s<>)][^)\r\n]*?[ \t]*=[ \t]*\d*x\d*)[ \t]*\))");
  return pattern;
}

// Where code stands in the text (fenced blocks, display-maths blocks, code
// spans), in order: a picture's syntax there is code, left as written.
std::vector<std::pair<std::size_t, std::size_t>> codeRanges(std::string_view s) {
  namespace text = sheet_content_text;
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  text::BlockLines lines;
  std::size_t blockStart = 0;
  // Only lines holding "```" or "~~~" after at most three blanks, or a "$"
  // at their start, can open or close a block: those are found by search,
  // without walking every line.
  auto ticks = s.find("```");
  auto tildes = s.find("~~~");
  auto dollar = s.find('$');
  std::size_t done = 0;  // lines before this are read
  while (ticks != std::string_view::npos || tildes != std::string_view::npos || dollar != std::string_view::npos) {
    // A marker that is not found is npos, the largest value, so the minimum is the nearest one
    // still to come.
    const auto at = std::min({ticks, tildes, dollar});
    const auto lineStart = at == 0 ? 0 : s.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const auto lineEnd = std::min(s.find('\n', at), s.size());
    if (lineStart >= done && at - lineStart <= 3 &&
        s.substr(lineStart, at - lineStart).find_first_not_of(' ') == std::string_view::npos) {
      const bool wasOpen = lines.open();
      const bool taken = lines.take(s.substr(lineStart, lineEnd - lineStart));
      if (!wasOpen && lines.open()) blockStart = lineStart;
      // The range includes the closing line when the block took it, and stops before that line
      // when it did not.
      if (wasOpen && !lines.open()) blocks.emplace_back(blockStart, taken ? lineEnd : lineStart);
    }
    // Further markers on the same line are skipped, as the line has been read whole. On the last
    // line done is one past the size, where find gives npos, and the loop ends.
    done = lineEnd + 1;
    if (ticks != std::string_view::npos && ticks < done) ticks = s.find("```", done);
    if (tildes != std::string_view::npos && tildes < done) tildes = s.find("~~~", done);
    if (dollar != std::string_view::npos && dollar < done) dollar = s.find('$', done);
  }
  // A block that is never closed reaches to the end of the text.
  if (lines.open()) blocks.emplace_back(blockStart, s.size());
  // Code spans between the blocks.
  std::vector<std::pair<std::size_t, std::size_t>> out;
  auto block = blocks.begin();
  for (auto j = s.find('`'); j != std::string_view::npos;) {
    while (block != blocks.end() && block->second <= j) out.push_back(*block++);
    // A backtick inside a block opens no span, so the search resumes at the block's end. The block
    // itself is added once a later backtick passes it, or after the loop; this keeps the ranges in
    // order.
    if (block != blocks.end() && block->first <= j) {
      j = s.find('`', block->second);
      continue;
    }
    const auto run = text::backtickRun(s, j);
    // An odd number of backslashes escapes the first backtick, so the search moves on by one and
    // the rest of the run may still open a span. An unescaped run that finds no end is stepped
    // over whole.
    std::size_t backslashes = 0;
    while (backslashes < j && s[j - 1 - backslashes] == '\\') ++backslashes;
    const auto end = backslashes % 2 == 0 ? text::codeSpanEnd(s, j, run) : std::nullopt;
    if (end) out.emplace_back(j, *end);
    j = s.find('`', end ? *end : j + (backslashes % 2 == 0 ? run : 1));
  }
  out.insert(out.end(), block, blocks.end());
  return out;
}

bool isFullAddress(std::string_view text) {
  return sheet_content_text::startsWith(text, "http://") || sheet_content_text::startsWith(text, "https://");
}

// Percent-decoding can yield any bytes, so the result is checked before use. U8_NEXT advances i
// itself and gives a negative c for an ill-formed sequence.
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

// Takes text made of digits alone, as the size groups supply it; empty means the side was not
// given. A double lets an overlong number grow without the undefined overflow of an int.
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
  // The prefix is removed wherever it first occurs, not just at the start: "a/review-sheets/b.png"
  // becomes "a/b.png".
  if (const auto at = out.find(kBucketPrefix); at != std::string::npos) out.erase(at, kBucketPrefix.size());
  return std::string(sheet_content_text::trim(out));
}

// The order matters: brackets go first, then escapes, then the size, since the blank before the
// suffix may itself be encoded. "<a.png%20=300x200>" gives the path "a.png", width 300 and height
// 200.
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

// Different spellings of one image end in the same key: "<review-sheets/a%20b.png =10x20>" and "a
// b.png" both give "a b.png".
std::string SheetContentSheetImageStorage::normalizeImageReferencePath(std::string_view reference) {
  return normalizeStoragePath(parseMarkdownImageHref(reference).path);
}

std::optional<SheetContentImageExpectedSize> SheetContentSheetImageStorage::expectedSizeFromImageReference(
    std::string_view reference) {
  const auto parsed = parseMarkdownImageHref(reference);
  if (!parsed.width || !parsed.height || *parsed.width <= 0 || *parsed.height <= 0) return std::nullopt;
  // Digits only: a width beyond int is no size anyone meant.
  if (*parsed.width > 1e9 || *parsed.height > 1e9) return std::nullopt;
  // The limit above has to come first, because converting a double outside the range of int is
  // undefined.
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
    // Duplicates are judged after normalizing, so "review-sheets/a.png" and "a.png =10x20" are
    // listed once. Images written inside code are listed too, as codeRanges is not asked here.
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
  for (std::size_t from = 0; from <= markdown.size();) {
    const auto match = pattern.find(markdown, from);
    if (!match) break;
    if (!code) code = image_storage_detail::codeRanges(markdown);
    // A picture's syntax that starts in code, or runs into it, is no picture:
    // the search goes on after the code, or after the "!".
    const auto at = match->whole.begin;
    // Finds the first range starting after the picture, so the one before it is the last that
    // starts at or ahead of the picture. This relies on codeRanges giving its ranges in order.
    const auto next = std::upper_bound(code->begin(), code->end(), at,
                                       [](std::size_t a, const auto& r) { return a < r.first; });
    if (next != code->begin() && at < std::prev(next)->second) {
      from = std::prev(next)->second;
      continue;
    }
    if (next != code->end() && next->first < match->whole.end) {
      from = at + 1;
      continue;
    }
    // The text since the last rewritten picture is copied unchanged, skipped pictures included.
    // Then "![a](p.png =10x20)" is written as "![a](<p.png =10x20>)".
    out.append(markdown.substr(copied, match->whole.begin - copied));
    out += "![";
    out += match->group(markdown, 1);
    out += "](<";
    out += sheet_content_text::trim(match->group(markdown, 2));
    out += ">)";
    copied = match->whole.end;
    if (match->whole.end == match->whole.begin) break;
    from = match->whole.end;
  }
  out.append(markdown.substr(copied));
  return out;
}

// The match must start exactly at the given place. For "![a](p =1x2)" at 0, altEnd is 3, the
// destination "p =1x2" and end 12. The destination is a view into the Markdown, which must outlive
// it.
std::optional<SheetContentSheetImageStorage::SizedImageSyntax> SheetContentSheetImageStorage::sizedImageAt(
    std::string_view markdown, std::size_t at) {
  const auto match = image_storage_detail::sizedImagePattern().matchAt(markdown, at);
  // groups counts from 0 while group() counts from 1, so groups[0] is the alternative text.
  if (!match || !match->groups[0]) return std::nullopt;
  return SizedImageSyntax{.altEnd = match->groups[0]->end,
                          .destination = sheet_content_text::trim(match->group(markdown, 2)),
                          .end = match->whole.end};
}

}  // namespace quorvel
