/*
 * Wraps PCRE2 so that a pattern is compiled once and then matched many times. The constructor
 * prepares a searching and an anchored copy; find and matchAt both go through run, which picks the
 * copy, matches into a block of memory shared by the thread, and copies the offsets out into a
 * RegexMatch. replaceAll is built on repeated find calls. Errors at match time, the match limit
 * included, are reported as no match, while a bad pattern throws at construction.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <stdexcept>

namespace quorvel::sheet_content_regex {

namespace sheet_content_regex_detail {

// Far above what any real line needs, low enough that a crafted one ends fast.
constexpr std::uint32_t kMatchLimit = 200000;

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct ContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

PCRE2_SPTR bytes(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

// Room for the groups of every pattern here; one block per thread, reused by
// every match instead of one allocation per call.
constexpr std::uint32_t kSharedPairs = 64;

// The block belongs to the thread and is overwritten by its next match, so no pointer into it may
// outlive a run call. It can be null when allocation fails, which run checks.
pcre2_match_data* sharedMatchData() {
  thread_local const std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create(kSharedPairs, nullptr));
  return data.get();
}

}  // namespace sheet_content_regex_detail

// The pattern twice: JIT code ignores PCRE2_ANCHORED given at match time (the
// interpreter would serve), so matches at one place use a copy compiled anchored.
struct Regex::Code {
  pcre2_code* code = nullptr;
  pcre2_code* anchored = nullptr;
  std::uint32_t groups = 0;
  std::unique_ptr<pcre2_match_context, sheet_content_regex_detail::ContextDeleter> context;
  // Either pointer may still be null when construction throws or the anchored compile fails;
  // pcre2_code_free accepts null.
  ~Code() {
    pcre2_code_free(code);
    pcre2_code_free(anchored);
  }
};

Regex::Regex(std::string_view pattern, bool multiline) : _code(std::make_unique<Code>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // With PCRE2_MATCH_INVALID_UTF, malformed bytes in a subject cannot match anything but do not
  // make the whole match fail with an error.
  std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  // Without PCRE2_DOLLAR_ENDONLY, `$` would also match just before a final line feed. PCRE2
  // ignores that option in multiline mode, hence one or the other.
  options |= multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  _code->code = pcre2_compile(sheet_content_regex_detail::bytes(pattern), pattern.size(), options, &error, &offset, nullptr);
  if (_code->code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::invalid_argument("pattern " + std::string(pattern) + ": " + reinterpret_cast<const char*>(message));
  }
  pcre2_jit_compile(_code->code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is unavailable
  _code->anchored = pcre2_compile(sheet_content_regex_detail::bytes(pattern), pattern.size(), options | PCRE2_ANCHORED,
                                  &error, &offset, nullptr);
  // A failed anchored compile does not throw: run then uses the plain code with PCRE2_ANCHORED
  // given at match time.
  if (_code->anchored != nullptr) pcre2_jit_compile(_code->anchored, PCRE2_JIT_COMPLETE);
  pcre2_pattern_info(_code->code, PCRE2_INFO_CAPTURECOUNT, &_code->groups);
  _code->context.reset(pcre2_match_context_create(nullptr));
  pcre2_set_match_limit(_code->context.get(), sheet_content_regex_detail::kMatchLimit);
}

// Defined here, where Code is complete, because unique_ptr needs the full type to delete it.
Regex::~Regex() = default;

std::optional<RegexMatch> Regex::run(std::string_view subject, std::size_t from, bool anchored) const {
  if (from > subject.size()) return std::nullopt;
  const bool precompiled = anchored && _code->anchored != nullptr;
  pcre2_code* code = precompiled ? _code->anchored : _code->code;
  const std::uint32_t groups = _code->groups;
  std::unique_ptr<pcre2_match_data, sheet_content_regex_detail::MatchDataDeleter> own;
  pcre2_match_data* data = sheet_content_regex_detail::sharedMatchData();
  // Pair 0 holds the whole match, so a pattern with 63 groups still fits the 64 shared pairs and
  // one with 64 gets a block of its own.
  if (groups + 1 > sheet_content_regex_detail::kSharedPairs || data == nullptr) {
    own.reset(pcre2_match_data_create_from_pattern(code, nullptr));
    data = own.get();
  }
  const int count = pcre2_match(code, sheet_content_regex_detail::bytes(subject), subject.size(), from,
                                anchored && !precompiled ? PCRE2_ANCHORED : 0, data, _code->context.get());
  if (count <= 0) return std::nullopt;
  const auto* ovector = pcre2_get_ovector_pointer(data);
  const auto pairs = std::min(pcre2_get_ovector_count(data), groups + 1);
  RegexMatch match;
  match.whole = {ovector[0], ovector[1]};
  if (pairs > 1) match.groups.reserve(pairs - 1);
  for (std::uint32_t i = 1; i < pairs; ++i) {
    // The count is one more than the highest group that took part. For "(a)|(b)", matching "b"
    // gives 3 with group 1 unset, and matching "a" gives 2, so group 2 lies beyond the count; both
    // become empty optionals.
    if (ovector[2 * i] == PCRE2_UNSET || static_cast<int>(i) >= count) {
      match.groups.emplace_back();
    } else {
      match.groups.push_back(RegexMatch::Span{ovector[2 * i], ovector[2 * i + 1]});
    }
  }
  return match;
}

std::optional<RegexMatch> Regex::find(std::string_view subject, std::size_t from) const { return run(subject, from, false); }

std::optional<RegexMatch> Regex::matchAt(std::string_view subject, std::size_t at) const { return run(subject, at, true); }

std::string Regex::replaceAll(std::string_view subject,
                              const std::function<std::string(std::string_view, const RegexMatch&)>& replace,
                              bool firstOnly) const {
  std::string out;
  std::size_t at = 0;
  std::size_t copied = 0;
  while (at <= subject.size()) {
    auto match = find(subject, at);
    if (!match) break;
    out.append(subject.substr(copied, match->whole.begin - copied));
    // The match holds its own offsets, so the callback may run other matches on this thread
    // without disturbing this one.
    out += replace(subject, *match);
    copied = match->whole.end;
    // Stepping past an empty match keeps the loop from finding it forever. The skipped byte is not
    // lost, since `copied` stays behind: "x*" on "ab" with "-" as replacement gives "-a-b-".
    at = match->whole.end > match->whole.begin ? match->whole.end : match->whole.end + 1;
    if (firstOnly) break;
  }
  out.append(subject.substr(std::min(copied, subject.size())));
  return out;
}

}  // namespace quorvel::sheet_content_regex
