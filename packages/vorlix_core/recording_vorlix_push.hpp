/*
 * Lets push handling be tested without a channel: the three hand-offs are stored in one list, in
 * call order, and each gets the same preset answer. Nothing is checked or refused, so even an
 * empty payload is recorded.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packages/vorlix_core/vorlix_push.hpp"

namespace vorlix {

// Test double: remembers each hand-off and answers `handles` at once.
class RecordingVorlixPush final : public VorlixPush {
 public:
  struct Call {
    std::string method;  // "handlePushTap", "handlePushForeground", "handlePushMessage"
    nlohmann::ordered_json data;
    // Empty for taps and messages, which carry no texts. For a foreground push it shows whether a
    // title was given at all, apart from an empty one.
    std::optional<std::string> title;
    std::optional<std::string> body;
    friend bool operator==(const Call&, const Call&) = default;
  };

  tk::Future<bool> handleTap(nlohmann::ordered_json data) override {
    return record({"handlePushTap", std::move(data), std::nullopt, std::nullopt});
  }
  tk::Future<bool> handleForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                    std::optional<std::string> body) override {
    return record({"handlePushForeground", std::move(data), std::move(title), std::move(body)});
  }
  tk::Future<bool> handleMessage(nlohmann::ordered_json data) override {
    return record({"handlePushMessage", std::move(data), std::nullopt, std::nullopt});
  }

  [[nodiscard]] const std::vector<Call>& calls() const { return _calls; }
  // Read at each call, so changing it affects later hand-offs and not futures already returned.
  bool handles = true;

 private:
  tk::Future<bool> record(Call call) {
    _calls.push_back(std::move(call));
    return tk::Future<bool>::value(handles);
  }

  std::vector<Call> _calls;
};

}  // namespace vorlix
