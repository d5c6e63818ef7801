/*
 * Measures a sheet's readable text and derives the quiz limits from that number. The content is
 * made valid UTF-8, images, links and tags are replaced over the whole text, then each line is
 * passed through keptLine and the survivors are joined. For example, a line "# Title" followed by
 * "- **Cell** wall" leaves "**Cell** wall", which counts 13, since emphasis marks stay.
 */
#include "app/lib/domains/shared/utils/sheet_text_util.hpp"

#include <string>
#include <vector>

#include "app/lib/domains/shared/utils/detail/pcre_pattern.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"

namespace quorvel {

namespace {

// White space as JavaScript's \s counts it (the Zs spaces, the line ends and
// U+FEFF), which is how the sheet's lines were always measured.
#define QUORVEL_SPACE R"([\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])"

struct SheetPatterns {
  detail::PcrePattern image{R"(!\[[^\]]*\]\([^)]*\))"};
  detail::PcrePattern link{R"(\[([^\]]*)\]\([^)]*\))"};
  detail::PcrePattern tag{R"(<[^>]*>)"};
  // Three or more of the same sign, with or without spaces between: "***" and "- - -" match, "--"
  // and "-*-" do not.
  detail::PcrePattern rule{R"(^([-*_])()" QUORVEL_SPACE R"(*\1){2,}$)"};
  // The lookahead asks for white space or the line's end after a bullet or number, so "-5" and
  // "3.14" keep their start.
  detail::PcrePattern marker{R"(^(>|[-*+](?=)" QUORVEL_SPACE R"(|$)|[0-9]+[.)](?=)" QUORVEL_SPACE R"(|$)))" QUORVEL_SPACE
                             "*"};
  detail::PcrePattern heading{R"(^#{1,6}()" QUORVEL_SPACE R"(|$))"};
  detail::PcrePattern letterOrDigit{R"([\p{L}\p{N}])"};
  detail::PcrePattern spaces{QUORVEL_SPACE "+"};

  static const SheetPatterns& get() {
    // Built on the first call and shared from then on, so the patterns are not compiled again for
    // each sheet.
    static const SheetPatterns patterns;
    return patterns;
  }
};

#undef QUORVEL_SPACE

// The line's readable text, or nothing when the line counts for nothing.
std::optional<std::string> keptLine(std::string_view raw, const SheetPatterns& p) {
  std::string line = StringUtil::trim(raw);
  if (p.rule.search(line)) return std::nullopt;
  // Markers can be nested: "> - 1. Text" loses one per round until "Text" is left.
  while (const auto marker = p.marker.matchAtStart(line)) {
    // An empty match would leave the line unchanged and the loop endless.
    if (*marker == 0) break;
    line = StringUtil::trim(std::string_view(line).substr(*marker));
  }
  if (p.heading.search(line) || p.rule.search(line) || !p.letterOrDigit.search(line)) return std::nullopt;
  return line;
}

}  // namespace

std::size_t sheetTextLength(std::optional<std::string_view> content) {
  if (!content || content->empty()) return 0;
  const auto& p = SheetPatterns::get();
  std::string text = StringUtil::toValidUtf8(*content);
  // Images go before links: the link pattern would also match inside an image and leave "!" and
  // its description behind.
  text = p.image.replaceAll(text, "");
  text = p.link.replaceAll(text, "$1");
  text = p.tag.replaceAll(text, "");

  std::string joined;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (auto line = keptLine(std::string_view(text).substr(start, end - start), p)) {
      if (!joined.empty()) joined.push_back(' ');
      joined += *line;
    }
    start = end + 1;
  }
  return StringUtil::utf16Length(p.spaces.replaceAll(joined, " "));
}

bool canGenerateQuiz(std::optional<std::string_view> content) { return sheetTextLength(content) >= 300; }

std::optional<int> maxQuizItemsForSheet(std::optional<std::string_view> content) {
  const auto length = sheetTextLength(content);
  // A text too short for a quiz also gets 10 here; the lower bound of 300 is tested only by
  // canGenerateQuiz.
  if (length < 700) return 10;
  if (length < 1500) return 15;
  return std::nullopt;
}

}  // namespace quorvel
