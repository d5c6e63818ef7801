#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/json.hpp"

namespace vorlix {

enum class VorlixInitStatus { ready, unavailable, notConfigured, unknown };
enum class VorlixInitReason { disabled };

std::string_view toString(VorlixInitStatus status);
std::string_view toString(VorlixInitReason reason);

// What a native part of the SDK answers to "initialize".
struct VorlixInitResult {
  VorlixInitStatus status = VorlixInitStatus::unknown;
  std::optional<VorlixInitReason> reason;

  // From the answer {"status": name, "reason": name}: a status it does not
  // know, or an answer that is not such a map, reads as unknown; a reason it
  // does not know is left out.
  static VorlixInitResult fromAnswer(const nlohmann::ordered_json& answer);

  // "VorlixInitResult(ready)", "VorlixInitResult(unavailable, disabled)".
  [[nodiscard]] std::string toString() const;

  friend bool operator==(const VorlixInitResult&, const VorlixInitResult&) = default;
};

}  // namespace vorlix
