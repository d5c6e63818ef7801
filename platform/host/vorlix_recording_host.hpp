#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_call.hpp"

namespace platform::host {

// The engagement SDK's native side as a stand-in on the host's end of the
// four channels "vorlix_core", "vorlix_analytics", "vorlix_notifications" and
// "vorlix_support". It journals every call (unknown ones too, answered "not
// implemented"), answers "initialize" with the result its settings give,
// refuses a blank external id, application key or push token as the native
// SDK does ("INVALID_ARGUMENT"), keeps who is identified, answers the replay
// rules its settings hold, and answers a call as a test scripts it: a value,
// a platform error, "not implemented", or held until the test settles it.
//
// Lives on the loop it was made on; stops serving when destroyed.
class VorlixRecordingHost {
 public:
  struct InitAnswer {
    std::string status = "ready";  // "ready", "unavailable", "notConfigured"
    std::optional<std::string> reason;
  };
  struct Settings {
    InitAnswer analytics;
    InitAnswer notifications;
    InitAnswer support;
    // The SDK takes a push as its own when its data holds this key.
    std::string pushDataKey = "vorlix";
    // The answer to "replayMaskRules": null (no replay) unless set.
    tk::EncodableValue replayRules;
  };
  // How a scripted call is answered.
  struct Scripted {
    enum class Kind { value, platformError, notImplemented, held };
    Kind kind = Kind::value;
    tk::EncodableValue value;
    std::string code = "SDK_ERROR";
    std::string message = "failed on the native side";

    static Scripted answer(tk::EncodableValue value) { return {.kind = Kind::value, .value = std::move(value)}; }
    static Scripted platformError(std::string code = "SDK_ERROR", std::string message = "failed on the native side") {
      return {.kind = Kind::platformError, .code = std::move(code), .message = std::move(message)};
    }
    static Scripted notImplemented() { return {.kind = Kind::notImplemented}; }
    // Not answered until answerHeld or failHeld.
    static Scripted held() { return {.kind = Kind::held}; }
  };
  struct Call {
    std::string channel;
    tk::MethodCall call;
  };

  static constexpr const char* kCoreChannel = "vorlix_core";
  static constexpr const char* kAnalyticsChannel = "vorlix_analytics";
  static constexpr const char* kNotificationsChannel = "vorlix_notifications";
  static constexpr const char* kSupportChannel = "vorlix_support";

  // Every part ready.
  explicit VorlixRecordingHost(std::shared_ptr<tk::BinaryMessenger> messenger);
  VorlixRecordingHost(std::shared_ptr<tk::BinaryMessenger> messenger, Settings settings);
  ~VorlixRecordingHost();
  VorlixRecordingHost(const VorlixRecordingHost&) = delete;
  VorlixRecordingHost& operator=(const VorlixRecordingHost&) = delete;

  // Read at each call, so a test may change them at any time.
  [[nodiscard]] Settings& settings();

  [[nodiscard]] const std::vector<Call>& calls() const;
  // The methods called on `channel`, in order.
  [[nodiscard]] std::vector<std::string> methodsOn(std::string_view channel) const;
  // The arguments of each call of `method` on `channel`, as JSON.
  [[nodiscard]] std::vector<nlohmann::ordered_json> argumentsOf(std::string_view channel,
                                                                std::string_view method) const;
  // The external id of the last identify that succeeded, until a logout.
  [[nodiscard]] const std::optional<std::string>& identifiedExternalId() const;
  void clearCalls();

  // The next call of `method` on `channel` answers this error (it is journaled).
  void failNext(std::string channel, std::string method, std::string code = "SDK_ERROR",
                std::string message = "failed on the native side");
  // Every call of `method` on `channel` is answered so (and journaled) until
  // unscripted.
  void script(std::string channel, std::string method, Scripted answer);
  void unscript(const std::string& channel, const std::string& method);
  // Whether `channel` has a handler at all: without one the app's calls find
  // no plug-in.
  void serve(const std::string& channel, bool serving);
  // The held calls, oldest first; each is answered once.
  [[nodiscard]] std::size_t heldCount() const;
  void answerHeld(tk::EncodableValue value = {});
  void failHeld(std::string code = "SDK_ERROR", std::string message = "failed on the native side");

 private:
  struct State;
  std::shared_ptr<State> _state;
  std::shared_ptr<tk::BinaryMessenger> _messenger;
};

}  // namespace platform::host
