#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packages/vorlix_core/vorlix_core.hpp"

namespace vorlix {

// Test double: remembers every track call and completes it at once.
class RecordingVorlixCore final : public VorlixCore {
 public:
  struct TrackCall {
    std::string name;
    std::optional<nlohmann::ordered_json> props;
    friend bool operator==(const TrackCall&, const TrackCall&) = default;
  };

  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override {
    _calls.push_back({std::move(name), std::move(props)});
    return tk::Future<void>::value();
  }

  [[nodiscard]] const std::vector<TrackCall>& calls() const { return _calls; }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& call : _calls) result.push_back(call.name);
    return result;
  }
  void clear() { _calls.clear(); }

 private:
  std::vector<TrackCall> _calls;
};

}  // namespace vorlix
