/*
 * Turns text widgets into a primitive that describes itself as JSON. Text::build fills in what the
 * text leaves unset from the enclosing DefaultTextStyle, adds the text scale and hands the result
 * to RichText. RichText writes the props and registers a handler for each span that takes taps.
 * Only the names tapSpan0, tapSpan1 and so on tie the two together, so both walks must visit the
 * spans in the same order.
 */
#include "toolkit/ui/widgets/text.hpp"

#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

std::string TextSpan::toPlainText() const {
  std::string out = text;
  for (const auto& child : children) out += child.toPlainText();
  return out;
}

namespace {
bool isPlain(const TextSpan& span) {
  return span.children.empty() && !span.onTap;
}

// The counter is shared by the whole recursion, and a span takes its number before its children
// do. With children A, B and C of which A and C take taps, A gets tapSpan0 and C gets tapSpan1.
Json spanJson(const TextSpan& span, int& tapIndex) {
  Json out = Json::object();
  if (!span.text.empty()) out["text"] = span.text;
  if (auto style = props::textStyle(span.style); !style.empty()) out["style"] = style;
  if (span.onTap) out["tap"] = "tapSpan" + std::to_string(tapIndex++);
  if (!span.children.empty()) {
    auto& children = out["children"] = Json::array();
    for (const auto& c : span.children) children.push_back(spanJson(c, tapIndex));
  }
  return out;
}

// Parent first, then children, as in spanJson: a callback's index here is the number in its span's
// name.
void collectTaps(const TextSpan& span, std::vector<VoidCallback>& out) {
  if (span.onTap) out.push_back(span.onTap);
  for (const auto& c : span.children) collectTaps(c, out);
}
}  // namespace

void RichText::writeProps(Json& p) const {
  const auto& o = options();
  p["text"] = o.text.toPlainText();
  if (auto style = props::textStyle(o.text.style); !style.empty()) p["style"] = style;
  if (!isPlain(o.text)) {
    int tapIndex = 0;
    p["spans"] = spanJson(o.text, tapIndex);
  }
  const auto& l = o.layout;
  if (l.textAlign) p["textAlign"] = props::name(*l.textAlign);
  if (l.maxLines) p["maxLines"] = *l.maxLines;
  if (l.overflow) p["overflow"] = props::name(*l.overflow);
  // Only an explicit false is written; unset and true look the same to the reader.
  if (l.softWrap && !*l.softWrap) p["softWrap"] = false;
  if (l.autoShrink) {
    p["autoShrink"] = Json{{"minFontSize", props::number(l.autoShrink->minFontSize)},
                           {"step", props::number(l.autoShrink->stepGranularity)}};
  }
  if (l.semanticsLabel) p["semanticsLabel"] = *l.semanticsLabel;
  if (o.textScaleFactor != 1) p["textScale"] = props::number(o.textScaleFactor);
}

void RichText::describeHandlers(HandlerSet& set) const {
  std::vector<VoidCallback> taps;
  collectTaps(options().text, taps);
  for (std::size_t i = 0; i < taps.size(); ++i) {
    set.add("tapSpan" + std::to_string(i), [cb = taps[i]](const nlohmann::json&) { cb(); });
  }
}

const DefaultTextStyle* DefaultTextStyle::maybeOf(BuildContext& context) {
  return context.dependOnInheritedWidgetOfExactType<DefaultTextStyle>();
}

WidgetPtr DefaultTextStyle::merge(BuildContext& context, TextStyle style, WidgetPtr child) {
  const auto* outer = maybeOf(context);
  TextStyle merged = outer != nullptr ? outer->style().merge(style) : std::move(style);
  // The enclosing layout is passed on, so changing the style here does not lose an outer maxLines
  // or alignment.
  return DefaultTextStyle(std::move(merged), std::move(child), outer != nullptr ? outer->layout() : TextOptions{});
}

Text Text::rich(TextSpan span, TextOptions options) {
  // The plain text has to be taken before the span is moved from on the next line.
  Text t(span.toPlainText(), {}, std::move(options));
  t._span = std::move(span);
  return t;
}

WidgetPtr Text::build(BuildContext& context) const {
  const auto* defaults = DefaultTextStyle::maybeOf(context);
  RichTextOptions o;
  if (_span) {
    o.text = *_span;
    // Only the root span is merged with the default; child spans keep just the style they set.
    if (defaults != nullptr) o.text.style = defaults->style().merge(_span->style);
  } else {
    o.text.text = _data;
    o.text.style = defaults != nullptr ? defaults->style().merge(_style) : _style;
  }
  o.layout = _options;
  // Each field falls back on its own: a text with maxLines 2 under a default of maxLines 1 and an
  // overflow keeps its 2 lines and takes that overflow. The autoShrink and semanticsLabel fields
  // come from the text alone.
  if (defaults != nullptr) {
    const auto& d = defaults->layout();
    if (!o.layout.textAlign) o.layout.textAlign = d.textAlign;
    if (!o.layout.maxLines) o.layout.maxLines = d.maxLines;
    if (!o.layout.overflow) o.layout.overflow = d.overflow;
    if (!o.layout.softWrap) o.layout.softWrap = d.softWrap;
  }
  o.textScaleFactor = MediaQuery::textScaleFactorOf(context);
  return RichText(std::move(o));
}

}  // namespace tk
