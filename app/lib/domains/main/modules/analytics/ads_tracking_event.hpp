/*
 * Defines the conversion events and, in the EnumDescriptor specialization, their names as text, at
 * compile time.
 */
#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The conversion events reported to the ads networks.
enum class AdsTrackingEvent {
  loginCompleted,
  accountCreationCompleted,
  onboardingCompleted,
  memoCardsSessionCompleted,
  flashQuizSessionCompleted,
  firstMemoCardsSessionCompleted,
  firstFlashQuizSessionCompleted,
  programCompleted,
};

template <>
struct EnumDescriptor<AdsTrackingEvent> {
  static constexpr std::string_view typeName = "AdsTrackingEvent";
  // Names stand in the order of the enumerators: programCompleted has the value 7 and its name is
  // names[7]. A new event needs its name at the same position and a larger array size; with too
  // few names the last ones would be empty strings.
  static constexpr std::array<std::string_view, 8> names{"loginCompleted",
                                                         "accountCreationCompleted",
                                                         "onboardingCompleted",
                                                         "memoCardsSessionCompleted",
                                                         "flashQuizSessionCompleted",
                                                         "firstMemoCardsSessionCompleted",
                                                         "firstFlashQuizSessionCompleted",
                                                         "programCompleted"};
};

}  // namespace quorvel
