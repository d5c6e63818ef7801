#pragma once

#include "toolkit/ui/painting/color.hpp"

namespace quorvel {

// The colour of every theme-following token in one brightness. Installed in the
// theme as an extension (`AppTheme`), so a mode switch swaps the whole set and
// every reader of a token is rebuilt. Names joined by an alias share one field.
struct CustomTokenValues {
  tk::Color layoutNormal;
  tk::Color layoutDeep;
  tk::Color layoutOverlay;  // also textNormalInvert
  tk::Color layoutSurfaceWhite;
  tk::Color layoutSurfaceModerate;
  tk::Color layoutSurfaceMedium;
  tk::Color layoutSurfaceNormal;
  tk::Color layoutSurfaceHigh;
  tk::Color layoutSurfaceImportant;
  tk::Color layoutSurfaceInvert;  // also textNormal
  tk::Color layoutSurfaceInvertUnaffected;
  tk::Color layoutSurfaceLowUnaffected;
  tk::Color layoutSurfaceWhiteUnaffected;
  tk::Color layoutOpacityMedium;
  tk::Color textModerate;
  tk::Color textLow;
  tk::Color textLower;
  tk::Color mainUnaffectedButton;  // also textNormalUnaffected
  tk::Color textModerateUnaffected;
  tk::Color textLowUnaffected;
  tk::Color iconNormal;
  tk::Color iconSubtle;
  tk::Color borderLower;
  tk::Color borderLow;
  tk::Color borderModerate;
  tk::Color borderMedium;  // also borderNormal
  tk::Color borderHigher;
  tk::Color borderInvert;
  tk::Color borderWhite;
  tk::Color shadowSmooth;
  tk::Color shadowIntense;
  tk::Color shadowVeryIntense;
  tk::Color acquiredTag;
  tk::Color selectorQuizSelected;
  tk::Color selectorQuizUnselected;
  tk::Color sheetWordEmphasizeToolbarActiveBorder;
  tk::Color packBadgeContent;
  tk::Color packBadgeHeaderBackground;
  tk::Color packLevelTagText;
  tk::Color packLevelTagBackground;
  tk::Color creatorBadgeFlower;
  tk::Color verifiedContentText;
  tk::Color verifiedContentBackground;

  static const CustomTokenValues& light();
  static const CustomTokenValues& dark();

  friend bool operator==(const CustomTokenValues&, const CustomTokenValues&) = default;
};

}  // namespace quorvel
