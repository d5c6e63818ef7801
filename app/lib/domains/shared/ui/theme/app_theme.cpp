/*
 * Builds both themes through one shared function, so they differ just in the brightness and token
 * set passed in. Page background, primary colour and default text colour all come from those
 * tokens.
 */
#include "app/lib/domains/shared/ui/theme/app_theme.hpp"

#include <string>

#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_token_values.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"

namespace quorvel {

namespace {
tk::ThemeData appThemeOf(tk::Brightness brightness, const CustomTokenValues& tokens) {
  tk::ThemeData theme;
  theme.brightness = brightness;
  theme.primaryColor = tokens.layoutSurfaceInvert;
  theme.scaffoldBackgroundColor = tokens.layoutNormal;
  // Text without a style of its own reads as `body()` in the page's text colour.
  theme.textStyle = CustomTextStyles::body({.color = tokens.layoutSurfaceInvert});
  // The tokens are attached to the theme bottomSheetTheme returns; CustomTokens finds them there
  // by type.
  return AppLayout::bottomSheetTheme(theme).withExtension(tokens);
}
}  // namespace

tk::ThemeData AppTheme::light() { return appThemeOf(tk::Brightness::light, CustomTokenValues::light()); }
tk::ThemeData AppTheme::dark() { return appThemeOf(tk::Brightness::dark, CustomTokenValues::dark()); }

}  // namespace quorvel
