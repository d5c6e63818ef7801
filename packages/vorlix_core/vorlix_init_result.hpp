#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/channels/encodable_value.hpp"

namespace vorlix {

enum class VorlixInitStatus { ready, unavailable, notConfigured, unknown };
enum class VorlixUnavailableReason { disabled };

std::string_view toString(VorlixInitStatus status);
std::string_view toString(VorlixUnavailableReason reason);

// What a native part of the SDK answers to "initialize".
struct VorlixInitResult {
  VorlixInitStatus status = VorlixInitStatus::unknown;
  std::optional<VorlixUnavailableReason> reason;

  // From the answer {"status": name, "reason": name}, the two keys read
  // independently: a status it does not know, a missing key or an answer that
  // is no map reads as unknown; a reason other than "disabled" as none.
  static VorlixInitResult fromMap(const tk::EncodableValue& answer);

  // "VorlixInitResult(ready)", "VorlixInitResult(unavailable, disabled)".
  [[nodiscard]] std::string toString() const;

  friend bool operator==(const VorlixInitResult&, const VorlixInitResult&) = default;
};

}  // namespace vorlix
