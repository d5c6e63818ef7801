#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::detail {

// A compiled PCRE2 pattern over UTF-8 text, with JavaScript-like anchors: `$`
// matches only at the very end. Invalid UTF-8 in a subject never matches.
// Immutable once built, so one pattern may serve every thread.
class PcrePattern {
 public:
  // Throws std::invalid_argument when the pattern does not compile.
  explicit PcrePattern(std::string_view pattern);
  ~PcrePattern();
  PcrePattern(const PcrePattern&) = delete;
  PcrePattern& operator=(const PcrePattern&) = delete;

  // Whether the pattern matches anywhere in `subject`.
  [[nodiscard]] bool search(std::string_view subject) const;
  // The length of a match starting at the first byte, if there is one.
  [[nodiscard]] std::optional<std::size_t> matchAtStart(std::string_view subject) const;
  // Every match replaced by `replacement`, where "$1" stands for the first group.
  [[nodiscard]] std::string replaceAll(std::string_view subject, std::string_view replacement) const;

 private:
  struct Code;
  std::unique_ptr<Code> _code;
};

}  // namespace quorvel::detail
