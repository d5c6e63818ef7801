#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct TypewriterTextOptions {
  std::string text;
  tk::TextStyle style;
  tk::Duration interval = std::chrono::milliseconds(35);
  tk::VoidCallback onComplete;
};

// Reveals `text` one UTF-16 unit per `interval`, then calls `onComplete` one
// tick after the last unit shows (at once for an empty text). A new text
// starts again from its beginning; a new style alone keeps the progress.
class TypewriterText final : public tk::StatefulWidget {
 public:
  explicit TypewriterText(TypewriterTextOptions options) : _options(std::move(options)) {}
  const TypewriterTextOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // The UTF-16 length the typing counts to.
  static std::size_t unitCount(std::string_view text);
  // The first `units` UTF-16 units of `text`, cut back to a whole code point so
  // a surrogate pair is never split; malformed bytes come out as U+FFFD.
  static std::string prefix(std::string_view text, std::size_t units);

 private:
  TypewriterTextOptions _options;
};

}  // namespace quorvel
