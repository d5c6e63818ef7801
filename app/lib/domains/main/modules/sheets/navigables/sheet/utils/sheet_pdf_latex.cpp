/*
 * Turns the formulas of an HTML text into text or image tags, and keeps the drawings those tags
 * point to. A first process call puts fallback text where a drawing is missing and queues the
 * formula; renderWanted draws the queue; a second process call then finds the drawings and emits
 * tags. A tag's source carries the encoded cache key, which assetForUri decodes to reach the
 * raster. The maps share that key, a style letter plus the repaired TeX, so the same formula
 * inline and displayed counts as two.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"

#include <functional>
#include <utility>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex_tex.hpp"
#include "platform/pdf/svg_png.hpp"
#include "toolkit/base/crypto.hpp"

namespace quorvel {

namespace sheet_pdf_latex_detail {

using sheet_content_regex::Regex;
using sheet_content_regex::RegexMatch;

constexpr std::string_view kScheme = "sheet-pdf-latex://";

// Collects every match first, then replaces from the last to the first.
std::string formulaReplaceFromLast(const Regex& regex, std::string_view text,
                            const std::function<std::optional<std::string>(std::string_view, const RegexMatch&)>& replace) {
  std::vector<RegexMatch> matches;
  std::size_t at = 0;
  while (at <= text.size()) {
    auto match = regex.find(text, at);
    if (!match) break;
    matches.push_back(*match);
    // An empty match would be found again at the same place, so the search steps one byte past it.
    at = match->whole.end > match->whole.begin ? match->whole.end : match->whole.end + 1;
  }
  // Formulas are met in document order (the first of two equal ones is the
  // one placed in full), and spliced in from the last.
  std::vector<std::optional<std::string>> replacements;
  for (const auto& match : matches) replacements.push_back(replace(text, match));
  std::string out(text);
  // The offsets belong to the original text; working backwards keeps the earlier ones valid when a
  // replacement changes the length. A missing replacement leaves its match as it was.
  for (std::size_t i = matches.size(); i-- > 0;) {
    if (replacements[i]) out.replace(matches[i].whole.begin, matches[i].whole.end - matches[i].whole.begin, *replacements[i]);
  }
  return out;
}

std::string formulaTrim(std::string_view text) {
  const auto b = text.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(b, e - b + 1));
}

// Repeats until no pair is left, as removing an inner pair can bring an outer one together: $$x$$
// becomes $x$, then x. Each pass drops at least two dollars, so the loop ends, and a single
// unpaired dollar stays.
std::string formulaStripNestedDollars(std::string tex) {
  static const Regex pair(R"(\$([^$\n]+)\$)");
  while (pair.search(tex)) {
    std::string out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while (auto m = pair.find(tex, at)) {
      out += tex.substr(copied, m->whole.begin - copied);
      out += m->group(tex, 1);
      copied = at = m->whole.end;
    }
    out += tex.substr(copied);
    tex = std::move(out);
  }
  return tex;
}

}  // namespace sheet_pdf_latex_detail

using namespace sheet_pdf_latex_detail;

// A broad test, cheapest checks first: any dollar is enough, and without a backslash there is no
// command to look for. A command outside the list counts only beside a script sign or brace, so
// \foo alone fails and \foo{x} passes.
bool sheetPdfMarkdownContainsMath(std::string_view markdown) {
  if (markdown.empty()) return false;
  if (markdown.find('$') != std::string_view::npos) return true;
  if (markdown.find('\\') == std::string_view::npos) return false;
  static const Regex commands(
      R"(\\(?:frac|dfrac|tfrac|sqrt|sum|prod|int|lim|infty|alpha|beta|gamma|Delta|pi|theta|mathcal|mathbb|mathrm|left|right|cdot|times|pm|leq|geq|neq|mid|bmod|Leftrightarrow|wedge|perp|equiv|varepsilon|operatorname|begin|end|forall|exists|in|notin|subset|cup|cap|vec|hat|bar|overline|underline|binom|log|ln|sin|cos|tan|mathbf|text|displaystyle|pmatrix|matrix))");
  if (commands.search(markdown)) return true;
  static const Regex longCommand(R"(\\[a-zA-Z]{2,})");
  static const Regex scripts(R"([_\^{}])");
  return longCommand.search(markdown) && scripts.search(markdown);
}

// Narrower than the test it starts with: "costs $5" passes that one by its dollar but has no
// closed pair, environment or command, so it fails here.
bool sheetPdfMarkdownHtmlLikelyHasLatex(std::string_view markdown) {
  if (!sheetPdfMarkdownContainsMath(markdown)) return false;
  static const Regex dollars(R"(\$[^$\n]+\$)");
  static const Regex begin(R"(\\begin\{)");
  static const Regex command(R"(\\[a-zA-Z]{2,})");
  return dollars.search(markdown) || begin.search(markdown) || command.search(markdown);
}

bool sheetPdfPrefersDisplayMath(std::string_view tex) {
  const std::string t = formulaTrim(tex);
  if (t.size() > 100) return true;
  static const Regex environment(R"(\\begin\{|\\end\{)");
  if (environment.search(t)) return true;
  if (t.find("\\\\") != std::string::npos && t.find('{') != std::string::npos) return true;
  static const Regex large(
      R"(\\(?:frac|dfrac|tfrac|sum|prod|int|lim|sqrt|binom|genfrac|matrix|pmatrix|bmatrix|vmatrix|cases|aligned|gathered|array))");
  return large.search(t);
}

std::string sheetPdfLatexSourceForKey(std::string_view key) {
  std::string encoded = tk::base64Encode(key);
  for (char& c : encoded) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return std::string(kScheme) + encoded;
}

std::string sheetPdfDecodeLatexStorageKey(std::string_view encoded) {
  std::string standard(encoded);
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  if (auto decoded = tk::base64Decode(standard)) return *decoded;
  // Percent-encoded instead.
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    // Needs two characters after the sign: %41 gives A, while a %4 at the end is copied as it
    // stands.
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      const std::string hex(encoded.substr(i + 1, 2));
      char* end = nullptr;
      const long value = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += encoded[i];
  }
  return out;
}

bool SheetPdfLatexCache::needsCache(std::string_view markdown) {
  return sheetPdfMarkdownContainsMath(markdown) && sheetPdfMarkdownHtmlLikelyHasLatex(markdown);
}

std::string SheetPdfLatexCache::formulaHtml(std::string_view tex, bool ownParagraph, bool display) {
  const std::string repaired = sheetPdfRepairLatexTex(formulaStripNestedDollars(std::string(tex)));
  const std::string key = std::string(display ? "d" : "i") + ":" + repaired;
  // A formula placed before returns its stored fragment, without the centred paragraph the first
  // display placement may have had.
  if (auto found = _fragmentsByKey.find(key); found != _fragmentsByKey.end()) return found->second;
  if (!display && !sheetPdfUnicodeLooksUnresolved(latexToReadableUnicodeForPdf(repaired))) {
    return _fragmentsByKey[key] = sheetPdfInlineLatexHtml(repaired);
  }
  // Fallback text is not stored as a fragment, so a later process call looks for the drawing
  // again. Empty formulas and ones the renderer refused are not queued.
  if (repaired.empty() || !_assetsByKey.contains(key)) {
    if (!repaired.empty() && !_failedKeys.contains(key)) _wanted.emplace(key, std::pair{repaired, display});
    return sheetPdfPlainTexFallbackHtml(repaired, display);
  }
  const std::string tag = "<img src=\"" + sheetPdfLatexSourceForKey(key) + "\">";
  _fragmentsByKey[key] = tag;
  if (ownParagraph && display) return "<p style=\"text-align:center;margin:0 0 32.0px 0\">" + tag + "</p>";
  return tag;
}

// The passes go from the most specific pattern to the loosest, each seeing what the earlier ones
// left. A display formula alone in its paragraph goes first so that the paragraph is replaced with
// it; otherwise the centred paragraph would land inside another.
std::string SheetPdfLatexCache::process(std::string_view html) {
  static const Regex displayAlone(R"((?i)<p>\s*<latex[^>]*MathStyle="display"[^>]*>([\s\S]*?)</latex>\s*</p>)");
  static const Regex displayAny(R"((?i)<latex[^>]*MathStyle="display"[^>]*>([\s\S]*?)</latex>)");
  static const Regex inlineText(R"((?i)<latex[^>]*MathStyle="text"[^>]*>([\s\S]*?)</latex>)");
  static const Regex any(R"((?i)<latex[^>]*>([\s\S]*?)</latex>)");
  static const Regex orphan(R"((?<![="])\$([^$\n<]+?)\$)");
  // The element's text is HTML-escaped TeX.
  auto tex = [](std::string_view s, const RegexMatch& m) {
    std::string raw(m.group(s, 1));
    // The ampersand is unescaped last, so that &amp;lt; yields the text &lt; rather than a bare
    // less-than sign.
    for (const auto& [from, to] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                   std::pair{"&amp;", "&"}}) {
      std::size_t at = 0;
      while ((at = raw.find(from, at)) != std::string::npos) {
        raw.replace(at, std::string_view(from).size(), to);
        at += std::string_view(to).size();
      }
    }
    return raw;
  };
  std::string out = formulaReplaceFromLast(displayAlone, html, [&](std::string_view s, const RegexMatch& m) {
    return std::optional(formulaHtml(tex(s, m), true, true));
  });
  out = formulaReplaceFromLast(displayAny, out, [&](std::string_view s, const RegexMatch& m) {
    return std::optional(formulaHtml(tex(s, m), true, true));
  });
  out = formulaReplaceFromLast(inlineText, out, [&](std::string_view s, const RegexMatch& m) {
    return std::optional(formulaHtml(tex(s, m), false, false));
  });
  out = formulaReplaceFromLast(any, out, [&](std::string_view s, const RegexMatch& m) {
    return std::optional(formulaHtml(tex(s, m), false, false));
  });
  return formulaReplaceFromLast(orphan, out, [&](std::string_view s, const RegexMatch& m) -> std::optional<std::string> {
    const auto before = s.substr(0, m.whole.begin);
    const auto lt = before.rfind('<');
    const auto gt = before.rfind('>');
    // The last opening bracket lying after the last closing one means the match sits inside a tag,
    // where a replacement would break an attribute.
    if (lt != std::string_view::npos && (gt == std::string_view::npos || lt > gt)) return std::nullopt;
    const std::string inner(m.group(s, 1));
    if (formulaTrim(inner).empty()) return std::nullopt;
    return formulaHtml(inner, false, sheetPdfPrefersDisplayMath(inner));
  });
}

tk::Future<tl::expected<void, std::string>> SheetPdfLatexCache::renderWanted(SheetPdfTexRenderer& renderer) {
  // Emptying the queue before the first await lets formulas asked for meanwhile gather in a fresh
  // one. After an error the undrawn rest is gone from the queue until process meets those formulas
  // again.
  auto wanted = std::exchange(_wanted, {});
  for (const auto& [key, formula] : wanted) {
    const auto& [repaired, display] = formula;
    // The budget is no hard limit: once the stored PNGs reach 32 MiB, later formulas are still
    // drawn, at ratio 1.0 instead of 1.75.
    const double ratio = _assetBytes < kMemoryBudget ? kPixelRatio : 1.0;
    const bool displayFirst = display || sheetPdfPrefersDisplayMath(repaired);
    std::optional<SheetPdfLatexRaster> raster;
    // If the preferred style gives no raster the other is tried, and the result is filed under the
    // requested key either way. An inline \sum is drawn in display style first and still found
    // under its i key.
    for (const bool style : {displayFirst, !displayFirst}) {
      auto drawn = co_await renderer.render(repaired, style, ratio);
      if (!drawn) co_return tl::make_unexpected(drawn.error());
      if (*drawn) {
        raster = std::move(**drawn);
        break;
      }
    }
    if (!raster) {
      _failedKeys.insert(key);
      continue;
    }
    _assetBytes += raster->png.size();
    _assetsByKey.emplace(key, std::move(*raster));
  }
  co_return tl::expected<void, std::string>{};
}

// The pointer refers into the map: further drawings leave it valid, dispose does not. Null means
// another scheme or a formula without a drawing.
const SheetPdfLatexRaster* SheetPdfLatexCache::assetForUri(std::string_view source) const {
  if (!source.starts_with(kScheme)) return nullptr;
  const auto rest = source.substr(kScheme.size());
  if (auto found = _assetsByKey.find(sheetPdfDecodeLatexStorageKey(rest)); found != _assetsByKey.end()) {
    return &found->second;
  }
  if (auto found = _assetsByKey.find(std::string(rest)); found != _assetsByKey.end()) return &found->second;
  return nullptr;
}

void SheetPdfLatexCache::dispose() {
  _fragmentsByKey.clear();
  _assetsByKey.clear();
  _failedKeys.clear();
  _wanted.clear();
  _assetBytes = 0;
}

// Every return here is a value, not an error, so a formula that cannot be drawn does not end the
// pass of renderWanted.
tk::Future<tl::expected<std::optional<SheetPdfLatexRaster>, std::string>> SheetPdfTypesetterTexRenderer::render(
    std::string tex, bool display, double pixelRatio) {
  using Result = tl::expected<std::optional<SheetPdfLatexRaster>, std::string>;
  tk::TypesetMath typeset;
  try {
    typeset = co_await _typesetter.typeset(tk::MathRequest{tex, display, _fontSize, _color});
  } catch (const std::exception&) {
    // Refused, or the worker died or timed out on it: this formula shows as text.
    co_return Result{std::nullopt};
  }
  if (!typeset.image || !typeset.image->isSvg() || typeset.size.width <= 0 || typeset.size.height <= 0) {
    co_return Result{std::nullopt};
  }
  // Width is capped first and height shrinks by the same factor: 1134.56 by 200 becomes 567.28 by
  // 100. The check above keeps the division from meeting a zero width.
  const double width = std::min(typeset.size.width, 567.28);
  const double height = std::min(typeset.size.height * (width / typeset.size.width), 500.0);
  auto png = platform::pdf::renderSvgToPng(typeset.image->svg, width, height, pixelRatio);
  if (!png) co_return Result{std::nullopt};
  co_return Result{SheetPdfLatexRaster{std::move(*png), width, height}};
}

}  // namespace quorvel
