#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "toolkit/ui/painting/color.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// The kind of a transient banner: picks its pill colour and icon.
enum class BannerType { success, error, info };

template <>
struct EnumDescriptor<BannerType> {
  static constexpr std::string_view typeName = "BannerType";
  static constexpr std::array<std::string_view, 3> names{"success", "error", "info"};
};

struct BannerTypeExtension {
  // The SVG shown in the pill.
  static const std::string& icon(BannerType type);
  // The pill's fill.
  static tk::Color getColor(BannerType type, tk::BuildContext& context);
  // The tint of the icon over that fill.
  static tk::Color iconColor(BannerType type, tk::BuildContext& context);
};

}  // namespace quorvel
