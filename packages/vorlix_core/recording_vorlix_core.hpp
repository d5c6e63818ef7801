#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "packages/vorlix_core/vorlix_channel.hpp"
#include "packages/vorlix_core/vorlix_core.hpp"

namespace vorlix {

// Test double: remembers every call it would send and completes it at once. identify and
// updateUser fail when told to, as the native side can; the calls that never
// fail never do.
class RecordingVorlixCore final : public VorlixCore {
 public:
  struct TrackCall {
    std::string name;
    std::optional<nlohmann::ordered_json> props;
    friend bool operator==(const TrackCall&, const TrackCall&) = default;
  };
  // Every call but track: the method and its arguments as they would be sent.
  struct Call {
    std::string method;
    nlohmann::ordered_json arguments;
    friend bool operator==(const Call&, const Call&) = default;
  };

  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override {
    _calls.push_back({std::move(name), std::move(props)});
    return tk::Future<void>::value();
  }
  tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes) override {
    // Refused before anything is sent, as the channel facade does.
    if (isBlank(externalId)) return tk::Future<void>::error(std::invalid_argument("must not be blank"));
    _journal.push_back({"identify", {{"externalId", externalId}, {"attributes", attributes.toMap()}}});
    return answer(_identifyFailure);
  }
  tk::Future<void> logout() override {
    _journal.push_back({"logout", nullptr});
    return tk::Future<void>::value();
  }
  tk::Future<void> registerPushToken(std::string token, bool pushOptIn) override {
    if (isBlank(token)) return tk::Future<void>::value();
    _journal.push_back({"registerPushToken", {{"token", token}, {"platform", "ios"}, {"pushOptIn", pushOptIn}}});
    return tk::Future<void>::value();
  }
  tk::Future<void> updateUser(VorlixUserAttributes attributes) override {
    _journal.push_back({"updateUser", {{"attributes", attributes.toMap()}}});
    return answer(_updateUserFailure);
  }

  // Track calls.
  [[nodiscard]] const std::vector<TrackCall>& calls() const { return _calls; }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& call : _calls) result.push_back(call.name);
    return result;
  }
  // The other calls, in order.
  [[nodiscard]] const std::vector<Call>& journal() const { return _journal; }
  // Until cleared (null), identify or updateUser fails with this error.
  void failIdentify(std::exception_ptr failure) { _identifyFailure = std::move(failure); }
  void failUpdateUser(std::exception_ptr failure) { _updateUserFailure = std::move(failure); }
  void clear() {
    _calls.clear();
    _journal.clear();
  }

 private:
  static tk::Future<void> answer(const std::exception_ptr& failure) {
    return failure ? tk::Future<void>::error(failure) : tk::Future<void>::value();
  }

  std::vector<TrackCall> _calls;
  std::vector<Call> _journal;
  std::exception_ptr _identifyFailure;
  std::exception_ptr _updateUserFailure;
};

}  // namespace vorlix
