// Layout and paint of a text field's node: the toolkit draws the field, its
// text or hint, selection and caret; a host only puts its input element over it.
#include <algorithm>
#include <cmath>

#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/rendering/layout_helpers.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/resolve_text_style.hpp"
#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/widgets/text_field.hpp"

namespace tk {

namespace {

// Width of a field whose incoming width is unbounded; a larger minWidth still wins over it.
constexpr double kDefaultFieldWidth = 200;

// What performLayout leaves on the node. paint, caretRect and selectionRects all read it, so
// glyphs, caret and selection come from the same shaped text and the same origin.
struct FieldState final : LayoutState {
  std::shared_ptr<const TextLayout> text;
  Offset textOrigin;  // in the node
  // When true, `text` holds the hint and not the value, so selection offsets must not be looked up
  // in it.
  bool showsHint = false;
};

// Fields write 16 px unless told otherwise.
ResolvedTextStyle resolveField(const TextStyle& s, Color fallbackColor) {
  return resolveTextStyle(ResolvedTextStyle{.fontSize = 16, .color = fallbackColor}, s);
}

// One dot per UTF-16 unit, so caret offsets in the secret line up with the text.
std::string dotsPerUtf16Unit(const std::string& text) {
  std::string out;
  // A character outside the basic plane takes two units and so gives two dots: "a" plus one emoji
  // becomes three dots. The dot itself is a single unit, which keeps offsets equal on both sides.
  for (std::size_t i = 0, n = utf16Length(text); i < n; ++i) out += "\u2022";
  return out;
}

}  // namespace

// Lays the decorations out first, because the text gets only the width they leave. The text is
// then shaped, the height worked out from its line count, and everything centred vertically in the
// final size.
Size EditableText::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options();
  const auto& field = o.field;
  const auto& pad = field.decoration.contentPadding;
  // Prefix and suffix sit at the ends, each as wide as it wants.
  double lead = 0, trail = 0, decorationHeight = 0;
  std::vector<Size> sizes(context.childCount());
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    sizes[i] = context.layoutChild(i, BoxConstraints{0, constraints.maxWidth, 0, constraints.maxHeight});
    decorationHeight = std::max(decorationHeight, sizes[i].height);
  }
  const bool hasPrefix = static_cast<bool>(field.decoration.prefix);
  // Children are found by place: a prefix is the first child and a suffix the last. The list has
  // to be built in that order, or the widths are charged to the wrong side.
  if (hasPrefix && !sizes.empty()) lead = sizes[0].width;
  if (field.decoration.suffix && !sizes.empty()) trail = sizes.back().width;

  const double width = constraints.hasBoundedWidth() ? constraints.maxWidth : std::max(constraints.minWidth, kDefaultFieldWidth);
  // With width 300, padding of 12 on both sides and a 24 wide prefix, 252 is left. The clamp keeps
  // a very narrow field from asking for a negative text width.
  const double textWidth = std::max(0.0, width - pad.horizontal() - lead - trail);
  auto& state = context.self().layoutState<FieldState>();
  state.showsHint = o.value.text.empty() && field.decoration.hintText.has_value();
  TextLayoutRequest request;
  if (state.showsHint) {
    // The colour applies only where the styles give none: black at 0x61 of 0xFF alpha, about 38%,
    // so a hint looks paler than typed text.
    const auto hint = resolveField(field.style.merge(field.decoration.hintStyle), Color(0x61000000));
    request.segments.push_back({*field.decoration.hintText, hint});
  } else {
    request.segments.push_back({field.obscureText ? dotsPerUtf16Unit(o.value.text) : o.value.text, resolveField(field.style, Color(0xFF000000))});
  }
  const bool single = field.maxLines == 1;
  // A single line is shaped without a width limit, so long text runs on and is cut by the clip in
  // paint. Other fields wrap at textWidth.
  request.maxWidth = single ? kInfinity : textWidth;
  request.softWrap = !single;
  request.align = field.textAlign;
  request.maxLines = field.maxLines;
  auto& measurer = context.text();
  state.text = measurer.layout(request);
  // The height of the lines the field shows (at least minLines, at most maxLines).
  TextLayoutRequest probe = request;
  // One letter in the same style gives the height of one line, which also keeps an empty field one
  // line high. Exactly one segment was pushed above, so front() exists.
  probe.segments.front().text = "M";
  const double lineHeight = measurer.layout(probe)->size.height;
  // With minLines 2 and maxLines 5, seven lines count as 5 and none as 2. An unset maxLines
  // becomes a huge limit. std::clamp requires minLines not to exceed maxLines.
  const int lines = std::clamp(state.text->lineCount, field.minLines.value_or(1), field.maxLines.value_or(1 << 20));
  const double textHeight = std::max(lineHeight * std::max(1, lines), single ? lineHeight : 0.0);
  const double height = std::max(textHeight, decorationHeight) + pad.vertical();
  const Size size = constraints.constrain({width, height});
  // Uses the constrained height, not the wanted one, so a field forced taller keeps its text
  // centred. Height 48, padding 8 and 8, text 20: 8 + (48 - 16 - 20) / 2 = 14.
  const double textTop = pad.top + (size.height - pad.vertical() - textHeight) / 2;
  state.textOrigin = {pad.left + lead, textTop};
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    const bool isPrefix = hasPrefix && i == 0;
    // Anything but the prefix goes against the right padding edge.
    const double x = isPrefix ? pad.left : size.width - pad.right - sizes[i].width;
    context.positionChild(i, {x, (size.height - sizes[i].height) / 2});
  }
  return size;
}

// Draws back to front: fill, border, decorations, selection, glyphs, caret. The selection has to
// come before the text runs or it would tint the glyphs.
void EditableText::paint(PaintContext& context) const {
  const auto& o = options();
  const auto& d = o.field.decoration;
  const Size s = context.size();
  const RRect box{{0, 0, s.width, s.height}, d.borderRadius};
  if (d.fillColor) context.add(DrawRRect{box, solid(*d.fillColor)});
  // The focused border replaces the normal one only when it is set; otherwise a focused field
  // keeps its plain border.
  const auto& side = o.focused && d.focusedBorder ? d.focusedBorder : d.border;
  if (side && side->width > 0) context.add(DrawBorder{box, side->color, Stroke{.width = side->width, .align = StrokeAlign::inside}});
  context.paintChildren();
  auto* state = context.self().layoutStateOrNull<FieldState>();
  // Until a layout has run there is no text to draw, only the box and the children.
  if (state == nullptr || !state->text) return;
  const Rect area{d.contentPadding.left, 0, std::max(0.0, s.width - d.contentPadding.horizontal()), s.height};
  // The clip is in node coordinates, so it is pushed before the translation that makes the text
  // origin zero.
  context.pushClip(RRect{area, {}});
  context.pushTransform(Matrix::translation(state->textOrigin));
  const auto& sel = o.value.selection;
  if (o.focused && !state->showsHint && sel.isValid() && !sel.isCollapsed()) {
    for (const auto& r : state->text->selectionRects(sel.start(), sel.end())) {
      context.add(DrawRect{r, solid(Color(0x662962FF))});
    }
  }
  for (const auto& run : state->text->runs) context.add(DrawText{run});
  if (o.focused && !o.field.readOnly) {
    // A hint or an invalid selection puts the caret at the start. Otherwise it follows the moving
    // end of the selection, which may lie before the fixed end.
    const int at = state->showsHint || !sel.isValid() ? 0 : sel.extentOffset;
    Rect caret = state->text->caretRect(at);
    caret.width = o.field.cursorWidth;
    context.add(DrawRect{caret, solid(o.field.cursorColor.value_or(Color(0xFF2962FF)))});
  }
  // Ends the transform, then the clip.
  context.pop();
  context.pop();
}

// Gives the caret in node coordinates by the same offset rule as paint, but without asking for
// focus or readOnly, and with the text layout's own caret width. Returns nullopt before the first
// layout or when the node holds another kind of widget.
std::optional<Rect> EditableText::caretRect(const RenderObjectElement& node) {
  auto* state = node.layoutStateOrNull<FieldState>();
  const auto* self = dynamic_cast<const EditableText*>(&node.renderWidget());
  if (state == nullptr || !state->text || self == nullptr) return std::nullopt;
  const auto& sel = self->options().value.selection;
  Rect r = state->text->caretRect(state->showsHint || !sel.isValid() ? 0 : sel.extentOffset);
  r.left += state->textOrigin.dx;
  r.top += state->textOrigin.dy;
  return r;
}

// Like caretRect, for the selected range. The list is empty when there is no layout, when the hint
// shows, or when the selection is invalid or collapsed.
std::vector<Rect> EditableText::selectionRects(const RenderObjectElement& node) {
  auto* state = node.layoutStateOrNull<FieldState>();
  const auto* self = dynamic_cast<const EditableText*>(&node.renderWidget());
  if (state == nullptr || !state->text || self == nullptr || state->showsHint) return {};
  const auto& sel = self->options().value.selection;
  if (!sel.isValid() || sel.isCollapsed()) return {};
  auto rects = state->text->selectionRects(sel.start(), sel.end());
  for (auto& r : rects) {
    r.left += state->textOrigin.dx;
    r.top += state->textOrigin.dy;
  }
  return rects;
}

}  // namespace tk
