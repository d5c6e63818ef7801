#pragma once

#include <memory>

#include "toolkit/text/text_measurer.hpp"

namespace tk {

// A measurer that needs no fonts, for tests: every grapheme cluster advances
// fontSize × textScale × `advance`, plus the letter spacing × textScale; a line
// is fontSize × textScale × (height, else 1.25) tall with its baseline at 0.8 of
// that. Lines break at spaces (a word longer than the line between characters)
// and at "\n"; spaces at a soft break hang past the line. maxLines, the
// ellipsis ("…", one character) and alignment behave as with Pango; justify
// aligns left. Deterministic; not thread-safe.
class FixedAdvanceTextMeasurer final : public TextMeasurer {
 public:
  explicit FixedAdvanceTextMeasurer(double advance = 0.5);
  ~FixedAdvanceTextMeasurer() override;
  FixedAdvanceTextMeasurer(const FixedAdvanceTextMeasurer&) = delete;
  FixedAdvanceTextMeasurer& operator=(const FixedAdvanceTextMeasurer&) = delete;

  std::shared_ptr<const TextLayout> layout(const TextLayoutRequest& request) override;

 private:
  struct Graphemes;
  double _advance;
  std::unique_ptr<Graphemes> _graphemes;  // ICU's iterator, made on the first text beyond ASCII
};

}  // namespace tk
