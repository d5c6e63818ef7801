/*
 * Builds a full-width strip with an icon and a translated line of text, both chosen by the
 * banner's mode.
 */
#include "app/lib/domains/shared/ui/components/containers/offline_mode_banner.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr OfflineModeBanner::build(tk::BuildContext& context) const {
  // The icon and the text key both hang on this one flag, so a mode added to the enum would get
  // the resync look until it has its own case.
  const bool offline = _mode == OfflineBannerMode::radioOffline;
  // Glyphs of the design system's icon set (a crossed-out Wi-Fi, a circular sync).
  const tk::WidgetPtr icon =
      tk::Icon(offline ? "wifi_off" : "sync", {.size = kIconSize, .color = CustomTokens::textModerate(context)});
  const std::string text = tk::tr(context, offline ? "offline_mode_banner" : "offline_mode_banner_resync");
  // The extra 1 of bottom padding makes up for the border line, leaving 10 free above and below
  // the row. The text takes the remaining width and may wrap, while the icon stays at the top
  // beside its first line.
  return tk::Box(
      {
          // The border is drawn inside the box, under the padding.
          .padding = tk::EdgeInsets{16, 10, 16, 10 + 1},
          .color = CustomTokens::layoutSurfaceWhite(context),
          .border = tk::Border{.bottom = tk::BorderSide{CustomTokens::borderLow(context), 1}},
      },
      tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 10},
              {icon, tk::Expanded(tk::Text(text, CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                          .fontSize = BodyFontSizeHelper::M_regular,
                                                                          .lineHeight = 1.35})))}));
}

}  // namespace quorvel
