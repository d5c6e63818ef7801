/*
 * Maps each kind of banner to its icon, fill and icon tint. Success and error have fixed fills,
 * while the info fill and the tints come from the theme tokens.
 */
#include "app/lib/domains/shared/ui/components/containers/banner_type.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"

namespace quorvel {

// Info leaves the switch and shares the final return, so a value outside the enum also gets the
// info icon. getColor is built the same way.
const std::string& BannerTypeExtension::icon(BannerType type) {
  switch (type) {
    case BannerType::success:
      return CustomImages::iconCheck();
    case BannerType::error:
      return CustomImages::iconClose();
    case BannerType::info:
      break;
  }
  return CustomImages::iconInfo();
}

tk::Color BannerTypeExtension::getColor(BannerType type, tk::BuildContext& context) {
  switch (type) {
    case BannerType::success:
      return tk::Color(0xFF7BE894);
    case BannerType::error:
      return tk::Color(0xFFEC4726);
    case BannerType::info:
      break;
  }
  return CustomTokens::layoutSurfaceModerate(context);
}

tk::Color BannerTypeExtension::iconColor(BannerType type, tk::BuildContext& context) {
  // The light cross stays readable on the red pill in both themes.
  return type == BannerType::error ? CustomTokens::layoutSurfaceLowUnaffected(context)
                                   : CustomTokens::iconNormal(context);
}

}  // namespace quorvel
