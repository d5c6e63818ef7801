/*
 * Resolves each named colour in two steps: tokenValuesAt finds the token set for the context, then
 * the accessor copies one field out of it. The accessors keep no state and cache nothing, so a
 * colour belongs to the build that asked for it. Some names share a field, and changing that field
 * changes both. getColorFromThemeMode bypasses the token set and chooses between two colours
 * supplied by the caller.
 */
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"

#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

namespace {
// The theme's token set; a theme without one (a bare test tree) gets the set
// of its brightness. Reading the theme makes the caller depend on it.
const CustomTokenValues& tokenValuesAt(tk::BuildContext& context) {
  const tk::ThemeData& theme = tk::Theme::of(context);
  // The set belongs to the theme, so the reference is meant for immediate use; the accessors below
  // return the colour by value and do not pass the reference on.
  if (const auto* tokens = theme.extension<CustomTokenValues>()) return *tokens;
  // Both fallbacks are static constants, so returning a reference to them is valid. Any brightness
  // other than light gets the dark set.
  return theme.brightness == tk::Brightness::light ? CustomTokenValues::light() : CustomTokenValues::dark();
}
}  // namespace

// Decides by brightness alone, so a token set installed in the theme has no influence on the
// result. Both colours are evaluated by the caller before the choice is made.
tk::Color CustomTokens::getColorFromThemeMode(tk::Color light, tk::Color dark, tk::BuildContext& context) {
  return tk::Theme::of(context).brightness == tk::Brightness::light ? light : dark;
}

tk::Color CustomTokens::layoutNormal(tk::BuildContext& context) { return tokenValuesAt(context).layoutNormal; }
tk::Color CustomTokens::layoutDeep(tk::BuildContext& context) { return tokenValuesAt(context).layoutDeep; }
tk::Color CustomTokens::layoutOverlay(tk::BuildContext& context) { return tokenValuesAt(context).layoutOverlay; }
// Reads the overlay field, so text in this colour matches a layoutOverlay surface exactly:
// 0xFFFBFAF8 in light and 0xFF161614 in dark.
tk::Color CustomTokens::textNormalInvert(tk::BuildContext& context) { return tokenValuesAt(context).layoutOverlay; }
tk::Color CustomTokens::layoutSurfaceWhite(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceWhite;
}
tk::Color CustomTokens::layoutSurfaceModerate(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceModerate;
}
tk::Color CustomTokens::layoutSurfaceMedium(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceMedium;
}
tk::Color CustomTokens::layoutSurfaceNormal(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceNormal;
}
tk::Color CustomTokens::layoutSurfaceHigh(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceHigh;
}
tk::Color CustomTokens::layoutSurfaceImportant(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceImportant;
}
tk::Color CustomTokens::layoutSurfaceInvert(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceInvert;
}
// Shares its field with layoutSurfaceInvert, so text and inverted surfaces flip together, from
// 0xFF161614 in light to 0xFFFBFAF8 in dark.
tk::Color CustomTokens::textNormal(tk::BuildContext& context) { return tokenValuesAt(context).layoutSurfaceInvert; }
tk::Color CustomTokens::layoutSurfaceInvertUnaffected(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceInvertUnaffected;
}
// Both palettes hold 0xFFFBFAF8 for this token, so it stays light in dark mode too.
tk::Color CustomTokens::layoutSurfaceLowUnaffected(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceLowUnaffected;
}
tk::Color CustomTokens::layoutSurfaceWhiteUnaffected(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutSurfaceWhiteUnaffected;
}
// The base colour changes with the mode as well as the alpha: white at 0x8C in light, black at
// 0x29 in dark.
tk::Color CustomTokens::layoutOpacityMedium(tk::BuildContext& context) {
  return tokenValuesAt(context).layoutOpacityMedium;
}
tk::Color CustomTokens::textModerate(tk::BuildContext& context) { return tokenValuesAt(context).textModerate; }
tk::Color CustomTokens::textLow(tk::BuildContext& context) { return tokenValuesAt(context).textLow; }
tk::Color CustomTokens::textLower(tk::BuildContext& context) { return tokenValuesAt(context).textLower; }
tk::Color CustomTokens::mainUnaffectedButton(tk::BuildContext& context) {
  return tokenValuesAt(context).mainUnaffectedButton;
}
// Unlike textNormal, this stays 0xFF161614 in both palettes, which suits text on a background that
// does not follow the mode.
tk::Color CustomTokens::textNormalUnaffected(tk::BuildContext& context) {
  return tokenValuesAt(context).mainUnaffectedButton;
}
tk::Color CustomTokens::textModerateUnaffected(tk::BuildContext& context) {
  return tokenValuesAt(context).textModerateUnaffected;
}
tk::Color CustomTokens::textLowUnaffected(tk::BuildContext& context) {
  return tokenValuesAt(context).textLowUnaffected;
}
tk::Color CustomTokens::iconNormal(tk::BuildContext& context) { return tokenValuesAt(context).iconNormal; }
tk::Color CustomTokens::iconSubtle(tk::BuildContext& context) { return tokenValuesAt(context).iconSubtle; }
tk::Color CustomTokens::borderLower(tk::BuildContext& context) { return tokenValuesAt(context).borderLower; }
tk::Color CustomTokens::borderLow(tk::BuildContext& context) { return tokenValuesAt(context).borderLow; }
tk::Color CustomTokens::borderModerate(tk::BuildContext& context) { return tokenValuesAt(context).borderModerate; }
tk::Color CustomTokens::borderMedium(tk::BuildContext& context) { return tokenValuesAt(context).borderMedium; }
// An alias of borderMedium, not a level of its own between the other borders.
tk::Color CustomTokens::borderNormal(tk::BuildContext& context) { return tokenValuesAt(context).borderMedium; }
tk::Color CustomTokens::borderHigher(tk::BuildContext& context) { return tokenValuesAt(context).borderHigher; }
tk::Color CustomTokens::borderInvert(tk::BuildContext& context) { return tokenValuesAt(context).borderInvert; }
tk::Color CustomTokens::borderWhite(tk::BuildContext& context) { return tokenValuesAt(context).borderWhite; }
// The three shadow tokens are black with rising alpha, 0x14, 0x1F and 0x52, or about 8%, 12% and
// 32%, the same in both palettes.
tk::Color CustomTokens::shadowSmooth(tk::BuildContext& context) { return tokenValuesAt(context).shadowSmooth; }
tk::Color CustomTokens::shadowIntense(tk::BuildContext& context) { return tokenValuesAt(context).shadowIntense; }
tk::Color CustomTokens::shadowVeryIntense(tk::BuildContext& context) {
  return tokenValuesAt(context).shadowVeryIntense;
}
tk::Color CustomTokens::acquiredTag(tk::BuildContext& context) { return tokenValuesAt(context).acquiredTag; }
// Translucent white in both modes, so what lies behind shows through: alpha 0xCC in light, 0x52 in
// dark.
tk::Color CustomTokens::selectorQuizSelected(tk::BuildContext& context) {
  return tokenValuesAt(context).selectorQuizSelected;
}
tk::Color CustomTokens::selectorQuizUnselected(tk::BuildContext& context) {
  return tokenValuesAt(context).selectorQuizUnselected;
}
tk::Color CustomTokens::sheetWordEmphasizeToolbarActiveBorder(tk::BuildContext& context) {
  return tokenValuesAt(context).sheetWordEmphasizeToolbarActiveBorder;
}
tk::Color CustomTokens::packBadgeContent(tk::BuildContext& context) { return tokenValuesAt(context).packBadgeContent; }
// The background changes with the mode while packBadgeContent does not, so a new value must stay
// readable under the one content colour.
tk::Color CustomTokens::packBadgeHeaderBackground(tk::BuildContext& context) {
  return tokenValuesAt(context).packBadgeHeaderBackground;
}
tk::Color CustomTokens::packLevelTagText(tk::BuildContext& context) { return tokenValuesAt(context).packLevelTagText; }
tk::Color CustomTokens::packLevelTagBackground(tk::BuildContext& context) {
  return tokenValuesAt(context).packLevelTagBackground;
}
tk::Color CustomTokens::creatorBadgeFlower(tk::BuildContext& context) {
  return tokenValuesAt(context).creatorBadgeFlower;
}
tk::Color CustomTokens::verifiedContentText(tk::BuildContext& context) {
  return tokenValuesAt(context).verifiedContentText;
}
// Goes from 0xFFC9F8D4 in light to the stronger 0xFF7BE894 in dark, while verifiedContentText
// keeps one dark green on both.
tk::Color CustomTokens::verifiedContentBackground(tk::BuildContext& context) {
  return tokenValuesAt(context).verifiedContentBackground;
}

}  // namespace quorvel
