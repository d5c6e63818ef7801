/*
 * Converts initialization answers to a status with an optional reason, and back to text. One table
 * of names serves both directions, by position. Reading never rejects an answer: what it does not
 * recognize leaves the default in place.
 */
#include "packages/vorlix_core/vorlix_init_result.hpp"

#include <array>

namespace vorlix {

namespace vorlix_init_result_detail {

// The order must match the VorlixInitStatus enumerators, because toString indexes by the enum's
// value and fromMap casts the index back. "unknown" has to stay last, since the reading loop skips
// the final entry.
constexpr std::array<std::string_view, 4> kStatusNames{"ready", "unavailable", "notConfigured", "unknown"};

// Gives nothing when the answer is not a map, the key is absent or the value is not text, so
// callers need no checks of their own.
std::optional<std::string> textAt(const tk::EncodableValue& answer, const char* key) {
  const auto* map = answer.getIf<tk::EncodableMap>();
  const auto* value = map != nullptr ? map->find(key) : nullptr;
  return value != nullptr ? value->asString() : std::nullopt;
}

}  // namespace vorlix_init_result_detail

std::string_view toString(VorlixInitStatus status) {
  return vorlix_init_result_detail::kStatusNames.at(static_cast<std::size_t>(status));
}

std::string_view toString(VorlixUnavailableReason reason) {
  switch (reason) {
    case VorlixUnavailableReason::disabled:
      return "disabled";
  }
  return "disabled";
}

VorlixInitResult VorlixInitResult::fromMap(const tk::EncodableValue& answer) {
  using vorlix_init_result_detail::kStatusNames;
  VorlixInitResult result;
  if (const auto status = vorlix_init_result_detail::textAt(answer, "status")) {
    // "unknown" itself is no answer a native side gives: only the first three.
    for (std::size_t i = 0; i + 1 < kStatusNames.size(); ++i) {
      if (kStatusNames[i] == *status) result.status = static_cast<VorlixInitStatus>(i);
    }
  }
  // An empty optional never equals the text, so an absent reason and an unrecognized one both
  // leave it unset.
  if (vorlix_init_result_detail::textAt(answer, "reason") == "disabled") {
    result.reason = VorlixUnavailableReason::disabled;
  }
  return result;
}

std::string VorlixInitResult::toString() const {
  std::string text = "VorlixInitResult(";
  text += vorlix::toString(status);
  if (reason) {
    text += ", ";
    text += vorlix::toString(*reason);
  }
  text += ")";
  return text;
}

}  // namespace vorlix
