/*
 * Implements styled text as a value: the editing methods leave their object alone and build a new
 * text from adjusted bytes and spans. They may hand over spans that overlap, touch, are empty or
 * run past the end, because the constructor measures the text and then normalizes the spans.
 * Offsets are in UTF-16 units and are turned into byte indexes only where the UTF-8 string is cut.
 */
#include "toolkit/editor/attributed_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "toolkit/text/detail/utf16_index.hpp"

namespace tk::editor {

namespace attributed_text_detail {

// The length in UTF-16 units, stepping over characters by their lead bytes as
// tk::detail::Utf16Index does, without its tables.
int utf16Length(std::string_view text) {
  int units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Eight ASCII bytes at a time: most text is.
    if (i + 8 <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      // The mask picks the top bit of all eight bytes, which is clear just for ASCII, so the test
      // does not depend on byte order. One ASCII byte is one UTF-16 unit.
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        units += 8;
        continue;
      }
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      ++units;
      continue;
    }
    // The lead byte alone gives the length, so the text must be valid UTF-8. A lead of 0xC3 means
    // 2 bytes and 1 unit, 0xE2 means 3 bytes and 1 unit, and 0xF0 means 4 bytes and 2 units, a
    // surrogate pair.
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    i += length;
    units += length == 4 ? 2 : 1;
  }
  return units;
}

}  // namespace attributed_text_detail

AttributedText::AttributedText(std::string text, std::vector<AttributionSpan> spans)
    : _text(std::move(text)), _spans(std::move(spans)) {
  // The length must be known before normalize(), which clamps the spans to it.
  _length = attributed_text_detail::utf16Length(_text);
  normalize();
}

void AttributedText::normalize() {
  if (_spans.empty()) return;
  // In place: clamped, empty spans dropped, then merged per attribution where
  // they overlap or touch.
  std::size_t kept = 0;
  for (auto& span : _spans) {
    span.start = std::clamp(span.start, 0, _length);
    span.end = std::clamp(span.end, 0, _length);
    if (span.start >= span.end) continue;
    // A span already in its place is skipped, since moving a string onto itself may lose its
    // contents.
    if (&_spans[kept] != &span) _spans[kept] = std::move(span);
    ++kept;
  }
  _spans.resize(kept);
  if (kept < 2) return;
  // Grouping by attribution and then by start puts spans that can merge next to each other, so one
  // pass is enough.
  std::sort(_spans.begin(), _spans.end(), [](const AttributionSpan& a, const AttributionSpan& b) {
    if (a.attribution != b.attribution) return a.attribution < b.attribution;
    if (a.start != b.start) return a.start < b.start;
    return a.end < b.end;
  });
  std::size_t merged = 0;
  for (std::size_t i = 1; i < _spans.size(); ++i) {
    auto& last = _spans[merged];
    // Equality counts as touching: bold [0,3) and bold [3,5) become bold [0,5).
    if (_spans[i].attribution == last.attribution && _spans[i].start <= last.end) {
      // A later span may end earlier: after [0,9), [2,4) must not shorten the end to 4.
      last.end = std::max(last.end, _spans[i].end);
    } else if (++merged != i) {
      _spans[merged] = std::move(_spans[i]);
    }
  }
  _spans.resize(merged + 1);
  // The order covers all the fields, so the same spans end up in the same sequence however they
  // were added. The defaulted comparison of texts relies on this.
  std::sort(_spans.begin(), _spans.end(), [](const AttributionSpan& a, const AttributionSpan& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;  // outer spans first, as nested markers open
    return a.attribution < b.attribution;
  });
}

std::set<Attribution> AttributedText::attributionsAt(int offset) const {
  std::set<Attribution> out;
  for (const auto& span : _spans) {
    if (span.start <= offset && offset < span.end) out.insert(span.attribution);
  }
  return out;
}

bool AttributedText::hasAttributionsThroughout(const std::set<Attribution>& attributions, int start, int end) const {
  start = std::clamp(start, 0, _length);
  end = std::clamp(end, 0, _length);
  if (start >= end) return false;
  // An empty set passes this loop and gives true for a range that is not empty.
  for (const auto& attribution : attributions) {
    // Spans of one attribution are merged, so one span must cover the range.
    const bool covered = std::any_of(_spans.begin(), _spans.end(), [&](const AttributionSpan& s) {
      return s.attribution == attribution && s.start <= start && end <= s.end;
    });
    if (!covered) return false;
  }
  return true;
}

AttributedText AttributedText::withAttribution(const Attribution& attribution, int start, int end) const {
  auto spans = _spans;
  spans.push_back({attribution, start, end});
  return AttributedText(_text, std::move(spans));
}

AttributedText AttributedText::withoutAttribution(const Attribution& attribution, int start, int end) const {
  std::vector<AttributionSpan> spans;
  for (const auto& span : _spans) {
    // Spans of other attributions or outside the range stay whole. Otherwise the parts on either
    // side remain: taking [3,5) out of [0,9) leaves [0,3) and [5,9).
    if (span.attribution != attribution || span.end <= start || end <= span.start) {
      spans.push_back(span);
      continue;
    }
    if (span.start < start) spans.push_back({attribution, span.start, start});
    if (end < span.end) spans.push_back({attribution, end, span.end});
  }
  return AttributedText(_text, std::move(spans));
}

AttributedText AttributedText::toggled(const std::set<Attribution>& attributions, int start, int end) const {
  // Decided once, before anything changes. If bold covers half the range, the first toggle fills
  // the rest and the second removes it all. An empty range takes the adding path, where
  // normalization drops the empty spans.
  const bool remove = hasAttributionsThroughout(attributions, start, end);
  AttributedText out = *this;
  for (const auto& attribution : attributions) {
    out = remove ? out.withoutAttribution(attribution, start, end) : out.withAttribution(attribution, start, end);
  }
  return out;
}

std::size_t AttributedText::byteOffset(int offset) const {
  return static_cast<std::size_t>(tk::detail::Utf16Index(_text).byteAt(offset));
}

AttributedText AttributedText::substring(int start, int end) const {
  start = std::clamp(start, 0, _length);
  // Clamping from start makes a reversed range empty.
  end = std::clamp(end, start, _length);
  // One index serves both lookups, where byteOffset would build one for each call.
  const tk::detail::Utf16Index index(_text);
  const auto from = static_cast<std::size_t>(index.byteAt(start));
  const auto to = static_cast<std::size_t>(index.byteAt(end));
  std::vector<AttributionSpan> spans;
  for (const auto& span : _spans) {
    // The span is cut to the range and then counted from its start: [2,8) in a substring of [5,10)
    // becomes [0,3).
    const int s = std::max(span.start, start);
    const int e = std::min(span.end, end);
    if (s < e) spans.push_back({span.attribution, s - start, e - start});
  }
  return AttributedText(_text.substr(from, to - from), std::move(spans));
}

AttributedText AttributedText::inserted(int offset, const AttributedText& piece) const {
  offset = std::clamp(offset, 0, _length);
  const auto at = byteOffset(offset);
  std::string text = _text.substr(0, at);
  text += piece._text;
  text.append(_text, at);
  const int shift = piece._length;
  std::vector<AttributionSpan> spans;
  // A span ending at the offset stays and one starting there moves, so neither spreads over the
  // piece. With 3 units put in at 5, [2,8) becomes [2,5) and [8,11). If the piece is empty the two
  // halves touch and are merged again.
  for (const auto& span : _spans) {
    if (span.end <= offset) {
      spans.push_back(span);
    } else if (span.start >= offset) {
      spans.push_back({span.attribution, span.start + shift, span.end + shift});
    } else {
      spans.push_back({span.attribution, span.start, offset});
      spans.push_back({span.attribution, offset + shift, span.end + shift});
    }
  }
  for (const auto& span : piece._spans) spans.push_back({span.attribution, span.start + offset, span.end + offset});
  return AttributedText(std::move(text), std::move(spans));
}

AttributedText AttributedText::insertedText(int offset, std::string_view text, const std::set<Attribution>& styles) const {
  // Built without spans just to learn the length in UTF-16 units, which the spans need for their
  // end.
  AttributedText piece{std::string(text)};
  std::vector<AttributionSpan> spans;
  for (const auto& style : styles) spans.push_back({style, 0, piece._length});
  return inserted(offset, AttributedText(std::string(text), std::move(spans)));
}

AttributedText AttributedText::removed(int start, int end) const {
  start = std::clamp(start, 0, _length);
  end = std::clamp(end, start, _length);
  // A span running across the removed range is cut in two by the substrings. Its halves touch at
  // the seam, where the constructor merges them.
  return substring(0, start).concatenated(substring(end));
}

AttributedText AttributedText::concatenated(const AttributedText& other) const {
  auto spans = _spans;
  for (const auto& span : other._spans) spans.push_back({span.attribution, span.start + _length, span.end + _length});
  return AttributedText(_text + other._text, std::move(spans));
}

}  // namespace tk::editor
