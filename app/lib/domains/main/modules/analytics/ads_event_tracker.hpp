#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

enum class AdsTrackingEvent { loginCompleted, accountCreationCompleted, onboardingCompleted };

template <>
struct EnumDescriptor<AdsTrackingEvent> {
  static constexpr std::string_view typeName = "AdsTrackingEvent";
  static constexpr std::array<std::string_view, 3> names{"loginCompleted", "accountCreationCompleted",
                                                         "onboardingCompleted"};
};

// The ads-attribution events the account flows send; the ads-tracking
// service implements it. Sending never fails nor waits.
class AdsEventTracker {
 public:
  virtual ~AdsEventTracker() = default;
  virtual void trackEvent(AdsTrackingEvent event) = 0;
};

}  // namespace quorvel
