/*
 * Turns TeX formulas into readable Unicode text and small HTML fragments for the PDF. The inline
 * path runs repair, then conversion to Unicode, then HTML escaping; the fallback path skips the
 * conversion and shows the repaired TeX in monospace. The conversion is a fixed chain of text
 * passes over one string, and several passes depend on what earlier ones have already removed. The
 * regexes and the symbol table are function-local statics, built on first use and only read
 * afterwards.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex_tex.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <utility>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"

namespace quorvel {

namespace sheet_pdf_latex_tex_detail {

using sheet_content_regex::Regex;
using sheet_content_regex::RegexMatch;


// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not expanded again. An empty search text would match at each position without end, hence the
// early return.
std::string replaceText(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string trim(std::string_view text) {
  const auto b = text.find_first_not_of(" \t\r\n\f\v");
  // Text made only of blanks ends here, so the search from the back below surely finds a
  // character.
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(b, e - b + 1));
}

// Strings rather than chars, because each of these characters takes several bytes in UTF-8.
constexpr std::array<const char*, 10> kSuperDigits{"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
constexpr std::array<const char*, 10> kSubDigits{"₀", "₁", "₂", "₃", "₄", "₅", "₆", "₇", "₈", "₉"};

// Capitals are folded to lower case, so "T" and "t" both give "ᵗ". The result is null for "q",
// which has no entry, and for anything that is not a letter; callers must test for it.
const char* superLetter(char c) {
  static constexpr std::array<const char*, 26> kLetters{"ᵃ", "ᵇ", "ᶜ", "ᵈ", "ᵉ", "ᶠ", "ᵍ", "ʰ", "ⁱ", "ʲ", "ᵏ", "ˡ", "ᵐ",
                                                        "ⁿ", "ᵒ", "ᵖ", nullptr, "ʳ", "ˢ", "ᵗ", "ᵘ", "ᵛ", "ʷ", "ˣ", "ʸ", "ᶻ"};
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower < 'a' || lower > 'z') return nullptr;
  return kLetters[static_cast<std::size_t>(lower - 'a')];
}

const char* superSign(char c) {
  switch (c) {
    case '+': return "⁺";
    case '-': return "⁻";
    case '=': return "⁼";
    case '(': return "⁽";
    case ')': return "⁾";
    default: return nullptr;
  }
}

// The superscript of a script's text; when one character has no superscript
// form the whole script is written "^(…)", so that "n+1" is never read as
// "ⁿ" followed by "+1".
std::string superscript(std::string_view token) {
  // "n+1" gives "ⁿ⁺¹" and "2 n" gives "²ⁿ", since blanks are dropped. "2q" gives "^(2q)": "q"
  // finds neither a letter nor a sign, and the part already built is thrown away. A backslash does
  // the same, so "\pi" comes out as "^(\pi)" and the later symbol pass makes it "^(π)".
  std::string out;
  for (const char c : token) {
    if (c >= '0' && c <= '9') {
      out += kSuperDigits[static_cast<std::size_t>(c - '0')];
    } else if (const char* letter = std::isalpha(static_cast<unsigned char>(c)) ? superLetter(c) : nullptr) {
      out += letter;
    } else if (const char* sign = superSign(c)) {
      out += sign;
    } else if (c == ' ') {
      continue;
    } else {
      return "^(" + std::string(token) + ")";
    }
  }
  return out;
}

struct Symbol {
  std::string_view key;
  std::string_view symbol;
};

const std::vector<Symbol>& symbolsLongestFirst() {
  // Built once, on the first call. The views point to string literals, so they stay valid as long
  // as the table does.
  static const std::vector<Symbol> symbols = [] {
    std::vector<Symbol> table{
        {"\\times", "×"},   {"\\cdot", "·"},      {"\\div", "÷"},        {"\\pm", "±"},      {"\\mp", "∓"},
        {"\\leq", "≤"},     {"\\geq", "≥"},       {"\\le", "≤"},         {"\\ge", "≥"},      {"\\neq", "≠"},
        {"\\approx", "≈"},  {"\\equiv", "≡"},     {"\\infty", "∞"},      {"\\partial", "∂"}, {"\\nabla", "∇"},
        {"\\Rightarrow", "⇒"}, {"\\rightarrow", "→"}, {"\\to", "→"},     {"\\leftarrow", "←"},
        {"\\Leftrightarrow", "⇔"}, {"\\forall", "∀"}, {"\\exists", "∃"}, {"\\in", "∈"},     {"\\notin", "∉"},
        {"\\subset", "⊂"},  {"\\cup", "∪"},       {"\\cap", "∩"},        {"\\emptyset", "∅"}, {"\\circ", "∘"},
        {"\\degree", "°"},  {"\\pi", "π"},        {"\\Pi", "Π"},         {"\\sigma", "σ"},   {"\\Sigma", "Σ"},
        {"\\mu", "μ"},      {"\\lambda", "λ"},    {"\\Lambda", "Λ"},     {"\\alpha", "α"},   {"\\beta", "β"},
        {"\\gamma", "γ"},   {"\\Gamma", "Γ"},     {"\\delta", "δ"},      {"\\Delta", "Δ"},   {"\\theta", "θ"},
        {"\\omega", "ω"},   {"\\Omega", "Ω"},     {"\\epsilon", "ε"},    {"\\varepsilon", "ε"}, {"\\rho", "ρ"},
        {"\\phi", "φ"},     {"\\varphi", "φ"},    {"\\sum", "∑"},        {"\\prod", "∏"},    {"\\int", "∫"},
        {"\\ldots", "…"},   {"\\cdots", "⋯"},     {"\\leqslant", "⩽"},   {"\\geqslant", "⩾"}};
    std::stable_sort(table.begin(), table.end(),
                     [](const Symbol& a, const Symbol& b) { return a.key.size() > b.key.size(); });
    return table;
  }();
  return symbols;
}

// A key is a whole command: it is replaced only where no letter follows it
// ("\in" is not the start of "\inf").
std::string replaceSymbols(std::string text) {
  for (const auto& [key, symbol] : symbolsLongestFirst()) {
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
      const std::size_t end = at + key.size();
      if (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
        // Skips this longer command and goes on searching: with the key "\in", the text "\int \in
        // A" passes over "\int" and replaces only the second command.
        at = end;
        continue;
      }
      text.replace(at, key.size(), symbol);
      at += symbol.size();
    }
  }
  return text;
}

// Applies the step until the text stops changing, at most `count` times. The brace patterns match
// only groups without inner braces, so one round resolves the innermost level and the next one can
// then match the level around it. The limit bounds the work on deeply nested input.
template <typename Step>
std::string rounds(std::string text, int count, Step step) {
  for (int i = 0; i < count; ++i) {
    std::string next = step(text);
    if (next == text) break;
    text = std::move(next);
  }
  return text;
}

}  // namespace sheet_pdf_latex_tex_detail

std::string latexToReadableUnicodeForPdf(std::string_view tex) {
  using namespace sheet_pdf_latex_tex_detail;
  std::string text = trim(tex);
  if (text.empty()) return text;
  // Mends "\times" whose "\t" was read as a tab: a digit, a tab and "imes" become the digit and
  // "×". This has to come before the blanks pass, which turns tabs into spaces.
  static const Regex tabTimes(R"((\d)\t+imes\b)");
  text = tabTimes.replaceAll(text, [](std::string_view s, const RegexMatch& m) {
    return std::string(m.group(s, 1)) + "×";
  });
  text = replaceText(text, "\\\\", "\n");
  // Innermost fractions go first: "\frac{a}{\frac{b}{1}}" becomes "\frac{a}{b}", as a denominator
  // of 1 is dropped, and then "a/b". The lambdas can name these regexes without capturing them
  // because they are static.
  static const Regex fraction(R"(\\(?:frac|dfrac|tfrac)\{([^{}]*)\}\{([^{}]*)\})");
  text = rounds(text, 8, [](const std::string& t) {
    return fraction.replaceAll(t,
        [](std::string_view s, const RegexMatch& m) {
          const std::string num = trim(m.group(s, 1));
          const std::string den = trim(m.group(s, 2));
          return den == "1" ? num : num + "/" + den;
        },
        true);
  });
  // Comes after the fractions, whose braces would keep the pattern from matching:
  // "\sqrt{\frac{1}{2}}" is "\sqrt{1/2}" by now and gives "√(1/2)".
  static const Regex sqrt(R"(\\sqrt\{([^{}]+)\})");
  text = sqrt.replaceAll(text, [](std::string_view s, const RegexMatch& m) { return "√(" + trim(m.group(s, 1)) + ")"; });
  static const std::array<Regex, 4> textCommands{Regex(R"(\\text\{([^{}]*)\})"), Regex(R"(\\mathrm\{([^{}]*)\})"),
                                                 Regex(R"(\\mathbf\{([^{}]*)\})"), Regex(R"(\\mathit\{([^{}]*)\})")};
  // The four commands are tried in order within a round, so "\mathrm{\mathbf{x}}" needs two: the
  // first leaves "\mathrm{x}", the second "x".
  text = rounds(text, 12, [](std::string t) {
    for (const auto& command : textCommands) {
      t = command.replaceAll(t, [](std::string_view s, const RegexMatch& m) { return std::string(m.group(s, 1)); });
    }
    return t;
  });
  static const Regex spacing(R"(\\[,;:! ])");
  text = spacing.replaceAll(text, [](std::string_view, const RegexMatch&) { return std::string(" "); });
  text = replaceText(text, "\\qquad", "    ");
  text = replaceText(text, "\\quad", "  ");
  // "\mathbb{R}" gives "ℝ", while "\mathbb{K}" and "\mathcal{L}" keep just their letter.
  static const Regex letterFont(R"(\\(mathcal|mathbb|mathbf|mathit|mathrm)\{([a-zA-Z])\})");
  text = letterFont.replaceAll(text, [](std::string_view s, const RegexMatch& m) {
    const std::string_view font = m.group(s, 1);
    const char letter = m.group(s, 2).front();
    if (font == "mathbb") {
      switch (letter) {
        case 'R': return std::string("ℝ");
        case 'N': return std::string("ℕ");
        case 'Z': return std::string("ℤ");
        case 'Q': return std::string("ℚ");
        case 'C': return std::string("ℂ");
        default: break;
      }
    }
    return std::string(1, letter);
  });
  static const Regex bracedSup(R"(\^\{([^{}]+)\})");
  static const Regex bracedSub(R"(_\{([^{}]+)\})");
  // Nested scripts resolve from the inside: "x^{a_{1}}" becomes "x^{a₁}" in the first round and
  // "x^(a₁)" in the second, because "₁" has no superscript here. Only a single digit becomes a
  // subscript character, so "x_{2}" gives "x₂" but "x_{10}" gives "x_(10)".
  text = rounds(text, 6, [](const std::string& t) {
    std::string next = bracedSup.replaceAll(t, [](std::string_view s, const RegexMatch& m) {
      return superscript(trim(m.group(s, 1)));
    });
    return bracedSub.replaceAll(next, [](std::string_view s, const RegexMatch& m) {
      const std::string inside = trim(m.group(s, 1));
      if (inside.size() == 1 && inside[0] >= '0' && inside[0] <= '9') {
        return std::string(kSubDigits[static_cast<std::size_t>(inside[0] - '0')]);
      }
      return "_(" + inside + ")";
    });
  });
  // A script without braces covers one character, as in TeX: "x^23" gives "x²3". The "^(" and "_("
  // written by the braced passes match none of these three patterns.
  static const Regex supDigit(R"(\^(\d))");
  static const Regex subDigit(R"(_(\d))");
  static const Regex supLetter(R"(\^([a-zA-Z]))");
  text = supDigit.replaceAll(text, [](std::string_view s, const RegexMatch& m) {
    return std::string(kSuperDigits[static_cast<std::size_t>(m.group(s, 1)[0] - '0')]);
  });
  text = subDigit.replaceAll(text, [](std::string_view s, const RegexMatch& m) {
    return std::string(kSubDigits[static_cast<std::size_t>(m.group(s, 1)[0] - '0')]);
  });
  text = supLetter.replaceAll(text, [](std::string_view s, const RegexMatch& m) {
    const char letter = m.group(s, 1)[0];
    const char* sup = superLetter(letter);
    // Only "q" has no superscript, so "x^q" stays as it is.
    return sup ? std::string(sup) : "^" + std::string(1, letter);
  });
  // The lookahead spares "\leftarrow" and "\rightarrow", which the symbol pass below still needs
  // whole.
  static const Regex sizing(R"(\\(?:left|right)(?![a-zA-Z])[ \t]*)");
  text = sizing.replaceAll(text, [](std::string_view, const RegexMatch&) { return std::string(); });
  text = replaceSymbols(std::move(text));
  // Line feeds are left out of this class so that the breaks made from "\\" survive. Tabs become
  // spaces here first, because the line break pattern below strips only spaces.
  static const Regex blanks(R"([ \t\f\x0B]+)");
  text = blanks.replaceAll(text, [](std::string_view, const RegexMatch&) { return std::string(" "); });
  static const Regex lineBreak(R"( *\n *)");
  text = lineBreak.replaceAll(text, [](std::string_view, const RegexMatch&) { return std::string("\n"); });
  return trim(text);
}

std::string sheetPdfRepairLatexTex(std::string_view tex) {
  using sheet_pdf_latex_tex_detail::replaceText;
  std::string text = sheetContentSanitizeLatexTex(tex);
  // Both misspellings, with a doubled "t", end as the capitalised command, the one the symbol
  // table knows.
  text = replaceText(text, "\\Leftrighttarrow", "\\Leftrightarrow");
  text = replaceText(text, "\\leftrighttarrow", "\\Leftrightarrow");
  text = replaceText(text, "\\operatorname{PGCD}", "\\gcd");
  // The conversion later unwraps "\mathrm{ppcm}" to plain "ppcm".
  text = replaceText(text, "\\operatorname{ppcm}", "\\mathrm{ppcm}");
  return text;
}

bool sheetPdfUnicodeLooksUnresolved(std::string_view text) {
  // Two letters are needed, so "\{" or a one-letter command does not count, while "\gcd", which
  // has no entry in the symbol table, does.
  static const sheet_content_regex::Regex command(R"(\\[a-zA-Z]{2,})");
  return command.search(text) || text.find("\\begin") != std::string_view::npos ||
         text.find("\\end") != std::string_view::npos;
}

// Works in one pass over the input, so the "&" of an entity just written is not escaped again:
// "a<b" gives "a&lt;b". The apostrophe is left alone, so the result suits element text and
// attributes in double quotes. Bytes of multi-byte characters pass through unchanged.
std::string sheetPdfEscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Escaping comes last so that repair and conversion see the raw TeX and not entities.
std::string sheetPdfInlineLatexHtml(std::string_view tex) {
  return "<span style=\"font-style:italic\">" +
         sheetPdfEscapeHtml(latexToReadableUnicodeForPdf(sheetPdfRepairLatexTex(tex))) + "</span>";
}

std::string sheetPdfPlainTexFallbackHtml(std::string_view tex, bool display) {
  const std::string escaped = sheetPdfEscapeHtml(sheetPdfRepairLatexTex(tex));
  if (display) {
    return "<p style=\"text-align:center;font-family:monospace;font-size:0.85em\">" + escaped + "</p>";
  }
  return "<span style=\"font-family:monospace;font-size:0.9em\">" + escaped + "</span>";
}

}  // namespace quorvel
