#pragma once

#include "toolkit/ui/painting/color.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// The app's colour tokens. Each reads the theme at `context` (fixed ones too),
// so a view that asks for one is rebuilt when the theme mode changes; screens
// never test the mode themselves.
class CustomTokens {
 public:
  CustomTokens() = delete;

  // `light` under a light theme, `dark` otherwise.
  static tk::Color getColorFromThemeMode(tk::Color light, tk::Color dark, tk::BuildContext& context);

  static tk::Color layoutNormal(tk::BuildContext& context);
  static tk::Color layoutDeep(tk::BuildContext& context);
  static tk::Color layoutOverlay(tk::BuildContext& context);
  static tk::Color textNormalInvert(tk::BuildContext& context);  // = layoutOverlay
  static tk::Color layoutSurfaceWhite(tk::BuildContext& context);
  static tk::Color layoutSurfaceModerate(tk::BuildContext& context);
  static tk::Color layoutSurfaceMedium(tk::BuildContext& context);
  static tk::Color layoutSurfaceNormal(tk::BuildContext& context);
  static tk::Color layoutSurfaceHigh(tk::BuildContext& context);
  static tk::Color layoutSurfaceImportant(tk::BuildContext& context);
  static tk::Color layoutSurfaceInvert(tk::BuildContext& context);
  static tk::Color textNormal(tk::BuildContext& context);  // = layoutSurfaceInvert
  // Follows the mode despite its name; screens rely on the dark value.
  static tk::Color layoutSurfaceInvertUnaffected(tk::BuildContext& context);
  static tk::Color layoutSurfaceLowUnaffected(tk::BuildContext& context);
  static tk::Color layoutSurfaceWhiteUnaffected(tk::BuildContext& context);
  static tk::Color layoutOpacityMedium(tk::BuildContext& context);
  static tk::Color textModerate(tk::BuildContext& context);
  static tk::Color textLow(tk::BuildContext& context);
  static tk::Color textLower(tk::BuildContext& context);
  static tk::Color mainUnaffectedButton(tk::BuildContext& context);
  static tk::Color textNormalUnaffected(tk::BuildContext& context);  // = mainUnaffectedButton
  static tk::Color textModerateUnaffected(tk::BuildContext& context);
  static tk::Color textLowUnaffected(tk::BuildContext& context);
  static tk::Color iconNormal(tk::BuildContext& context);
  static tk::Color iconSubtle(tk::BuildContext& context);
  static tk::Color borderLower(tk::BuildContext& context);
  static tk::Color borderLow(tk::BuildContext& context);
  static tk::Color borderModerate(tk::BuildContext& context);
  static tk::Color borderMedium(tk::BuildContext& context);
  static tk::Color borderNormal(tk::BuildContext& context);  // = borderMedium
  static tk::Color borderHigher(tk::BuildContext& context);
  static tk::Color borderInvert(tk::BuildContext& context);
  static tk::Color borderWhite(tk::BuildContext& context);
  static tk::Color shadowSmooth(tk::BuildContext& context);
  static tk::Color shadowIntense(tk::BuildContext& context);
  static tk::Color shadowVeryIntense(tk::BuildContext& context);
  static tk::Color acquiredTag(tk::BuildContext& context);
  static tk::Color selectorQuizSelected(tk::BuildContext& context);
  static tk::Color selectorQuizUnselected(tk::BuildContext& context);
  static tk::Color sheetWordEmphasizeToolbarActiveBorder(tk::BuildContext& context);
  static tk::Color packBadgeContent(tk::BuildContext& context);
  static tk::Color packBadgeHeaderBackground(tk::BuildContext& context);
  static tk::Color packLevelTagText(tk::BuildContext& context);
  static tk::Color packLevelTagBackground(tk::BuildContext& context);
  static tk::Color creatorBadgeFlower(tk::BuildContext& context);
  static tk::Color verifiedContentText(tk::BuildContext& context);
  static tk::Color verifiedContentBackground(tk::BuildContext& context);

  // The one token that needs no theme: the same translucent yellow in both modes.
  static constexpr tk::Color revisionStrongHighlightBackground() { return tk::Color(0xFFF8D255).withAlpha(0x3D); }
};

}  // namespace quorvel
