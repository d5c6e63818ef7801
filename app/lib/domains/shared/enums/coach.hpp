#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The four coach personas; a profile stores the position plus one.
enum class Coach { velina, dasko, ilke, orvo };

template <>
struct EnumDescriptor<Coach> {
  static constexpr std::string_view typeName = "Coach";
  static constexpr std::array<std::string_view, 4> names{"velina", "dasko", "ilke", "orvo"};
};

// The reference number stored in a profile's `coach_ref` (1 to 4).
constexpr std::int64_t refNumber(Coach coach) { return static_cast<std::int64_t>(coach) + 1; }

constexpr std::optional<Coach> coachFromRef(std::int64_t ref) {
  if (ref < 1 || ref > static_cast<std::int64_t>(enumCount<Coach>())) return std::nullopt;
  return static_cast<Coach>(ref - 1);
}

// The persona the coach info bubble shows: the profile's, or ilke when there
// is no profile or its reference names no persona. (The profile's own `coach`
// falls back to velina instead; each place keeps its fallback.)
constexpr Coach infoBubbleCoach(std::optional<std::int64_t> profileCoachRef) {
  if (!profileCoachRef) return Coach::ilke;
  return coachFromRef(*profileCoachRef).value_or(Coach::ilke);
}

namespace detail {
inline std::string coachAsset(std::string_view kind, Coach coach) {
  const std::string name(enumName(coach));
  return "lib/domains/shared/assets/images/coaches/" + std::string(kind) + "/" + name + "/" + name + ".webp";
}
}  // namespace detail

// The CustomImages entries coach<Persona>, ...Thinking, ...Badge,
// ...CircleGradient and ...CircleMulticolor.
inline std::string picture(Coach coach) { return detail::coachAsset("normal", coach); }
inline std::string thinkingPicture(Coach coach) { return detail::coachAsset("thinking", coach); }
inline std::string badge(Coach coach) { return detail::coachAsset("badges", coach); }
inline std::string circleGradient(Coach coach) { return detail::coachAsset("circle_gradient", coach); }
inline std::string circleMulticolor(Coach coach) { return detail::coachAsset("circle_multicolor", coach); }

// coach_<persona>_attribute_1 to _3, translated by the caller.
inline std::array<std::string, 3> attributeKeys(Coach coach) {
  const std::string prefix = "coach_" + std::string(enumName(coach)) + "_attribute_";
  return {prefix + "1", prefix + "2", prefix + "3"};
}
inline std::string descriptionKey(Coach coach) { return "coach_" + std::string(enumName(coach)) + "_description"; }

}  // namespace quorvel
