/*
 * Turns a request's segments into one text with sorted style ranges, and hashes layout requests.
 * StyledText::from cleans each segment with validUtf8 before it counts bytes, so starts and
 * styleAt refer to the cleaned text, not to the input. The request hash builds on hashSegments,
 * which builds on hashStyle; each folds its fields into a running seed.
 */
#include "toolkit/text/detail/styled_text.hpp"

#include <algorithm>
#include <functional>
#include <string_view>

namespace tk::detail {

namespace {

// The old seed is shifted into the sum, so the order of the values matters, not just which values
// they are.
void combineHash(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The length of the valid UTF-8 sequence at `i`, or 0.
std::size_t validSequenceAt(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the second byte's range depends on the lead: E0 80 80 has the right shape but fails
  // because 0x80 is below 0xA0.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below: a sequence cut off by the end of the text counts as invalid.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  std::size_t validFrom = 0;
  // Valid stretches are copied in one piece, and scanning resumes one byte after a bad one: E2 80
  // 41 gives two U+FFFD and then "A", 7 bytes from 3.
  while (i < text.size()) {
    const std::size_t length = validSequenceAt(text, i);
    if (length == 0) {
      out.append(text.substr(validFrom, i - validFrom));
      out += "\xEF\xBF\xBD";
      validFrom = ++i;
    } else {
      i += length;
    }
  }
  out.append(text.substr(validFrom));
  return out;
}

StyledText StyledText::from(const std::vector<TextSegment>& segments) {
  StyledText result;
  for (const TextSegment& segment : segments) {
    if (segment.text.empty()) continue;
    // Taken from the cleaned text, since cleaning can make a segment longer.
    const int start = static_cast<int>(result.text.size());
    result.text += validUtf8(segment.text);
    if (result.styles.empty() || !(result.styles.back() == segment.style)) {
      result.starts.push_back(start);
      result.styles.push_back(segment.style);
    }
  }
  // Without any text, the first segment's style is kept so that an empty paragraph still has a
  // font size and height.
  if (result.styles.empty()) {
    result.starts.push_back(0);
    result.styles.push_back(segments.empty() ? ResolvedTextStyle{} : segments.front().style);
  }
  result.starts.front() = 0;
  return result;
}

std::size_t StyledText::styleAt(int byte) const {
  // With starts {0, 5}, byte 4 gives style 0, and byte 5 or 99 gives style 1.
  const auto it = std::upper_bound(starts.begin(), starts.end(), byte);
  return it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin() - 1);
}

// Of a shadow only the colour counts, and of the foreground only its presence; styles that differ
// just there share a hash and must be told apart by equality.
std::size_t hashStyle(const ResolvedTextStyle& style) {
  std::size_t seed = std::hash<std::string>{}(style.fontFamily);
  combineHash(seed, std::hash<double>{}(style.fontSize));
  combineHash(seed, static_cast<std::size_t>(style.fontWeight));
  combineHash(seed, style.italic ? 1 : 0);
  combineHash(seed, style.color.value);
  combineHash(seed, std::hash<double>{}(style.letterSpacing));
  combineHash(seed, style.height ? std::hash<double>{}(*style.height) : 0x51);
  combineHash(seed, static_cast<std::size_t>(style.decoration));
  combineHash(seed, style.decorationColor.value);
  combineHash(seed, style.foreground ? 0x9E : 0);
  combineHash(seed, style.background ? style.background->value : 0x5B);
  for (const Shadow& shadow : style.shadows) combineHash(seed, shadow.color.value);
  return seed;
}

std::size_t hashSegments(const std::vector<TextSegment>& segments) {
  std::size_t seed = segments.size();
  for (const TextSegment& segment : segments) {
    combineHash(seed, std::hash<std::string>{}(segment.text));
    combineHash(seed, hashStyle(segment.style));
  }
  return seed;
}

std::size_t TextLayoutRequestHash::operator()(const TextLayoutRequest& request) const {
  std::size_t seed = hashSegments(request.segments);
  combineHash(seed, std::hash<double>{}(request.maxWidth));
  combineHash(seed, request.maxLines ? static_cast<std::size_t>(*request.maxLines) : 0x7fffffff);
  combineHash(seed, (request.ellipsis ? 1U : 0U) | (request.softWrap ? 2U : 0U));
  combineHash(seed, static_cast<std::size_t>(request.align));
  combineHash(seed, std::hash<double>{}(request.textScale));
  return seed;
}

}  // namespace tk::detail
