#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::sheet_content_regex {

// One match: its span and each group's span (none when the group took no part).
struct RegexMatch {
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  Span whole;
  std::vector<std::optional<Span>> groups;  // groups[0] is group 1

  std::string_view group(std::string_view subject, std::size_t index) const {
    const auto& g = groups.at(index - 1);
    return g ? subject.substr(g->begin, g->end - g->begin) : std::string_view{};
  }
};

// A PCRE2 pattern over UTF-8 text, compiled once with JIT; `$` is the end of
// the text unless `multiline`. A search that hits the match limit finds
// nothing, so a pathological line stays text. Immutable once built.
class Regex {
 public:
  explicit Regex(std::string_view pattern, bool multiline = false);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  std::optional<RegexMatch> find(std::string_view subject, std::size_t from = 0) const;
  // A match that starts exactly at `at`.
  std::optional<RegexMatch> matchAt(std::string_view subject, std::size_t at) const;
  bool search(std::string_view subject) const { return find(subject).has_value(); }
  // Every match from the left (or only the first), each replaced by what
  // `replace` makes of it; an empty match moves the search on by one byte.
  std::string replaceAll(std::string_view subject,
                         const std::function<std::string(std::string_view, const RegexMatch&)>& replace,
                         bool firstOnly = false) const;

 private:
  std::optional<RegexMatch> run(std::string_view subject, std::size_t from, bool anchored) const;
  struct Code;
  std::unique_ptr<Code> _code;
};

}  // namespace quorvel::sheet_content_regex
