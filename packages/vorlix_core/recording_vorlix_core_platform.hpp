/*
 * Stands in for the core platform without a channel, so that code using it can be checked by what
 * it would have sent. Track calls go to one list and all other accepted calls to a journal, so the
 * order between the two is not kept. A call is noted first and answered afterwards, from a table
 * of failures keyed by method name. Blank ids and tokens throw before that and leave no trace.
 */
#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "packages/vorlix_core/argument_error.hpp"
#include "packages/vorlix_core/vorlix_core_platform_interface.hpp"
#include "packages/vorlix_core/vorlix_text.hpp"

namespace vorlix {

// Test double: remembers every call it would send and answers at once. It
// refuses blank ids and tokens as the channel does; a method fails when told to.
class RecordingVorlixCorePlatform final : public VorlixCorePlatform {
 public:
  struct TrackCall {
    std::string name;
    std::optional<nlohmann::ordered_json> props;
    // Lets a test compare whole calls. Missing props and a JSON null differ here: the first is an
    // empty optional, the second holds a value.
    friend bool operator==(const TrackCall&, const TrackCall&) = default;
  };
  // Every call but track: the method and its arguments as they would be sent.
  struct Call {
    std::string method;
    nlohmann::ordered_json arguments;
    friend bool operator==(const Call&, const Call&) = default;
  };

  // Reads appId at the time of the call, so a test that needs another id must set it first.
  tk::Future<void> configure() override { return record({"configure", {{"appId", appId}}}); }
  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override {
    // Noted even if "track" is set to fail, as an attempted call.
    _calls.push_back({std::move(name), std::move(props)});
    return answer("track");
  }
  tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes) override {
    // Thrown straight from the call rather than put in the future, so a test must expect it where
    // identify is called, not where the result is awaited.
    if (isBlank(externalId)) throw ArgumentError("externalId", "must not be blank", externalId);
    return record({"identify", {{"externalId", externalId}, {"attributes", attributes.toMap()}}});
  }
  tk::Future<void> updateUser(VorlixUserAttributes attributes) override {
    return record({"updateUser", {{"attributes", attributes.toMap()}}});
  }
  // The arguments are JSON null, not an empty object; expected journal entries must match that.
  tk::Future<void> logout() override { return record({"logout", nullptr}); }
  tk::Future<void> registerPushToken(std::string token, bool pushOptIn) override {
    // Unlike the blank id above, the error leaves out the value it was given.
    if (isBlank(token)) throw ArgumentError("token", "must not be blank");
    return record({"registerPushToken", {{"token", token}, {"platform", "ios"}, {"pushOptIn", pushOptIn}}});
  }
  tk::Future<bool> handlePushTap(nlohmann::ordered_json data) override {
    return recordPush({"handlePushTap", {{"data", std::move(data)}}});
  }
  tk::Future<bool> handlePushForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                        std::optional<std::string> body) override {
    nlohmann::ordered_json arguments{{"data", std::move(data)}};
    // Absent texts add no key, so a push with only a title is journaled with "data" and "title".
    if (title) arguments["title"] = *title;
    if (body) arguments["body"] = *body;
    return recordPush({"handlePushForeground", std::move(arguments)});
  }
  tk::Future<bool> handlePushMessage(nlohmann::ordered_json data) override {
    return recordPush({"handlePushMessage", {{"data", std::move(data)}}});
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
  // Until cleared (null), `method` fails with this error.
  void fail(const std::string& method, std::exception_ptr failure) { _failures[method] = std::move(failure); }
  void failIdentify(std::exception_ptr failure) { fail("identify", std::move(failure)); }
  void failUpdateUser(std::exception_ptr failure) { fail("updateUser", std::move(failure)); }
  // Forgets the recorded calls only. Failures set earlier, appId and `handles` stay in force, so a
  // test can clear after its setup and keep the behaviour it chose.
  void clear() {
    _calls.clear();
    _journal.clear();
  }

  std::string appId = "00000000-0000-4000-8000-000000000000";
  // What the push calls answer.
  bool handles = true;

 private:
  tk::Future<void> record(Call call) {
    // Copied before the call is moved into the journal, since the answer still needs the name.
    auto method = call.method;
    _journal.push_back(std::move(call));
    return answer(method);
  }
  tk::Future<bool> recordPush(Call call) {
    auto method = call.method;
    _journal.push_back(std::move(call));
    auto it = _failures.find(method);
    // A set failure wins over `handles`. A null entry counts as none, which is how fail(method,
    // nullptr) clears one.
    if (it != _failures.end() && it->second) return tk::Future<bool>::error(it->second);
    return tk::Future<bool>::value(handles);
  }
  tk::Future<void> answer(const std::string& method) const {
    auto it = _failures.find(method);
    if (it != _failures.end() && it->second) return tk::Future<void>::error(it->second);
    return tk::Future<void>::value();
  }

  std::vector<TrackCall> _calls;
  std::vector<Call> _journal;
  // Keyed by the method name as journaled, such as "configure" or "handlePushTap"; an entry under
  // another name has no effect.
  std::map<std::string, std::exception_ptr> _failures;
};

}  // namespace vorlix
