/*
 * Maps widget families to names and back through one table, so both directions stay consistent.
 */
#include "platform/ios/widget_family.hpp"

#include <array>
#include <utility>

namespace ios {

namespace {

struct FamilyName {
  WidgetFamily family;
  std::string_view name;
  std::string_view shortName;
};

// A new family needs a row here and a larger array size; without the row it is named "unknown" and
// cannot be parsed.
constexpr std::array<FamilyName, 7> kFamilies{{
    {WidgetFamily::systemSmall, "systemSmall", "small"},
    {WidgetFamily::systemMedium, "systemMedium", "medium"},
    {WidgetFamily::systemLarge, "systemLarge", "large"},
    {WidgetFamily::systemExtraLarge, "systemExtraLarge", "extraLarge"},
    {WidgetFamily::accessoryCircular, "accessoryCircular", "circular"},
    {WidgetFamily::accessoryRectangular, "accessoryRectangular", "rectangular"},
    {WidgetFamily::accessoryInline, "accessoryInline", "inline"},
}};

}  // namespace

std::string_view widgetFamilyName(WidgetFamily family) {
  for (const auto& entry : kFamilies) {
    if (entry.family == family) return entry.name;
  }
  return "unknown";
}

std::optional<WidgetFamily> parseWidgetFamily(std::string_view name) {
  for (const auto& entry : kFamilies) {
    // Matching is exact and case-sensitive, and both spellings lead to the same family.
    if (entry.name == name || entry.shortName == name) return entry.family;
  }
  return std::nullopt;
}

}  // namespace ios
