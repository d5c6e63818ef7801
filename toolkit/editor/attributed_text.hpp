#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/editor/attribution.hpp"

namespace tk::editor {

// UTF-8 text with styled spans. Offsets count UTF-16 units, as the toolkit's text
// input does; an offset inside a surrogate pair means its character's start.
// Spans are kept normalized (merged per attribution, sorted, never empty), so two
// texts that look the same compare equal.
class AttributedText {
 public:
  AttributedText() = default;
  explicit AttributedText(std::string text, std::vector<AttributionSpan> spans = {});

  const std::string& text() const noexcept { return _text; }
  const std::vector<AttributionSpan>& spans() const noexcept { return _spans; }
  int length() const noexcept { return _length; }
  bool isEmpty() const noexcept { return _text.empty(); }

  // The attributions covering the character at `offset`.
  std::set<Attribution> attributionsAt(int offset) const;
  // Whether every character of [start, end) carries every attribution of the set
  // (false for an empty range).
  bool hasAttributionsThroughout(const std::set<Attribution>& attributions, int start, int end) const;

  AttributedText withAttribution(const Attribution& attribution, int start, int end) const;
  AttributedText withoutAttribution(const Attribution& attribution, int start, int end) const;
  // Removes the set from the range when the range already has all of it, else adds it.
  AttributedText toggled(const std::set<Attribution>& attributions, int start, int end) const;

  AttributedText substring(int start, int end) const;
  AttributedText substring(int start) const { return substring(start, _length); }
  // `piece` goes in at `offset` with exactly its own spans: a span around the
  // offset is cut there and resumes after the piece.
  AttributedText inserted(int offset, const AttributedText& piece) const;
  AttributedText insertedText(int offset, std::string_view text, const std::set<Attribution>& styles) const;
  AttributedText removed(int start, int end) const;
  AttributedText concatenated(const AttributedText& other) const;

  // The byte index in text() of a UTF-16 offset (clamped).
  std::size_t byteOffset(int offset) const;

  friend bool operator==(const AttributedText&, const AttributedText&) = default;

 private:
  void normalize();

  std::string _text;
  std::vector<AttributionSpan> _spans;
  int _length = 0;
};

}  // namespace tk::editor
