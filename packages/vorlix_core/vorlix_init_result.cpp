#include "packages/vorlix_core/vorlix_init_result.hpp"

#include <array>

namespace vorlix {

namespace {

constexpr std::array<std::string_view, 4> kStatusNames{"ready", "unavailable", "notConfigured", "unknown"};

std::optional<std::string> textAt(const nlohmann::ordered_json& answer, const char* key) {
  if (!answer.is_object()) return std::nullopt;
  const auto it = answer.find(key);
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::string_view toString(VorlixInitStatus status) { return kStatusNames.at(static_cast<std::size_t>(status)); }

std::string_view toString(VorlixInitReason reason) {
  switch (reason) {
    case VorlixInitReason::disabled:
      return "disabled";
  }
  return "disabled";
}

VorlixInitResult VorlixInitResult::fromAnswer(const nlohmann::ordered_json& answer) {
  VorlixInitResult result;
  if (const auto status = textAt(answer, "status")) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i) {
      if (kStatusNames[i] == *status) result.status = static_cast<VorlixInitStatus>(i);
    }
  }
  if (textAt(answer, "reason") == "disabled") result.reason = VorlixInitReason::disabled;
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
