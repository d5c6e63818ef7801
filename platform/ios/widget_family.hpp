#pragma once

#include <optional>
#include <string_view>

namespace ios {

// The sizes and places a widget can be shown in.
enum class WidgetFamily {
  systemSmall,
  systemMedium,
  systemLarge,
  systemExtraLarge,
  accessoryCircular,
  accessoryRectangular,
  accessoryInline,
};

std::string_view widgetFamilyName(WidgetFamily family);
// The names above; "small", "medium", "large", "extraLarge", "circular",
// "rectangular" and "inline" are accepted as short forms.
std::optional<WidgetFamily> parseWidgetFamily(std::string_view name);

}  // namespace ios
