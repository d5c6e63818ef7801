/*
 * Turns a slice's Markdown into PDF blocks. The text is split into prose, tables and rules; prose
 * becomes HTML, its formulas are replaced, unsupported tags are dropped, and margins and separator
 * markers are written in. That HTML is then cut at the markers, the pre blocks and the img tags,
 * which become blocks of their own, while the rest goes through the bundle's converter.
 * SheetPdfImageSource travels along with the picture bytes and the optional formula cache. A
 * converter error ends the whole build, whereas a picture without bytes is just left out.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_html_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex_tex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_display_dimensions.hpp"
#include "platform/pdf/html_pdf_converter.hpp"
#include "toolkit/base/crypto.hpp"

namespace quorvel {

namespace sheet_pdf_html_builder_detail {

using platform::pdf::PdfAlign;
using platform::pdf::PdfBlock;
using platform::pdf::PdfInsets;
using sheet_content_regex::Regex;
using sheet_content_regex::RegexMatch;

// The A4 width of 595.28 pt less the 14 pt page margin on both sides.
constexpr double kContentWidth = 567.28;
// Both markers are written by sheetPdfPostProcessHtml and used as separators by
// markupConvertHtmlToBlocks. Splitting removes them, so they stand for a drawn dash and do not
// reach the converter from there.
constexpr std::string_view kH3Marker = "<!--pdf-h3-separator-->";
constexpr std::string_view kRuleMarker = "<!--pdf-horizontal-rule-->";


std::string markupTrim(std::string_view text) {
  const auto b = text.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(b, e - b + 1));
}

bool markupBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// Keeps empty parts, so n separators always give n + 1 parts: "a||b" cut at "|" gives "a", "",
// "b", and an empty text gives one empty part. Callers rely on this when they draw a dash before
// each part but the first. The separator must not be empty, or the search would never move on.
std::vector<std::string> markupSplitOn(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    const auto next = text.find(separator, at);
    if (next == std::string_view::npos) {
      parts.emplace_back(text.substr(at));
      return parts;
    }
    parts.emplace_back(text.substr(at, next - at));
    at = next + separator.size();
  }
}

// Unlike markupSplitOn it keeps the matches, as chunks of their own: "x<img>y" gives "x", "<img>",
// "y". Joined together, the chunks are the input again, and no empty chunk stands between two
// adjacent matches.
std::vector<std::string> markupSplitByPattern(const Regex& regex, std::string_view html) {
  std::vector<std::string> chunks;
  if (html.empty()) return chunks;
  std::size_t at = 0;
  while (auto match = regex.find(html, at)) {
    if (match->whole.begin > at) chunks.emplace_back(html.substr(at, match->whole.begin - at));
    chunks.emplace_back(html.substr(match->whole.begin, match->whole.end - match->whole.begin));
    at = match->whole.end;
    // An empty match would be found again at the same place for ever; the remaining text then
    // follows as one chunk.
    if (match->whole.end == match->whole.begin) break;
  }
  if (at < html.size()) chunks.emplace_back(html.substr(at));
  return chunks;
}

const Regex& markupImgTag() {
  static const Regex regex(R"((?i)<img\b[^>]*>)");
  return regex;
}
const Regex& markupPreBlock() {
  // The lazy [\s\S]*? spans line breaks and stops at the first end tag, so two code blocks with
  // prose between them stay two matches.
  static const Regex regex(R"((?i)<pre\b[^>]*>[\s\S]*?</pre>)");
  return regex;
}

// An attribute by its whole name: "src" never reads "data-src".
std::optional<std::string> markupTagAttribute(std::string_view tag, std::string_view name) {
  // Built on each call because the name is part of the pattern. Only quoted values are read: group
  // 1 holds a double-quoted one, group 2 a single-quoted one. The value comes back as it stands in
  // the tag, entities included.
  const Regex regex(std::string(R"re((?i)(?<![\w-]))re") + std::string(name) +
                    R"re(\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
  auto match = regex.find(tag);
  if (!match) return std::nullopt;
  if (match->groups[0]) return std::string(match->group(tag, 1));
  return std::string(match->group(tag, 2));
}

// Writes a node and its subtree depth first. Text and attribute values are escaped, tag and
// attribute names are written as they are. A formula loses its source attribute but keeps the
// others, since the patterns of latexNodesToMonospaceHtmlForPdf look for MathStyle.
void markupSerialize(const SheetMarkdownElement& node, std::string& out) {
  if (node.isText()) {
    out += sheetPdfEscapeHtml(node.text);
    return;
  }
  const std::string& tag = node.tag;
  out += "<" + tag;
  for (const auto& [name, value] : node.attributes) {
    if (tag == "latex" && name == "source") continue;
    out += " " + name + "=\"" + sheetPdfEscapeHtml(value) + "\"";
  }
  out += ">";
  // These elements have no end tag in HTML, so neither children nor a closing tag are written.
  if (tag == "img" || tag == "br" || tag == "hr") return;
  for (const auto& child : node.children) markupSerialize(child, out);
  out += "</" + tag + ">";
}

// The bottom margin is the first parameter although CSS names the top first: (32, 8) gives
// "margin:8.0px 0 32.0px 0".
std::string markupMarginStyle(double bottom, double top = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "margin:%.1fpx 0 %.1fpx 0", top, bottom);
  return buffer;
}

// Leaves HTML that already starts with a body or html tag alone, so a caller may pass a piece that
// was wrapped earlier without getting a second body around it.
std::string markupWrapBody(std::string_view html) {
  std::string t = markupTrim(html);
  if (t.empty()) return "<body></body>";
  if (t.starts_with("<body") || t.starts_with("<html")) return t;
  return "<body>" + t + "</body>";
}

// The pointer leads into tags and is good only as long as they are; null means that no paragraph
// style is set.
const platform::pdf::PdfStyleOverride* markupParagraphStyle(const platform::pdf::PdfTagStyles& tags) {
  return tags.paragraph ? &*tags.paragraph : nullptr;
}

}  // namespace sheet_pdf_html_builder_detail

using namespace sheet_pdf_html_builder_detail;

std::string sheetPdfSanitizeMarkdownForExport(std::string_view markdown) {
  std::string out(markdown);
  static constexpr std::string_view kSelector = "\xEF\xB8\x8F";  // U+FE0F
  // at stays where it is after an erase, because the following bytes have moved there; that way
  // two selectors in a row both go.
  std::size_t at = 0;
  while ((at = out.find(kSelector, at)) != std::string::npos) out.erase(at, kSelector.size());
  return out;
}

// The selectors go first, then the implicit formulas are marked up, and only then is the text
// parsed, since the parser has to see that markup. The top-level elements are written one after
// another without a body tag around them; markupWrapBody adds that later.
std::string sheetMarkdownToHtmlForPdf(std::string_view markdown) {
  std::string text = sheetPdfSanitizeMarkdownForExport(markdown);
  text = sheetContentMarkdownWithImplicitLatex(text);
  std::string html;
  for (const auto& element : SheetMarkdownParser::parse(text, sheetContentReadMarkdownExtensionSet())) {
    markupSerialize(element, html);
  }
  return html + "\n";
}

// Formulas are deleted here together with their content, so sheetPdfProcessLatexForPdf has to run
// first if they are to show. A quote becomes a blockquote, and its author, if not blank, a
// right-aligned paragraph below it. The author is pasted in without escaping because
// markupSerialize has already escaped attribute values. Running it again on its own result changes
// nothing.
std::string sheetPdfStripUnsupportedHtmlTags(std::string_view html) {
  static const Regex latexPair(R"((?i)<latex\b[^>]*>[\s\S]*?</latex>)");
  static const Regex latexSingle(R"((?i)<latex\b[^>]*/?>)");
  static const Regex quote(R"((?i)<sheet-quote\b([^>]*)>([\s\S]*?)</sheet-quote>)");
  const auto none = [](std::string_view, const RegexMatch&) { return std::string(); };
  // Pairs go before single tags: the single pattern also matches an opening tag and would take
  // only that, leaving the formula's source standing as text.
  std::string out = latexPair.replaceAll(html, none);
  out = latexSingle.replaceAll(out, none);
  return quote.replaceAll(out, [](std::string_view s, const RegexMatch& m) {
    std::string block = "<blockquote>" + std::string(m.group(s, 2)) + "</blockquote>";
    const std::string attributes(m.group(s, 1));
    if (auto author = markupTagAttribute(attributes, "author"); author && !markupBlank(*author)) {
      block += "<p style=\"text-align:right;font-style:italic\">" + *author + "</p>";
    }
    return block;
  });
}

// Writes the margins into the tags as inline styles and sets the markers. A rule becomes
// kRuleMarker, and an h3 gets kH3Marker in front, so a dash is later drawn above it: "<h3>" turns
// into the marker and then "<h3 style="margin:0.0px 0 32.0px 0">".
std::string sheetPdfPostProcessHtml(std::string_view html) {
  static const Regex hr(R"((?i)<hr\s*/?>)");
  std::string out = hr.replaceAll(html, [](std::string_view, const RegexMatch&) { return std::string(kRuleMarker); });
  struct TagStyle {
    const char* tag;
    std::string style;
    std::string_view prefix;
  };
  const std::vector<TagStyle> table{
      {"h2", markupMarginStyle(16), ""},          {"h3", markupMarginStyle(32), kH3Marker},
      {"h4", markupMarginStyle(32, 8), ""},       {"p", markupMarginStyle(32), ""},
      {"blockquote", markupMarginStyle(32), ""},  {"li", "margin:0 0 14.0px 0", ""},
      {"ul", "margin:0;padding-left:22px", ""}, {"ol", "margin:0;padding-left:22px", ""},
  };
  static const Regex hasStyle(R"((?i)\bstyle\s*=)");
  for (const auto& entry : table) {
    // After the name there must be a blank or the closing bracket, so the entry for "p" leaves
    // "<pre>" alone.
    const Regex open(std::string("(?i)<") + entry.tag + R"((\s[^>]*)?>)");
    out = open.replaceAll(out, [&entry](std::string_view s, const RegexMatch& m) {
      const std::string attributes(m.group(s, 1));
      std::string tag = std::string(entry.prefix) + "<" + entry.tag + attributes;
      // A tag with a style of its own keeps just that one, such as the author line of a quote; the
      // prefix is still put before it.
      if (hasStyle.search(attributes)) return tag + ">";
      return tag + " style=\"" + entry.style + "\">";
    });
  }
  return out;
}

// Writes formulas as readable text in three steps, and the order matters. A display formula alone
// in its paragraph is matched with the p tags around it and gives a centred paragraph of its own.
// Then come the text-style formulas, and last whatever is left, such as a display formula in the
// middle of a sentence; both of these give an italic span.
std::string latexNodesToMonospaceHtmlForPdf(std::string_view html) {
  static const Regex displayAlone(
      R"((?i)<p>\s*<latex[^>]*MathStyle="display"[^>]*>([\s\S]*?)</latex>\s*</p>)");
  static const Regex inlineText(R"((?i)<latex[^>]*MathStyle="text"[^>]*>([\s\S]*?)</latex>)");
  static const Regex any(R"((?i)<latex[^>]*>([\s\S]*?)</latex>)");
  // The formula stands escaped in the HTML, so it is read back as plain text before it is made
  // readable, and the callers escape the result again.
  const auto readable = [](std::string_view raw) {
    return latexToReadableUnicodeForPdf(platform::pdf::htmlTextContent(raw));
  };
  const auto inlineForm = [&readable](std::string_view s, const RegexMatch& m) {
    return "<span style=\"font-style:italic;font-size:1.05em\">" + sheetPdfEscapeHtml(readable(m.group(s, 1))) +
           "</span>";
  };
  std::string out = displayAlone.replaceAll(html, [&readable](std::string_view s, const RegexMatch& m) {
    std::string lines;
    for (const auto& line : markupSplitOn(readable(m.group(s, 1)), "\n")) {
      // Lines are joined by a break, so "a\nb" gives "a<br/>b"; empty lines at the start get none,
      // because nothing has been collected yet.
      if (!lines.empty()) lines += "<br/>";
      lines += sheetPdfEscapeHtml(line);
    }
    return "<p style=\"text-align:center;font-style:italic;font-size:1.12em;line-height:1.4\">" + lines + "</p>";
  });
  out = inlineText.replaceAll(out, inlineForm);
  return any.replaceAll(out, inlineForm);
}

// Without a cache the formulas become text. That is the case in the generator's second pass,
// without a renderer, and for a slice that needs no cache.
std::string sheetPdfProcessLatexForPdf(std::string_view html, SheetPdfLatexCache* cache) {
  return cache ? cache->process(html) : latexNodesToMonospaceHtmlForPdf(html);
}

// Prepares code for a fixed-width font. A tab becomes four blanks wherever it stands in the line,
// and line breaks at the end are dropped so that they make no empty boxes. Box-drawing characters
// and arrows become one ASCII character each, which keeps the columns aligned: "├── a" is written
// "+-- a".
std::string sheetPdfCodeBlockText(std::string_view preHtml) {
  std::string text = platform::pdf::htmlTextContent(preHtml);
  std::string spaced;
  for (const char c : text) {
    if (c == '\t') {
      spaced += "    ";
    } else {
      spaced += c;
    }
  }
  while (!spaced.empty() && spaced.back() == '\n') spaced.pop_back();
  struct Mapping {
    std::string_view from;
    char to;
  };
  static constexpr Mapping kMappings[] = {
      {"├", '+'}, {"└", '+'}, {"┌", '+'}, {"┐", '+'}, {"┘", '+'}, {"┤", '+'}, {"┬", '+'}, {"┴", '+'}, {"┼", '+'},
      {"╭", '+'}, {"╮", '+'}, {"╯", '+'}, {"╰", '+'}, {"─", '-'}, {"━", '-'}, {"│", '|'}, {"┃", '|'}, {"→", '>'},
      {"←", '<'}, {"↑", '^'}, {"↓", 'v'}};
  for (const auto& [from, to] : kMappings) {
    std::size_t at = 0;
    while ((at = spaced.find(from, at)) != std::string::npos) {
      // The several UTF-8 bytes of one character shrink to a single byte, and the search goes on
      // right behind it.
      spaced.replace(at, from.size(), 1, to);
      ++at;
    }
  }
  return spaced;
}

namespace sheet_pdf_html_builder_detail {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" with its two bytes
// counts as one.
std::size_t markupCodePoints(std::string_view line) {
  return static_cast<std::size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace sheet_pdf_html_builder_detail

// Shrinks the font until the longest line fits. 551.28 is kContentWidth less the 8 pt padding that
// buildPdfCodeBlock puts on both sides, and a Courier character is 0.6 of the font size wide. At
// 15 pt that is 9 pt a character, so 61 fit; a line of 100 brings the size down to 551.28 / 60 =
// 9.19 pt. There is no lower limit.
double sheetPdfCodeBlockFontSize(std::string_view codeText, double fontSize) {
  std::size_t longest = 0;
  for (const auto& line : markupSplitOn(codeText, "\n")) longest = std::max(longest, markupCodePoints(line));
  // Without any character there is nothing to fit, and the division below would be by zero.
  if (longest == 0) return fontSize;
  return std::min(fontSize, 551.28 / (static_cast<double>(longest) * 0.6));
}

// Makes one box per code line. Only the first has padding above and only the last below, so that
// together they look like one block; a single line gets both.
SheetPdfBlocks buildPdfCodeBlock(std::string_view preHtml, tk::Color color, const std::vector<std::string>& fallback,
                                 double fontSize) {
  const std::string text = sheetPdfCodeBlockText(preHtml);
  const auto lines = markupSplitOn(text, "\n");
  platform::pdf::PdfTextStyle style;
  style.family = "Courier";
  style.fallback = fallback;
  style.color = color;
  style.size = sheetPdfCodeBlockFontSize(text, fontSize);
  SheetPdfBlocks blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty line is written as a blank so that its box still holds text. Wrapping is off
    // because the size was chosen for the longest line to fit.
    PdfBlock line = PdfBlock::text({{lines[i].empty() ? " " : lines[i], style}});
    line.wrap = false;
    blocks.push_back(PdfBlock::box({std::move(line)},
                                   PdfInsets{8, i == 0 ? 8.0 : 0.0, 8, i + 1 == lines.size() ? 8.0 : 0.0}));
  }
  return blocks;
}

std::vector<std::string> sheetPdfSplitHtmlByImgTags(std::string_view html) { return markupSplitByPattern(markupImgTag(), html); }
std::vector<std::string> sheetPdfSplitHtmlByPreBlocks(std::string_view html) {
  return markupSplitByPattern(markupPreBlock(), html);
}

// Makes a block from an img tag, or nothing when the tag has no src or no bytes are found for it.
// Bytes come from the formula cache, from a base64 data URI or from images.bytesByPath, in that
// order of checking.
std::optional<PdfBlock> buildPdfImageFromHtmlTag(std::string_view tag, const SheetPdfImageSource& images,
                                                 double contentWidthPt) {
  const auto source = markupTagAttribute(tag, "src");
  if (!source) return std::nullopt;
  const std::string src = markupTrim(*source);
  std::vector<std::uint8_t> bytes;
  std::optional<std::pair<double, double>> formulaSize;
  if (src.starts_with("sheet-pdf-latex://")) {
    const SheetPdfLatexRaster* asset = images.latex ? images.latex->assetForUri(src) : nullptr;
    if (!asset) return std::nullopt;
    bytes = asset->png;
    formulaSize = std::pair{asset->widthPt, asset->heightPt};
  } else {
    static const Regex dataUri(R"((?i)^data:image/[^;]+;base64,(.+)$)");
    if (auto match = dataUri.find(src)) {
      if (const auto decoded = tk::base64Decode(match->group(src, 1))) bytes.assign(decoded->begin(), decoded->end());
    }
    if (bytes.empty()) {
      // The address may carry a size, so only its path is looked up. Storage paths are normalised
      // first, which means that bytesByPath must hold them under their normalised form.
      const auto reference = SheetContentSheetImageStorage::parseMarkdownImageHref(src);
      const std::string key = SheetContentSheetImageStorage::isStoragePath(reference.path)
                                  ? SheetContentSheetImageStorage::normalizeStoragePath(reference.path)
                                  : reference.path;
      if (auto found = images.bytesByPath.find(key); found != images.bytesByPath.end()) bytes = found->second;
    }
  }
  if (bytes.empty()) return std::nullopt;

  auto dimension = [&tag](std::string_view name) -> std::optional<double> {
    auto value = markupTagAttribute(tag, name);
    if (!value) return std::nullopt;
    try {
      std::size_t used = 0;
      const std::string t = markupTrim(*value);
      const double v = std::stod(t, &used);
      // stod reads the number at the start, so "120px" gives 120. The test is written as !(v > 0)
      // so that it turns away NaN as well as zero and negative values; text without a number
      // throws and ends in the catch.
      if (used == 0 || !(v > 0)) return std::nullopt;
      return v;
    } catch (...) {
      return std::nullopt;
    }
  };
  double width = 0;
  double height = 0;
  const auto w = dimension("width");
  const auto h = dimension("height");
  if (formulaSize) {
    // A formula is only ever made smaller, with its proportions kept: 700 x 30 pt in a width of
    // 567.28 becomes 567.28 x 24.3 pt. The 1e-6 keeps a zero width from dividing by zero.
    width = std::min(formulaSize->first, contentWidthPt);
    height = formulaSize->second * (width / std::max(1e-6, formulaSize->first));
  } else if (w && h) {
    width = std::clamp(*w, 1.0, contentWidthPt);
    height = *h;
  } else {
    // At least one attribute is absent here. A size written in the address goes before the tag's
    // attributes, and the resolver works out the final size from what is there, taking height
    // before width.
    const auto reference = SheetContentSheetImageStorage::parseMarkdownImageHref(src);
    const auto size = sheetContentImageResolveDisplayDimensions(reference.height ? reference.height : h,
                                                                reference.width ? reference.width : w, contentWidthPt);
    width = size.width;
    height = size.height;
  }
  PdfBlock block = PdfBlock::image(std::move(bytes), width, height);
  block.padding.bottom = 8;
  return block;
}

// Draws the dash as an SVG picture, with the wanted colour put in place of the one in the
// template.
PdfBlock buildPdfHandDrawnDash(std::string_view colorCss, double spaceBelow, double spaceAbove, double minHeight) {
  // A slightly wavy stroke, as drawn by hand.
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="191" height="4" viewBox="0 0 191 4">)"
      R"(<path d="M1 2.2C24 1.4 47 2.9 71 2.1S118 1.3 142 2.3 178 2.6 190 1.9" fill="none" stroke="#E5E1D2" )"
      R"(stroke-width="2" stroke-linecap="round"/></svg>)";
  for (const std::string_view from : {std::string_view("#E5E1D2"), std::string_view("#e5e1d2")}) {
    std::size_t at = 0;
    while ((at = svg.find(from, at)) != std::string::npos) {
      svg.replace(at, from.size(), colorCss);
      // Steps over the inserted colour. The bundle's default rule colour equals the text searched
      // for, so without this step the loop would find its own replacement for ever.
      at += colorCss.size();
    }
  }
  return PdfBlock::svgImage(std::move(svg), PdfInsets{0, spaceAbove, 0, spaceBelow}, minHeight);
}

// Converts HTML without separator markers. If there are img tags, the text between them is
// converted piece by piece and the pictures are set in between, so the blocks keep the order of
// the document. contentWidthPt limits the pictures only. Formulas still marked up at this point
// are deleted, not drawn.
tl::expected<SheetPdfBlocks, std::string> convertSheetHtmlSinglePass(std::string_view html,
                                                                     const SheetPdfBuildBundle& bundle,
                                                                     const platform::pdf::PdfTagStyles& tagStyles,
                                                                     double fontSize, const SheetPdfImageSource& images,
                                                                     double contentWidthPt) {
  if (markupBlank(html)) return SheetPdfBlocks{};
  const std::string cleaned = sheetPdfStripUnsupportedHtmlTags(html);
  auto convert = [&](std::string_view chunk) {
    return bundle.converter.convert(markupWrapBody(chunk), bundle.fontFallback, tagStyles, fontSize);
  };
  if (!markupImgTag().search(cleaned)) return convert(cleaned);
  const auto chunks = sheetPdfSplitHtmlByImgTags(cleaned);
  if (chunks.size() == 1 && !markupImgTag().search(chunks.front())) return convert(chunks.front());
  SheetPdfBlocks blocks;
  for (const auto& chunk : chunks) {
    if (markupImgTag().search(chunk)) {
      // A picture that cannot be built is skipped and the text around it stays, while a converter
      // error further down ends the call.
      if (auto image = buildPdfImageFromHtmlTag(chunk, images, contentWidthPt)) blocks.push_back(std::move(*image));
      continue;
    }
    if (markupBlank(chunk)) continue;
    auto converted = convert(markupTrim(chunk));
    if (!converted) return converted;
    for (auto& block : *converted) blocks.push_back(std::move(block));
  }
  return blocks;
}

namespace sheet_pdf_html_builder_detail {

// Cuts in three levels: at the h3 markers, within those at the rule markers, within those at the
// pre blocks. "A", h3 marker, "B", rule marker, "C" gives A, dash, B, dash, C. A dash is drawn
// before each part but the first, also when the part before it is empty, so HTML that starts with
// an h3 gets its dash too.
tl::expected<SheetPdfBlocks, std::string> markupConvertHtmlToBlocks(std::string_view html, const SheetPdfBuildBundle& bundle,
                                                              const SheetPdfImageSource& images) {
  SheetPdfBlocks blocks;
  if (markupBlank(html)) return blocks;
  const auto pieces = markupSplitOn(html, kH3Marker);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    if (p > 0) blocks.push_back(buildPdfHandDrawnDash(bundle.ruleColorCss, 32, 32));
    const auto parts = markupSplitOn(pieces[p], kRuleMarker);
    for (std::size_t r = 0; r < parts.size(); ++r) {
      if (r > 0) blocks.push_back(buildPdfHandDrawnDash(bundle.ruleColorCss, 24, 24, 52));
      for (const auto& chunk : sheetPdfSplitHtmlByPreBlocks(parts[r])) {
        if (markupPreBlock().search(chunk)) {
          const auto* paragraph = markupParagraphStyle(bundle.tagStyles);
          // Code takes the paragraph colour, or black if there is none.
          const tk::Color color = paragraph && paragraph->color ? *paragraph->color : tk::Color(0xFF000000);
          for (auto& line : buildPdfCodeBlock(chunk, color, bundle.fontFallback, bundle.baseFontSize)) {
            blocks.push_back(std::move(line));
          }
          continue;
        }
        std::string t = markupTrim(chunk);
        if (t.empty()) continue;
        if (!t.starts_with("<body")) t = "<body>" + t + "</body>";
        auto converted =
            convertSheetHtmlSinglePass(t, bundle, bundle.tagStyles, bundle.baseFontSize, images, kContentWidth);
        if (!converted) return converted;
        for (auto& block : *converted) blocks.push_back(std::move(block));
      }
    }
  }
  return blocks;
}

// A cell goes through the same steps as prose except for sheetPdfPostProcessHtml, so it gets
// neither the margins nor the markers, which nothing on the table's path would cut out. The result
// is never empty.
std::string markupCellHtml(std::string_view markdown, SheetPdfLatexCache* latex) {
  const std::string t = markupTrim(markdown);
  if (t.empty()) return "&nbsp;";
  std::string html = sheetPdfStripUnsupportedHtmlTags(sheetPdfProcessLatexForPdf(sheetMarkdownToHtmlForPdf(t), latex));
  html = markupTrim(html);
  return html.empty() ? "&nbsp;" : html;
}

}  // namespace sheet_pdf_html_builder_detail

// Lays rows out as one table, with the first row as the header that is marked to repeat. The
// widest row sets the number of columns and shorter rows are filled up with empty cells: rows of 3
// and 1 cells give two rows of 3. Without rows or columns the result is a gap of height 0, so the
// caller always has a block to add.
tl::expected<PdfBlock, std::string> buildSheetPdfTable(const std::vector<std::vector<SheetPdfTableCellInput>>& rows,
                                                       const SheetPdfBuildBundle& bundle,
                                                       const SheetPdfImageSource& images) {
  std::size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (rows.empty() || columns == 0) return PdfBlock::gap(0);
  // Pictures are limited to an equal share of the width, with three columns 567.28 / 3 = 189.09
  // pt.
  const double columnWidth = kContentWidth / static_cast<double>(columns);
  static const Regex blockTags(R"((?i)<(p|div|ul|ol|table|h[1-6]|blockquote|pre)\b)");
  static const Regex richTags(R"((?i)<img\b|<span\b|<strong\b|<em\b)");
  static const Regex paragraphTag(R"((?i)<p\b)");
  std::vector<platform::pdf::PdfTableRow> tableRows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const bool headerRow = r == 0;
    platform::pdf::PdfTableRow row;
    row.header = headerRow;
    row.repeat = headerRow;
    for (std::size_t c = 0; c < columns; ++c) {
      platform::pdf::PdfTableCell cell;
      if (headerRow) cell.fill = bundle.theme.tableHeaderColor;
      if (c >= rows[r].size()) {
        row.cells.push_back(std::move(cell));
        continue;
      }
      cell.align = rows[r][c].align;
      std::string html = markupCellHtml(rows[r][c].markdown, images.latex);
      const bool hasBlocks = blockTags.search(html);
      // strong holds inline content only, so a header cell with block tags is left as it is. The
      // added tag matches richTags, which sends the cell through the converter below.
      if (headerRow && !hasBlocks) html = "<strong>" + html + "</strong>";
      // With a base size of 15 pt the header has 14.1 pt and the other rows 14.55 pt.
      const double fontSize = bundle.baseFontSize * (headerRow ? 0.94 : 0.97);
      if (hasBlocks || richTags.search(html)) {
        if (!paragraphTag.search(html)) {
          char size[32];
          std::snprintf(size, sizeof size, "%.1f", fontSize);
          html = "<p style=\"margin:0;padding:0;font-size:" + std::string(size) + "pt;\">" + html + "</p>";
        }
        // Only the single-pass function cuts out img tags and builds pictures, so cells without
        // one go straight to the converter.
        auto converted = markupImgTag().search(html)
                             ? convertSheetHtmlSinglePass(html, bundle, bundle.tagStyles, fontSize, images, columnWidth)
                             : bundle.converter.convert(markupWrapBody(html), bundle.fontFallback, bundle.tagStyles, fontSize);
        if (!converted) return tl::make_unexpected(converted.error());
        cell.content = std::move(*converted);
      } else {
        std::string text = platform::pdf::htmlTextContent(html);
        if (!text.empty()) text = platform::pdf::htmlTextContent(text);
        platform::pdf::PdfTextStyle style;
        style.family = "Manrope";
        style.size = fontSize;
        const auto* paragraph = markupParagraphStyle(bundle.tagStyles);
        if (paragraph) paragraph->applyTo(style);
        // Set again because the paragraph style may bring a size of its own, in this bundle 15 pt,
        // which would replace the cell's.
        style.size = fontSize;
        style.fallback.clear();
        if (!text.empty()) cell.content.push_back(PdfBlock::text({{text, style}}));
      }
      row.cells.push_back(std::move(cell));
    }
    tableRows.push_back(std::move(row));
  }
  return PdfBlock::box({PdfBlock::table(std::move(tableRows), bundle.theme.tableBorderColor)}, PdfInsets{0, 16, 0, 32});
}

// Prose is collected as finished HTML and turned into blocks only when a table, a rule or the end
// is reached. Each of these has to call flush first, or its block would stand before the text that
// precedes it.
tl::expected<SheetPdfBlocks, std::string> convertMarkdownBlockToPdfWidgets(std::string_view markdown,
                                                                           const SheetPdfBuildBundle& bundle,
                                                                           const SheetPdfImageSource& images) {
  SheetPdfBlocks blocks;
  std::vector<std::string> batch;
  auto flush = [&]() -> tl::expected<void, std::string> {
    for (const auto& html : batch) {
      auto converted = markupConvertHtmlToBlocks(html, bundle, images);
      if (!converted) return tl::make_unexpected(converted.error());
      for (auto& block : *converted) blocks.push_back(std::move(block));
    }
    batch.clear();
    return {};
  };
  for (const auto& segment : splitMarkdownBlockSegments(markdown)) {
    switch (segment.kind) {
      case SheetContentMarkdownBlockSegmentKind::table: {
        if (auto flushed = flush(); !flushed) return tl::make_unexpected(flushed.error());
        std::vector<std::vector<SheetPdfTableCellInput>> rows;
        for (const auto& row : segment.rows) {
          auto& cells = rows.emplace_back();
          for (const auto& cell : row) cells.push_back({cell, PdfAlign::start});
        }
        auto table = buildSheetPdfTable(rows, bundle, images);
        if (!table) return tl::make_unexpected(table.error());
        blocks.push_back(std::move(*table));
        break;
      }
      case SheetContentMarkdownBlockSegmentKind::horizontalRule:
        if (auto flushed = flush(); !flushed) return tl::make_unexpected(flushed.error());
        // The same spacing and height as for a rule marker within prose, so both kinds of rule
        // look alike.
        blocks.push_back(buildPdfHandDrawnDash(bundle.ruleColorCss, 24, 24, 52));
        break;
      case SheetContentMarkdownBlockSegmentKind::text: {
        const std::string text = markupTrim(segment.text);
        if (text.empty()) break;
        // The order is fixed: formulas are replaced first because the stripping step deletes them,
        // and margins come last because that step is what creates the blockquote tags they are set
        // on.
        batch.push_back(sheetPdfPostProcessHtml(
            sheetPdfStripUnsupportedHtmlTags(sheetPdfProcessLatexForPdf(sheetMarkdownToHtmlForPdf(text), images.latex))));
        break;
      }
    }
  }
  if (auto flushed = flush(); !flushed) return tl::make_unexpected(flushed.error());
  return blocks;
}

// A preamble or full document reads only the slice's text. A chapter is put together from its
// index, title and body: space above, badge, title, then the body by the same path as a preamble.
// The generator may call this twice for one slice, the second time with the formulas drawn.
tl::expected<SheetPdfBlocks, std::string> buildSheetPdfWidgetsForChapterSlice(const SheetPdfChapterSlice& slice,
                                                                              const SheetPdfBuildBundle& bundle,
                                                                              const SheetPdfImageSource& images) {
  if (slice.kind != SheetPdfChapterSliceKind::chapter) {
    return convertMarkdownBlockToPdfWidgets(slice.text.value_or(""), bundle, images);
  }
  SheetPdfBlocks blocks;
  // The first slice starts near the top; a later chapter opens with a rule between two gaps of 48
  // pt.
  if (slice.isFirst) {
    blocks.push_back(PdfBlock::gap(16));
  } else {
    blocks.push_back(PdfBlock::gap(48));
    blocks.push_back(PdfBlock::bar(4, bundle.theme.ruleColor));
    blocks.push_back(PdfBlock::gap(48));
  }
  // The intro: badge, gap, title, gap.
  platform::pdf::PdfTextStyle badgeStyle = bundle.theme.boldFont;
  badgeStyle.color = bundle.theme.strongColor;
  badgeStyle.size = 18;
  PdfBlock badge = PdfBlock::box({PdfBlock::text({{"Chap. " + std::to_string(slice.chapterIndex.value_or(0)), badgeStyle}})},
                                 PdfInsets::symmetric(8, 4));
  badge.fill = bundle.theme.softColor;
  badge.radius = 6;
  badge.shrinkWrap = true;
  blocks.push_back(std::move(badge));
  blocks.push_back(PdfBlock::gap(16));
  // One style for the tags a title may contain, so that Markdown in it changes neither size nor
  // colour. Used for bold, it also drops the folder-coloured background that bold text has in the
  // body.
  platform::pdf::PdfStyleOverride title{.family = bundle.theme.extraBoldFont.family,
                                        .fallback = std::vector<std::string>{},
                                        .weight = bundle.theme.extraBoldFont.weight,
                                        .italic = false,
                                        .size = 18.0,
                                        .color = bundle.theme.titleColor};
  platform::pdf::PdfTagStyles titleStyles = bundle.tagStyles;
  titleStyles.base = title;
  titleStyles.bold = title;
  titleStyles.italic = title;
  titleStyles.paragraph = title;
  titleStyles.link = title;
  for (auto& heading : titleStyles.headings) heading = title;
  // The title skips sheetPdfPostProcessHtml, so a title parsed as a level-3 heading brings no
  // marker and no dash with it.
  const std::string titleHtml = sheetPdfStripUnsupportedHtmlTags(
      sheetPdfProcessLatexForPdf(sheetMarkdownToHtmlForPdf(markupTrim(slice.title.value_or(""))), images.latex));
  auto titleBlocks = convertSheetHtmlSinglePass(titleHtml, bundle, titleStyles, 18, images, kContentWidth);
  if (!titleBlocks) return titleBlocks;
  for (auto& block : *titleBlocks) {
    // Gaps from the converter are dropped so that the distance to the badge and to the body stays
    // at the 16 pt added here.
    if (block.kind == PdfBlock::Kind::gap) continue;
    blocks.push_back(std::move(block));
  }
  blocks.push_back(PdfBlock::gap(16));
  const std::string body = markupTrim(slice.body.value_or(""));
  if (!body.empty()) {
    auto converted = convertMarkdownBlockToPdfWidgets(body, bundle, images);
    if (!converted) return converted;
    for (auto& block : *converted) blocks.push_back(std::move(block));
  }
  return blocks;
}

}  // namespace quorvel
