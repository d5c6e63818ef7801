/*
 * Applies stylesheet values to the view models and compares models field by field. Both kinds of
 * method work up the class chain: a subclass calls its base and then handles its own fields. A
 * field added to a model must also be added to its equals, or a change to it alone goes unnoticed
 * and the component is not made again.
 */
#include "toolkit/editor/component_view_models.hpp"

#include <typeinfo>

namespace tk::editor {

void ComponentViewModel::applyStyles(const BlockStyle& style, const Stylesheet& stylesheet) {
  // A value the style leaves unset keeps what the model already has, so the builder's choice or
  // the default stands.
  if (style.padding) padding = *style.padding;
  if (stylesheet.selectionColor) selectionColor = *stylesheet.selectionColor;
  if (stylesheet.caretColor) caretColor = *stylesheet.caretColor;
}

bool ComponentViewModel::equals(const ComponentViewModel& other) const {
  // The exact type is compared first. The static_casts in the subclasses rest on this, so they
  // must come after a successful base comparison.
  return typeid(*this) == typeid(other) && nodeId == other.nodeId && createdAt == other.createdAt &&
         padding == other.padding && opacity == other.opacity && selectionColor == other.selectionColor &&
         caretColor == other.caretColor && selection == other.selection;
}

void TextComponentViewModel::applyStyles(const BlockStyle& style, const Stylesheet& stylesheet) {
  ComponentViewModel::applyStyles(style, stylesheet);
  // The text style is merged into the model's own, while the background and radius below replace
  // theirs outright.
  if (style.textStyle) textStyle = textStyle.merge(*style.textStyle);
  if (style.backgroundColor) backgroundColor = style.backgroundColor;
  if (style.borderRadius) borderRadius = *style.borderRadius;
  // Assigned even when the stylesheet has no styler, so that after this call the model does not
  // keep an earlier one.
  inlineStyles = stylesheet.inlineStyles ? stylesheet.inlineStyles : InlineStyler(defaultInlineStyle);
}

bool TextComponentViewModel::equals(const ComponentViewModel& other) const {
  if (!ComponentViewModel::equals(other)) return false;
  const auto& o = static_cast<const TextComponentViewModel&>(other);
  return text == o.text && blockType == o.blockType && textAlign == o.textAlign && textStyle == o.textStyle &&
         inlineStyles == o.inlineStyles && backgroundColor == o.backgroundColor && borderRadius == o.borderRadius &&
         composingRegion == o.composingRegion;
}

TextStyle TextComponentViewModel::styleAt(int offset) const {
  const auto attributions = text.attributionsAt(offset);
  // The styler is empty until applyStyles has run; the default one keeps a fresh model usable.
  return inlineStyles ? inlineStyles(attributions, textStyle) : defaultInlineStyle(attributions, textStyle);
}

std::optional<TextNodeSelection> TextComponentViewModel::textSelection() const {
  if (!selection) return std::nullopt;
  // A selection of another kind, such as that of a block without text, counts as no text
  // selection.
  if (const auto* s = std::get_if<TextNodeSelection>(&*selection)) return *s;
  return std::nullopt;
}

void ListItemComponentViewModel::applyStyles(const BlockStyle& style, const Stylesheet& stylesheet) {
  TextComponentViewModel::applyStyles(style, stylesheet);
  if (style.bulletSize) bulletSize = *style.bulletSize;
  if (style.bulletColor) bulletColor = style.bulletColor;
  if (style.indentPerLevel) indentPerLevel = *style.indentPerLevel;
}

bool ListItemComponentViewModel::equals(const ComponentViewModel& other) const {
  if (!TextComponentViewModel::equals(other)) return false;
  const auto& o = static_cast<const ListItemComponentViewModel&>(other);
  return type == o.type && indent == o.indent && ordinal == o.ordinal && bulletSize == o.bulletSize &&
         bulletColor == o.bulletColor && indentPerLevel == o.indentPerLevel;
}

bool TaskComponentViewModel::equals(const ComponentViewModel& other) const {
  // The && matters: the cast is reached only once the base has found both types equal.
  return TextComponentViewModel::equals(other) &&
         isComplete == static_cast<const TaskComponentViewModel&>(other).isComplete;
}

bool ImageComponentViewModel::equals(const ComponentViewModel& other) const {
  if (!ComponentViewModel::equals(other)) return false;
  const auto& o = static_cast<const ImageComponentViewModel&>(other);
  return imageUrl == o.imageUrl && altText == o.altText && expectedSize == o.expectedSize;
}

// Colour and thickness are compared though applyStyles is not overridden here, since a builder may
// set them itself.
bool HorizontalRuleComponentViewModel::equals(const ComponentViewModel& other) const {
  if (!ComponentViewModel::equals(other)) return false;
  const auto& o = static_cast<const HorizontalRuleComponentViewModel&>(other);
  return color == o.color && thickness == o.thickness;
}

}  // namespace tk::editor
