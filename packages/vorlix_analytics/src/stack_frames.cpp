/*
 * Turns the text of a stack trace into a list of frame maps, and a held exception into a type name
 * and a message. parseStackFrames() trims the text into lines, tries each against three patterns
 * in a fixed order, and falls back to one frame per line when no frame was recognised. What the
 * patterns capture are views into the caller's text; they become strings of their own when
 * cutToUtf16Units() repairs and shortens them for the map. The compiled patterns are the state
 * kept between calls, built on first use.
 */
#include "packages/vorlix_analytics/src/stack_frames.hpp"

// Must stand before the include of pcre2.h: it makes the plain pcre2_ names mean the 8-bit
// library, so patterns and lines are read as bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <cxxabi.h>
#include <pcre2.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vorlix {

namespace stack_frames_detail {

// Counted in UTF-16 units, not bytes: 512 units can take up to 1536 bytes of UTF-8.
constexpr std::size_t kMaxTextUnits = 512;
constexpr std::size_t kMaxModuleUnits = 256;
constexpr std::size_t kMaxMessageUnits = 1024;
// Bounds the backtracking of one line, however long: a line past it is no match.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::string_view kCoreLibraryScheme = "std:";
constexpr std::string_view kToolkitPackage = "tk";

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// One compiled pattern; PCRE2 keeps its backtracking on the heap, so a long
// line costs time up to the match limit, never the stack.
class Pattern {
 public:
  // A source that does not compile leaves _code null, and match() then finds nothing. PCRE2
  // insists on the two out parameters; their values are not read.
  explicit Pattern(const char* source) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    _code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source), PCRE2_ZERO_TERMINATED, 0, &error, &offset,
                              nullptr));
    _context.reset(pcre2_match_context_create(nullptr));
    // Past either limit pcre2_match returns a negative code, which match() treats like an ordinary
    // mismatch.
    pcre2_set_match_limit(_context.get(), kMatchLimit);
    pcre2_set_depth_limit(_context.get(), kMatchLimit);
  }

  // The groups of a match (an absent group as none), or nothing.
  std::optional<std::vector<std::optional<std::string_view>>> match(std::string_view line) const {
    if (!_code) return std::nullopt;
    // Made anew for each call, so matching changes nothing in the shared Pattern. It is sized from
    // the pattern and has room for all its groups.
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create_from_pattern(_code.get(), nullptr));
    const int rc = pcre2_match(_code.get(), reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0, data.get(),
                               _context.get());
    if (rc <= 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    // Pair 0 is the whole match, so the first parenthesis is groups[1]. `rc` is one more than the
    // highest group that took part: for "#1 main (main)" the symbolic pattern has 5 pairs but rc
    // is 3, and groups 3 and 4 come out as none.
    const auto pairs = pcre2_get_ovector_count(data.get());
    std::vector<std::optional<std::string_view>> groups;
    for (std::uint32_t i = 0; i < pairs; ++i) {
      if (i >= static_cast<std::uint32_t>(rc) || ovector[2 * i] == PCRE2_UNSET) {
        groups.emplace_back(std::nullopt);
      } else {
        // A view into `line`, not a copy: the text must outlive the groups.
        groups.emplace_back(line.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
      }
    }
    return groups;
  }

 private:
  std::unique_ptr<pcre2_code, CodeDeleter> _code;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> _context;
};

// Reads "build_id: 'a1b2c3'" as a1b2c3, with or without the quotes. The end is not anchored, so
// text after the id is ignored.
const Pattern& buildIdPattern() {
  static const Pattern pattern(R"(^build_id:\s*'?([0-9a-fA-F]+)'?)");
  return pattern;
}
// Takes lowercase hex only and leaves the rest of the line open, so "#00 abs 00ff virt 01" matches
// too. It has no groups because the whole line becomes the frame's "fn".
const Pattern& nativeFramePattern() {
  static const Pattern pattern(R"(^#\d+\s+abs\s+[0-9a-f]+\b)");
  return pattern;
}
// The greedy first group reaches to the last blank before a parenthesis, so a function such as
// "operator()() const" stays whole. The lazy file group leaves trailing numbers to the optional
// groups: "package:app/src/foo:12:7" splits into the path, 12 and 7. A single number is the line,
// never the column.
const Pattern& symbolicFramePattern() {
  static const Pattern pattern(R"(^#\d+\s+(.+)\s+\((\S+?)(?::(\d+))?(?::(\d+))?\)$)");
  return pattern;
}

// A line of blanks only gives an empty view. Carriage returns count as blanks, so CRLF text reads
// like LF text.
std::string_view trim(std::string_view line) {
  constexpr std::string_view kBlank = " \t\r\n\v\f";
  const auto start = line.find_first_not_of(kBlank);
  if (start == std::string_view::npos) return {};
  return line.substr(start, line.find_last_not_of(kBlank) - start + 1);
}

// Digits too large for 64 bits give none, so the caller leaves the key out instead of reporting a
// wrong number.
std::optional<std::int64_t> number(std::optional<std::string_view> digits) {
  if (!digits) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
  if (error != std::errc() || end != digits->data() + digits->size()) return std::nullopt;
  return value;
}

// "package:app/src/foo" gives "app" and "std:bits/std_function.h" gives "std:bits". Other paths,
// and a package with no name or no slash, have no module.
std::optional<std::string> moduleOf(std::string_view file) {
  constexpr std::string_view kPackage = "package:";
  if (file.starts_with(kPackage)) {
    const auto slash = file.find('/');
    if (slash != std::string_view::npos && slash > kPackage.size()) {
      return std::string(file.substr(kPackage.size(), slash - kPackage.size()));
    }
    return std::nullopt;
  }
  if (file.starts_with(kCoreLibraryScheme)) return std::string(file.substr(0, file.find('/')));
  return std::nullopt;
}

// A non-empty list decides alone, so even a toolkit package counts as in-app when listed. The
// slash after the name is required, or "app" would also claim "apple/main.cpp".
bool isInApp(std::string_view file, const std::vector<std::string>& inAppPackages) {
  constexpr std::string_view kPackage = "package:";
  if (!file.starts_with(kPackage)) return false;
  const auto rest = file.substr(kPackage.size());
  if (!inAppPackages.empty()) {
    for (const auto& name : inAppPackages) {
      if (rest.starts_with(name) && rest.substr(name.size()).starts_with('/')) return true;
    }
    return false;
  }
  // "tk" must be the full package name, while "vorlix_" is a bare prefix that covers all packages
  // starting with it.
  const bool toolkit = rest.starts_with(kToolkitPackage) && rest.substr(kToolkitPackage.size()).starts_with('/');
  return !toolkit && !rest.starts_with("vorlix_");
}

std::string text(std::string_view value) { return cutToUtf16Units(value, kMaxTextUnits); }

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When it fails,
// the mangled name is returned as it is.
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                        &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

}  // namespace stack_frames_detail

std::string cutToUtf16Units(std::string_view text, std::size_t units) {
  std::string out;
  // A unit needs at most three bytes: a character of four bytes counts as two units.
  out.reserve(std::min(text.size(), units * 3));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // ICU's macros index with 32-bit integers, so text beyond INT32_MAX bytes is not read.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::int32_t i = 0;
  std::size_t used = 0;
  while (i < length) {
    UChar32 c = 0;
    // Moves `i` past the character or the broken sequence, so the loop advances either way; a
    // broken one gives a negative `c`.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    const std::size_t width = c > 0xFFFF ? 2 : 1;
    // Checked before anything is appended, so a character goes in whole or not at all: "ab" and an
    // emoji cut at 3 units gives "ab", since 2 + 2 > 3.
    if (used + width > units) break;
    used += width;
    std::uint8_t buffer[U8_MAX_LENGTH];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, c);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  }
  return out;
}

tk::EncodableList parseStackFrames(std::string_view stack, const std::vector<std::string>& inAppPackages) {
  using namespace stack_frames_detail;  // NOLINT(google-build-using-namespace)
  std::vector<std::string_view> lines;
  // `<=` lets the last round see the end of the text; an empty stack then gives one empty line,
  // which is dropped below.
  for (std::size_t start = 0; start <= stack.size();) {
    auto end = stack.find('\n', start);
    if (end == std::string_view::npos) end = stack.size();
    const auto line = trim(stack.substr(start, end - start));
    if (!line.empty() && line != "<asynchronous suspension>") lines.push_back(line);
    start = end + 1;
  }

  tk::EncodableList frames;
  std::optional<std::string> buildId;
  for (const auto line : lines) {
    if (frames.size() >= kMaxReportedFrames) break;
    // The id applies to the native frames after it, until another build_id line replaces it. The
    // line itself adds no frame here.
    if (auto groups = buildIdPattern().match(line)) {
      buildId = std::string(*(*groups)[1]);
      continue;
    }
    // Tried before the symbolic pattern, which would also accept a native line that ends in a
    // parenthesised word.
    if (nativeFramePattern().match(line)) {
      tk::EncodableMap frame{{"fn", text(line)}};
      if (buildId) frame.insertOrAssign("module", cutToUtf16Units(*buildId, kMaxModuleUnits));
      frame.insertOrAssign("inApp", false);
      frames.emplace_back(std::move(frame));
      continue;
    }
    if (auto groups = symbolicFramePattern().match(line)) {
      // Groups 1 and 2 are not optional in the pattern, so a match always has them; 3 and 4 may be
      // none, and their keys are then left out.
      const auto file = *(*groups)[2];
      tk::EncodableMap frame{{"fn", text(*(*groups)[1])}, {"file", text(file)}};
      if (const auto lineNumber = number((*groups)[3])) frame.insertOrAssign("line", *lineNumber);
      if (const auto column = number((*groups)[4])) frame.insertOrAssign("col", *column);
      if (const auto module = moduleOf(file)) frame.insertOrAssign("module", cutToUtf16Units(*module, kMaxModuleUnits));
      frame.insertOrAssign("inApp", isInApp(file, inAppPackages));
      frames.emplace_back(std::move(frame));
    }
  }
  // One recognised frame is enough to drop the unmatched lines. Without any, the loop below lists
  // all collected lines, build_id lines included.
  if (!frames.empty()) return frames;

  for (const auto line : lines) {
    if (frames.size() >= kMaxReportedFrames) break;
    frames.emplace_back(tk::EncodableMap{{"fn", text(line)}, {"inApp", false}});
  }
  return frames;
}

std::optional<std::string> describeError(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Needs its own try: the outer catch (...) does not cover exceptions thrown inside a sibling
    // handler, such as a failed allocation of the copy.
    try {
      return cutToUtf16Units(e.what(), stack_frames_detail::kMaxMessageUnits);
    } catch (...) {
      return std::nullopt;
    }
  } catch (...) {
    return std::nullopt;
  }
}

std::string errorTypeName(const std::exception_ptr& error) {
  if (!error) return "Null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // typeid of a reference to a polymorphic object gives the dynamic type, so a
    // std::runtime_error is not reported as std::exception.
    return stack_frames_detail::demangle(typeid(e).name());
  } catch (...) {
    // Gives the type of the exception being handled, so a thrown int or plain struct gets a name
    // too. It is null for exceptions foreign to C++.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? stack_frames_detail::demangle(type->name()) : "unknown";
  }
}

}  // namespace vorlix
