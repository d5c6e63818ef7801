/*
 * Turns a narrow set of HTML into a flat list of PDF blocks, and separately extracts a fragment's
 * plain text. The converter builds a base style, lets gumbo parse the markup and sends a walker
 * down the tree. An element works on a copy of the context around it, changed by its tag and then
 * its inline CSS, and passes that copy to its children. Text gathers in one open paragraph, which
 * becomes a block when a block-level element starts or ends. That paragraph has to be flushed
 * before another block is appended, or the blocks would leave document order.
 */
#include "platform/pdf/html_pdf_converter.hpp"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

namespace platform::pdf {

// A set fallback list replaces the old one whole; nothing is appended. Underline and strikethrough
// have no override, so they stay as the caller left them.
void PdfStyleOverride::applyTo(PdfTextStyle& style) const {
  if (family) style.family = *family;
  if (fallback) style.fallback = *fallback;
  if (weight) style.weight = *weight;
  if (italic) style.italic = *italic;
  if (size) style.size = *size;
  if (color) style.color = *color;
  if (background) style.background = *background;
}

namespace html_pdf_converter_detail {

// The tree has to be freed with the same options it was parsed with, since these carry the
// allocator functions.
struct GumboDeleter {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using Document = std::unique_ptr<GumboOutput, GumboDeleter>;

// The tree keeps pointers into `html` for the original tag text, which tagName reads, so the
// buffer has to outlive the returned document.
Document parse(std::string_view html) {
  return Document(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
}

// Lowercases byte by byte. The unsigned char parameter matters: tolower is undefined for negative
// values, which UTF-8 bytes become where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string trim(std::string_view text) {
  const auto b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(b, e - b + 1));
}

// Gumbo has no enum value for custom tags such as sheet-spacer, so their name is cut out of the
// source text: "<Sheet-Spacer x>" gives "sheet-spacer".
std::string tagName(const GumboNode* node) {
  const GumboElement& element = node->v.element;
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  // A copy, because the gumbo call below trims the piece in place.
  GumboStringPiece piece = element.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data ? piece.data : "", piece.length);
  const auto end = name.find_first_of(" \t\r\n/>");
  return lower(name.substr(0, end));
}

// A missing attribute and an empty one both come back as an empty string.
std::string attribute(const GumboNode* node, const char* name) {
  const GumboAttribute* attr = gumbo_get_attribute(&node->v.element.attributes, name);
  return attr ? std::string(attr->value) : std::string();
}

// Goes depth first and joins the text nodes as they are, with no separator and no whitespace
// collapsing. Comments add nothing.
void appendText(const GumboNode* node, std::string& out) {
  if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
    out += node->v.text.text;
    return;
  }
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return;
  const GumboVector& children =
      node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) appendText(static_cast<const GumboNode*>(children.data[i]), out);
}

// Reads the leading number and ignores what follows, so "12px" gives 12 while "bold" gives
// nothing. from_chars does not depend on the locale: the decimal sign is always a point.
std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto* begin = text.data();
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr == begin) return std::nullopt;
  return value;
}

// A CSS length in points (px and pt alike, em of `em`).
std::optional<double> length(std::string_view text, double em) {
  const std::string t = lower(trim(text));
  auto value = number(t);
  if (!value) return std::nullopt;
  // With an em of 16, "1.5em" gives 24, while "12pt" falls through and gives 12.
  if (t.ends_with("em")) return *value * em;
  return *value;
}

// Accepts the six-digit form only: "#ff8000" becomes opaque 0xFFFF8000. Names and the three-digit
// form give nothing, so the inherited colour stays.
std::optional<tk::Color> cssColor(std::string_view text) {
  const std::string t = trim(text);
  if (t.size() != 7 || t[0] != '#') return std::nullopt;
  unsigned value = 0;
  auto [ptr, ec] = std::from_chars(t.data() + 1, t.data() + 7, value, 16);
  if (ec != std::errc() || ptr != t.data() + 7) return std::nullopt;
  return tk::Color(0xFF000000u | value);
}

// Empty optionals mean "not declared", which differs from a declared default: font-style: normal
// yields italic = false and switches an inherited italic off.
struct Css {
  std::optional<double> marginTop, marginBottom, paddingLeft;
  std::optional<PdfAlign> align;
  std::optional<bool> italic;
  std::optional<int> weight;
  std::optional<double> fontSize;
  std::optional<tk::Color> color;
  bool monospace = false;
};

// Declarations are applied in order and later ones overwrite earlier ones: "margin: 8px;
// margin-top: 2px" ends with 2 above and 8 below. Unknown properties are ignored.
Css readCss(std::string_view style, double em) {
  Css css;
  std::size_t at = 0;
  while (at < style.size()) {
    auto end = style.find(';', at);
    if (end == std::string_view::npos) end = style.size();
    const std::string_view declaration = style.substr(at, end - at);
    // Advances before the checks below, since `continue` would otherwise loop on the same
    // declaration for ever.
    at = end + 1;
    const auto colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = lower(trim(declaration.substr(0, colon)));
    const std::string value = trim(declaration.substr(colon + 1));
    if (key == "margin") {
      // Only the vertical margins are kept. "4px 0 8px 0" gives 4 above and 8 below; with one or
      // two values the first serves both sides.
      std::vector<double> parts;
      std::size_t p = 0;
      while (p < value.size()) {
        auto q = value.find(' ', p);
        if (q == std::string::npos) q = value.size();
        if (q > p) {
          if (auto v = length(value.substr(p, q - p), em)) parts.push_back(*v);
        }
        p = q + 1;
      }
      if (parts.size() == 1) css.marginTop = css.marginBottom = parts[0];
      if (parts.size() >= 3) css.marginTop = parts[0], css.marginBottom = parts[2];
      if (parts.size() == 2) css.marginTop = css.marginBottom = parts[0];
    } else if (key == "margin-top") {
      css.marginTop = length(value, em);
    } else if (key == "margin-bottom") {
      css.marginBottom = length(value, em);
    } else if (key == "padding-left") {
      css.paddingLeft = length(value, em);
    } else if (key == "text-align") {
      const std::string v = lower(value);
      css.align = v == "center" ? PdfAlign::center : v == "right" ? PdfAlign::end : PdfAlign::start;
    } else if (key == "font-style") {
      css.italic = lower(value) == "italic";
    } else if (key == "font-weight") {
      const std::string v = lower(value);
      // Keywords other than bold have no leading number and fall back to 400, so "normal" undoes
      // an inherited bold; "600" is taken as it is.
      css.weight = v == "bold" ? 700 : static_cast<int>(number(v).value_or(400));
    } else if (key == "font-size") {
      css.fontSize = length(value, em);
    } else if (key == "font-family") {
      css.monospace = lower(value).find("monospace") != std::string::npos;
    } else if (key == "color") {
      css.color = cssColor(value);
    }
  }
  return css;
}

// What an element inherits. visit changes a copy, so a style ends with its element and needs no
// undoing.
struct Context {
  PdfTextStyle style;
  PdfAlign align = PdfAlign::start;
  double indent = 0;
  bool preformatted = false;
};

// Holds `tags` by reference, so they have to outlive the walker. An instance is good for one run,
// because run moves the collected blocks out.
class Walker {
 public:
  Walker(const PdfTagStyles& tags, PdfTextStyle base) : _tags(tags), _base(std::move(base)) {}

  std::vector<PdfBlock> run(const GumboNode* root) {
    Context context{_base};
    children(root, context);
    flush();
    return std::move(_blocks);
  }

 private:
  void children(const GumboNode* node, const Context& context) {
    const GumboVector& list = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < list.length; ++i) visit(static_cast<const GumboNode*>(list.data[i]), context);
  }

  // Outside preformatted text, runs of whitespace shrink to one space and a paragraph's leading
  // whitespace is dropped: "  a \n b" at its start becomes "a b". Whitespace between two block
  // tags collapses to nothing and so opens no paragraph.
  void text(std::string_view raw, const Context& context) {
    std::string collapsed;
    if (context.preformatted) {
      collapsed = raw;
    } else {
      bool space = _open ? _lastSpace : true;
      for (const char c : raw) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
          if (!space) collapsed += ' ';
          space = true;
        } else {
          collapsed += c;
          space = false;
        }
      }
      if (collapsed.empty()) return;
      _lastSpace = space;
    }
    open(context);
    auto& spans = _paragraph.spans;
    // Neighbouring text of equal style joins one span, so a span boundary marks a change of style.
    if (!spans.empty() && spans.back().style == context.style) {
      spans.back().text += collapsed;
    } else {
      spans.push_back(PdfSpan{collapsed, context.style});
    }
  }

  // Alignment and indent come from the context of the text that opens the paragraph; text added
  // later brings only its span style.
  void open(const Context& context) {
    if (_open) return;
    _open = true;
    _lastSpace = true;
    _paragraph = PdfBlock::text({}, context.align);
    _paragraph.indent = context.indent;
    // The first paragraph opened in a list item takes the marker, so a second paragraph in the
    // same item has none.
    if (!_marker.empty()) {
      _paragraph.marker = std::move(_marker);
      _paragraph.markerColor = _tags.bulletColor;
      _marker.clear();
    }
  }

  // Strips trailing spaces backwards across spans, dropping spans that become empty. If none is
  // left, no block is added. Line breaks are not stripped, so a paragraph holding just a br
  // survives.
  void flush() {
    if (!_open) return;
    _open = false;
    auto& spans = _paragraph.spans;
    while (!spans.empty()) {
      auto& last = spans.back().text;
      while (!last.empty() && last.back() == ' ') last.pop_back();
      if (!last.empty()) break;
      spans.pop_back();
    }
    if (!spans.empty()) _blocks.push_back(std::move(_paragraph));
  }

  // An unset, zero or negative height adds nothing. Adjacent gaps stay separate blocks; they are
  // not collapsed as CSS margins would be.
  void gap(std::optional<double> height) {
    if (height && *height > 0) _blocks.push_back(PdfBlock::gap(*height));
  }

  void visit(const GumboNode* node, const Context& outer) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      text(node->v.text.text, outer);
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const std::string tag = tagName(node);
    if (tag == "img" || tag == "latex" || tag == "script" || tag == "style" || tag == "head" || tag == "title") return;
    Context context = outer;
    // Em lengths in the style attribute resolve against the parent's size, not the size this
    // element ends up with.
    const Css css = readCss(attribute(node, "style"), outer.style.size);

    if (tag == "br") {
      // Passed as preformatted, or the newline would be collapsed like other whitespace. Setting
      // _lastSpace afterwards drops blanks that follow the break: "a<br> b" becomes "a\nb".
      text(std::string_view("\n"), Context{outer.style, outer.align, outer.indent, true});
      _lastSpace = true;
      return;
    }
    const bool heading = tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6';
    const bool block = heading || tag == "p" || tag == "div" || tag == "blockquote" || tag == "li" || tag == "ul" ||
                       tag == "ol" || tag == "pre" || tag == "sheet-spacer" || tag == "hr" || tag == "table" ||
                       tag == "tr" || tag == "sheet-quote" || tag == "section";
    // Tag styles, then the element's own CSS.
    if (heading) {
      const int level = tag[1] - '0';
      static constexpr std::array<double, 6> kScale{2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
      context.style.weight = 700;
      // Scales the document's base size, not the inherited one, so a heading inside resized text
      // keeps its size: with base 15 an h2 is 22.5.
      context.style.size = _base.size * kScale[static_cast<std::size_t>(level - 1)];
      if (const auto& o = _tags.headings[static_cast<std::size_t>(level - 1)]) o->applyTo(context.style);
    } else if (tag == "p") {
      if (_tags.paragraph) _tags.paragraph->applyTo(context.style);
    } else if (tag == "strong" || tag == "b") {
      context.style.weight = 700;
      if (_tags.bold) _tags.bold->applyTo(context.style);
    } else if (tag == "em" || tag == "i") {
      context.style.italic = true;
      if (_tags.italic) _tags.italic->applyTo(context.style);
    } else if (tag == "u") {
      context.style.underline = true;
    } else if (tag == "del" || tag == "s" || tag == "strike") {
      context.style.strikethrough = true;
    } else if (tag == "code" || tag == "pre") {
      context.style.family = "Courier";
    } else if (tag == "a") {
      context.style.underline = true;
      if (_tags.link) _tags.link->applyTo(context.style);
    }
    // Applied after the tag defaults and the caller's tag styles, so inline CSS wins over both.
    if (css.italic) context.style.italic = *css.italic;
    if (css.weight) context.style.weight = *css.weight;
    if (css.fontSize) context.style.size = *css.fontSize;
    if (css.color) context.style.color = *css.color;
    if (css.monospace) context.style.family = "Courier";
    if (css.align) context.align = *css.align;
    if (tag == "pre") context.preformatted = true;

    if (!block) {
      children(node, context);
      return;
    }
    // Ends the paragraph that was open before this element, so in "a<div>b</div>" the "a" becomes
    // a block of its own.
    flush();
    const double em = context.style.size;
    if (tag == "hr") {
      _blocks.push_back(PdfBlock::bar(1, _tags.bulletColor));
      return;
    }
    if (tag == "sheet-spacer") {
      _blocks.push_back(PdfBlock::gap(em * 1.2));
      return;
    }
    std::optional<double> top = css.marginTop;
    std::optional<double> bottom = css.marginBottom;
    // Defaults apply only when neither margin is declared; a lone margin-bottom on a heading also
    // removes its default top gap. At size 30 a heading gets 9 above and 12 below.
    if (!top && !bottom) {
      if (heading) top = em * 0.3, bottom = em * 0.4;
      if (tag == "p" || tag == "blockquote" || tag == "pre") bottom = em * 0.6;
      if (tag == "li") bottom = em * 0.2;
    }
    if (tag == "ul" || tag == "ol") {
      // Adds to the inherited indent, so a list nested in a list sits at 44 by default.
      context.indent += css.paddingLeft.value_or(22);
      gap(top);
      int number = 1;
      const GumboVector& list = node->v.element.children;
      for (unsigned i = 0; i < list.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(list.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && tagName(child) == "li") {
          // Left for open() to pick up with the item's first text. The number advances even when
          // the item turns out empty.
          _marker = tag == "ol" ? std::to_string(number++) + "." : "•";
          visit(child, context);
          // An empty item never used its marker; without this the next paragraph would take it.
          _marker.clear();
        } else {
          visit(child, context);
        }
      }
      flush();
      gap(bottom);
      return;
    }
    if (tag == "blockquote" || tag == "sheet-quote") context.indent += css.paddingLeft.value_or(16);
    // A block that shows nothing takes no room either.
    const std::size_t mark = _blocks.size();
    gap(top);
    const std::size_t content = _blocks.size();
    children(node, context);
    flush();
    // Nothing was added after the top gap, so resizing to `mark` removes that gap as well: from 3
    // blocks, an empty paragraph with a margin grows to 4 and goes back to 3.
    if (_blocks.size() == content) {
      _blocks.resize(mark);
      return;
    }
    gap(bottom);
  }

  const PdfTagStyles& _tags;
  PdfTextStyle _base;
  std::vector<PdfBlock> _blocks;
  PdfBlock _paragraph;
  bool _open = false;
  bool _lastSpace = true;
  std::string _marker;
};

}  // namespace html_pdf_converter_detail

tl::expected<std::vector<PdfBlock>, std::string> HtmlPdfConverter::convert(std::string_view html,
                                                                          const std::vector<std::string>& fontFallback,
                                                                          const PdfTagStyles& tagStyles,
                                                                          double baseFontSize) const {
  using namespace html_pdf_converter_detail;
  // Built in rising priority: defaults, then the font list (first entry as family, the rest as
  // fallbacks), then the caller's base override, which can replace either.
  PdfTextStyle base;
  base.color = tk::Color(0xFF000000);
  base.size = baseFontSize;
  if (!fontFallback.empty()) {
    base.family = fontFallback.front();
    base.fallback.assign(fontFallback.begin() + 1, fontFallback.end());
  }
  if (tagStyles.base) tagStyles.base->applyTo(base);
  Document document = parse(html);
  if (!document) return tl::make_unexpected(std::string("HTML could not be read"));
  return Walker(tagStyles, base).run(document->root);
}

// Gumbo wraps a fragment in html, head and body elements, so the root is the html element and its
// body child is the one to read. Text that ends up in the head is left out.
std::string htmlTextContent(std::string_view html) {
  using namespace html_pdf_converter_detail;
  if (html.empty()) return {};
  Document document = parse(html);
  if (!document) return {};
  std::string out;
  // The body holds the fragment.
  const GumboNode* root = document->root;
  const GumboVector& children = root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) appendText(child, out);
  }
  return out;
}

}  // namespace platform::pdf
