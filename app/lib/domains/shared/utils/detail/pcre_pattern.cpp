/*
 * Wraps PCRE2 so that callers handle only standard strings and exceptions. The constructor
 * compiles the pattern once, and the matching methods then read it without changing it. Each match
 * allocates its own match data, which is what lets threads share a pattern.
 */
#include "app/lib/domains/shared/utils/detail/pcre_pattern.hpp"

// Must come before the include: it makes the unsuffixed PCRE2 names refer to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

namespace quorvel::detail {

namespace {

// Falls back to the bare number when the library knows no message for the code or the buffer is
// too small.
std::string pcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

struct PcreMatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using PcreMatchData = std::unique_ptr<pcre2_match_data, PcreMatchDataDeleter>;

PCRE2_SPTR pcreBytes(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

}  // namespace

struct PcrePattern::Code {
  pcre2_code* code = nullptr;
  // Also runs when compiling failed and the constructor throws; pcre2_code_free accepts null.
  ~Code() { pcre2_code_free(code); }
};

PcrePattern::PcrePattern(std::string_view pattern) : _code(std::make_unique<Code>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  _code->code = pcre2_compile(pcreBytes(pattern), pattern.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY,
                              &error, &offset, nullptr);
  if (_code->code == nullptr) {
    throw std::invalid_argument("pattern " + std::string(pattern) + " at " + std::to_string(offset) + ": " +
                                pcreMessage(error));
  }
}

// Defined here because the unique_ptr needs the complete Code type to delete it.
PcrePattern::~PcrePattern() = default;

bool PcrePattern::search(std::string_view subject) const {
  PcreMatchData data(pcre2_match_data_create_from_pattern(_code->code, nullptr));
  // Negative results cover both "no match" and matching errors such as a reached match limit, so
  // either reads as false.
  return pcre2_match(_code->code, pcreBytes(subject), subject.size(), 0, 0, data.get(), nullptr) >= 0;
}

std::optional<std::size_t> PcrePattern::matchAtStart(std::string_view subject) const {
  PcreMatchData data(pcre2_match_data_create_from_pattern(_code->code, nullptr));
  if (pcre2_match(_code->code, pcreBytes(subject), subject.size(), 0, PCRE2_ANCHORED, data.get(), nullptr) < 0) {
    return std::nullopt;
  }
  // The second offset is the match's end, which equals its length because matching starts at byte
  // 0. An empty match gives 0, which differs from no result.
  return pcre2_get_ovector_pointer(data.get())[1];
}

std::string PcrePattern::replaceAll(std::string_view subject, std::string_view replacement) const {
  // Replacing never needs more than this for our patterns; the library says
  // how much when it does.
  std::string out(subject.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Goes in as the buffer's capacity and comes out as the result's length without the
    // terminating zero. On overflow it holds the size needed, terminator included, and the second
    // attempt uses that.
    PCRE2_SIZE length = out.size();
    const int result = pcre2_substitute(_code->code, pcreBytes(subject), subject.size(), 0,
                                        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr,
                                        pcreBytes(replacement), replacement.size(),
                                        reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (result >= 0) {
      out.resize(length);
      return out;
    }
    if (result != PCRE2_ERROR_NOMEMORY) throw std::runtime_error("replacing: " + pcreMessage(result));
    out.assign(length, '\0');
  }
  throw std::runtime_error("replacing: the result kept growing");
}

}  // namespace quorvel::detail
