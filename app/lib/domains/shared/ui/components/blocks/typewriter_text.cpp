/*
 * A periodic timer drives the typing: a tick raises `_count`, and the rebuild shows that many
 * UTF-16 units of the text. The counting and the cutting walk the text the same way and weigh code
 * points alike, so the whole text is visible once `_count` reaches `_length`. The timer is
 * cancelled when the text changes, when the typing ends and on dispose.
 */
#include "app/lib/domains/shared/ui/components/blocks/typewriter_text.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "toolkit/async/timer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace {

// Walks `text` code point by code point; `visit(start, end, codePoint)` gets
// each one's bytes and returns false to stop. Malformed bytes give a negative point.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (!visit(start, at, c)) return;
  }
}

class TypewriterTextState final : public tk::State<TypewriterText> {
 protected:
  void initState() override { startTyping(); }

  // A rebuild with the same text returns early and leaves the timer and the progress alone. For a
  // new text `_count` must go back to 0, or it would open partly revealed.
  void didUpdateWidget(const TypewriterText& oldWidget) override {
    if (oldWidget.options().text == widget().options().text) return;
    _timer.cancel();
    _count = 0;
    startTyping();
  }

  void dispose() override { _timer.cancel(); }

  tk::WidgetPtr build(tk::BuildContext&) override {
    const auto& o = widget().options();
    return tk::Text(TypewriterText::prefix(o.text, _count), o.style);
  }

 private:
  void startTyping() {
    const auto& o = widget().options();
    // An empty text starts no timer; its callback runs synchronously, inside initState or
    // didUpdateWidget.
    if (o.text.empty()) {
      if (o.onComplete) o.onComplete();
      return;
    }
    _length = TypewriterText::unitCount(o.text);
    _timer = tk::Timer::periodic(o.interval, [this] { tick(); });
  }

  void tick() {
    if (!mounted()) {
      _timer.cancel();
      return;
    }
    // For "a" and one emoji `_length` is 3: ticks 1 and 2 both show "a", tick 3 adds the emoji,
    // and tick 4 stops the timer and reports completion.
    if (_count < _length) {
      setState([this] { ++_count; });
      return;
    }
    _timer.cancel();
    // Read the newest widget's callback: the parent may have rebuilt us since.
    if (const auto& done = widget().options().onComplete) done();
  }

  std::size_t _count = 0;
  std::size_t _length = 0;
  tk::Timer _timer;
};

}  // namespace

std::shared_ptr<tk::StateBase> TypewriterText::createState() const { return std::make_shared<TypewriterTextState>(); }

std::size_t TypewriterText::unitCount(std::string_view text) {
  std::size_t units = 0;
  forEachCodePoint(text, [&units](std::int32_t, std::int32_t, UChar32 c) {
    // A malformed sequence has a negative point and counts as one unit, matching the single U+FFFD
    // that prefix writes for it.
    units += c > 0xFFFF ? 2 : 1;
    return true;
  });
  return units;
}

std::string TypewriterText::prefix(std::string_view text, std::size_t units) {
  std::string out;
  std::size_t taken = 0;
  forEachCodePoint(text, [&](std::int32_t start, std::int32_t end, UChar32 c) {
    taken += c > 0xFFFF ? 2 : 1;
    if (taken > units) return false;
    if (c < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    return true;
  });
  return out;
}

}  // namespace quorvel
