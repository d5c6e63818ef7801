/*
 * Holds the two complete palettes, one for light and one for dark, as constants built on first use
 * and shared by reference. AppTheme attaches one of them to each theme, and CustomTokens falls
 * back to them directly when a theme carries no set. A colour change here therefore reaches both
 * paths.
 */
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"

namespace quorvel {

namespace {
// Black at an opacity, as the shadow tokens are given.
constexpr tk::Color shadowTokenBlack(int alpha) { return tk::Color(0xFF000000).withAlpha(alpha); }
}  // namespace

// The returned reference stays valid until the program ends, so callers may keep it without
// copying the set.
const CustomTokenValues& CustomTokenValues::light() {
  // Initialisers must follow the order in which the struct declares its fields, or this does not
  // compile. A field left out compiles and gets a default colour, so a new token needs a value in
  // both palettes. The top byte is the alpha: 0x8CFFFFFF is white at 140/255, about 55%.
  static const CustomTokenValues values{
      .layoutNormal = 0xFFFBFAF8,
      .layoutDeep = 0xFFF4F2EC,
      .layoutOverlay = 0xFFFBFAF8,
      .layoutSurfaceWhite = 0xFFFFFFFF,
      .layoutSurfaceModerate = 0xFFF4F2EC,
      .layoutSurfaceMedium = 0xFFEDE9DE,
      .layoutSurfaceNormal = 0xFFE5E1D2,
      .layoutSurfaceHigh = 0xFFDBD7C8,
      .layoutSurfaceImportant = 0xFFC9C5B6,
      .layoutSurfaceInvert = 0xFF161614,
      .layoutSurfaceInvertUnaffected = 0xFF161614,
      .layoutSurfaceLowUnaffected = 0xFFFBFAF8,
      .layoutSurfaceWhiteUnaffected = 0xFFFFFFFF,
      .layoutOpacityMedium = 0x8CFFFFFF,
      .textModerate = 0xFF373633,
      .textLow = 0xFF737068,
      .textLower = 0xFFB4B1A5,
      .mainUnaffectedButton = 0xFF161614,
      .textModerateUnaffected = 0xFF373633,
      .textLowUnaffected = 0xFF737068,
      .iconNormal = 0xFF161614,
      .iconSubtle = 0xFFB4B1A5,
      .borderLower = 0xFFE5E1D2,
      .borderLow = 0xFFEDE9DE,
      .borderModerate = 0xFFDBD7C8,
      .borderMedium = 0xFFC9C5B6,
      .borderHigher = 0xFF373633,
      .borderInvert = 0xFF161614,
      .borderWhite = 0xFFFFFFFF,
      .shadowSmooth = shadowTokenBlack(0x14),
      .shadowIntense = shadowTokenBlack(0x1F),
      .shadowVeryIntense = shadowTokenBlack(0x52),
      .acquiredTag = 0xFFDDCEFF,
      .selectorQuizSelected = 0xCCFFFFFF,
      .selectorQuizUnselected = 0x29FFFFFF,
      .sheetWordEmphasizeToolbarActiveBorder = 0xFFCBB4FF,
      .packBadgeContent = 0xFF371584,
      .packBadgeHeaderBackground = 0xFFCBB4FF,
      .packLevelTagText = 0xFF5D4805,
      .packLevelTagBackground = 0xFFFFF2C5,
      .creatorBadgeFlower = 0xFFC1A6FF,
      .verifiedContentText = 0xFF0C561D,
      .verifiedContentBackground = 0xFFC9F8D4,
  };
  return values;
}

// Several tokens repeat their light value here, among them the three shadows, packBadgeContent and
// verifiedContentText. layoutSurfaceInvertUnaffected does not: it goes from 0xFF161614 to
// 0xFF2C2B29.
const CustomTokenValues& CustomTokenValues::dark() {
  // Tokens that differ in light can coincide here: layoutSurfaceWhite, layoutSurfaceModerate and
  // layoutSurfaceMedium are all 0xFF2C2B29, so in dark mode they cannot be told apart when placed
  // on one another.
  static const CustomTokenValues values{
      .layoutNormal = 0xFF21201F,
      .layoutDeep = 0xFF161614,
      .layoutOverlay = 0xFF161614,
      .layoutSurfaceWhite = 0xFF2C2B29,
      .layoutSurfaceModerate = 0xFF2C2B29,
      .layoutSurfaceMedium = 0xFF2C2B29,
      .layoutSurfaceNormal = 0xFF373633,
      .layoutSurfaceHigh = 0xFF737068,
      .layoutSurfaceImportant = 0xFF9E9A8F,
      .layoutSurfaceInvert = 0xFFFBFAF8,
      .layoutSurfaceInvertUnaffected = 0xFF2C2B29,
      .layoutSurfaceLowUnaffected = 0xFFFBFAF8,
      .layoutSurfaceWhiteUnaffected = 0xFFFFFFFF,
      .layoutOpacityMedium = 0x29000000,
      .textModerate = 0xFFB4B1A5,
      .textLow = 0xFF9E9A8F,
      .textLower = 0xFF555451,
      .mainUnaffectedButton = 0xFF161614,
      .textModerateUnaffected = 0xFF373633,
      .textLowUnaffected = 0xFF737068,
      .iconNormal = 0xFFF4F2EC,
      .iconSubtle = 0xFF737068,
      .borderLower = 0xFF2C2B29,
      .borderLow = 0xFF373633,
      .borderModerate = 0xFF373633,
      .borderMedium = 0xFF555451,
      .borderHigher = 0xFF737068,
      .borderInvert = 0xFFEDE9DE,
      .borderWhite = 0xFF373633,
      .shadowSmooth = shadowTokenBlack(0x14),
      .shadowIntense = shadowTokenBlack(0x1F),
      .shadowVeryIntense = shadowTokenBlack(0x52),
      .acquiredTag = 0xFFC1A6FF,
      .selectorQuizSelected = 0x52FFFFFF,
      .selectorQuizUnselected = 0x14FFFFFF,
      .sheetWordEmphasizeToolbarActiveBorder = 0xFFCBB4FF,
      .packBadgeContent = 0xFF371584,
      .packBadgeHeaderBackground = 0xFFC1A6FF,
      .packLevelTagText = 0xFF5D4805,
      .packLevelTagBackground = 0xFFF8D255,
      .creatorBadgeFlower = 0xFFC1A6FF,
      .verifiedContentText = 0xFF0C561D,
      .verifiedContentBackground = 0xFF7BE894,
  };
  return values;
}

}  // namespace quorvel
