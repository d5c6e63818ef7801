#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/plugins/push_message.hpp"
#include "platform/plugins/push_messaging.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/event_sink.hpp"
#include "toolkit/channels/method_call.hpp"

namespace platform::host {

// The host end of "quorvel/push" and its event channels (see
// platform::plugins::ChannelPushMessaging for the methods): the device's
// registration with the system push service and the push provider's side.
//
// - The notification question goes through the host's prompt while the
//   status is `notDetermined` (or `provisional`, which a full request
//   upgrades); a decided answer is kept and given without asking again.
//   Requests that come while the question shows share its answer. A request
//   for provisional authorization alone is granted without asking.
// - The device registers with the push service `registrationDelay` after
//   each start of the host; until then there is no device token. The token
//   itself is made once per device and kept.
// - The registration token is made at the first request for it (never
//   before the device token) and kept until rotated; a rotation goes to the
//   app's token-refresh listeners.
// - Topic names are those the provider accepts: 1 to 900 of [A-Za-z0-9-_.~%].
//
// The permission, both tokens and the topics are kept in `push.json` of the
// data directory. Pushes are only sent to listeners present at the time.
// Lives on the loop it was started on; stops serving when destroyed.
class PushHost : public std::enable_shared_from_this<PushHost> {
 public:
  using Status = plugins::PushMessaging::AuthorizationStatus;
  // Shows the notification question: true when the user allows. A failure
  // leaves the question open.
  using Prompt = std::function<tk::Future<bool>()>;

  static constexpr const char* kFileName = "push.json";
  static constexpr std::chrono::milliseconds kDefaultRegistrationDelay{1000};

  struct Options {
    std::shared_ptr<tk::BinaryMessenger> messenger;
    std::filesystem::path dataDirectory;
    // Without a prompt the question stays open.
    Prompt prompt;
    // None: the device never registers (a simulator).
    std::optional<tk::Clock::Monotonic> registrationDelay = kDefaultRegistrationDelay;
  };

  // Reads the kept state (an unreadable file counts as a first start) and
  // serves the channels on the calling thread's loop until destroyed.
  static std::shared_ptr<PushHost> start(Options options);
  ~PushHost();
  PushHost(const PushHost&) = delete;
  PushHost& operator=(const PushHost&) = delete;

  [[nodiscard]] Status authorizationStatus() const { return _status; }
  // A full request (alert, badge, sound) as the app's own: asks through the
  // prompt while undetermined, else answers the kept status.
  tk::Future<Status> requestAuthorization() { return request(false); }
  // Once the device registered in this run.
  [[nodiscard]] std::optional<std::string> deviceToken() const;
  [[nodiscard]] const std::optional<std::string>& registrationToken() const { return _registrationToken; }
  [[nodiscard]] const std::set<std::string>& topics() const { return _topics; }
  // Every call received, in order, unknown ones included.
  [[nodiscard]] const std::vector<tk::MethodCall>& calls() const { return _calls; }
  // The calls of `method`.
  [[nodiscard]] std::size_t callCount(std::string_view method) const;

  // What happens on the device's side.
  // A new registration token replaces the kept one; returns it.
  std::string rotateRegistrationToken();
  // The provider could not refresh the token: an error on the refresh stream.
  void failTokenRefresh(std::string code, std::string message);
  // A push arrives while the app is in front.
  void receiveInForeground(const plugins::PushMessage& message);
  // The user opens a push while the app runs in the background.
  void openFromBackground(const plugins::PushMessage& message);
  // The app was launched by opening `message`: the app reads it once.
  void setLaunchMessage(plugins::PushMessage message) { _launchMessage = std::move(message); }

 private:
  struct Token {};

 public:
  PushHost(Token, Options options);

 private:
  void load();
  void save() const;
  void serve();
  void registerDevice();
  tk::Future<tk::EncodableValue> handle(tk::MethodCall call);
  tk::EncodableValue settings() const;
  tk::Future<Status> request(bool provisionalOnly);
  tk::Future<Status> ask();
  // Throws PlatformException before the device registered.
  const std::string& ensureRegistrationToken();
  tk::EncodableValue subscribe(const tk::EncodableValue& arguments);

  Options _options;
  Status _status = Status::notDetermined;
  std::string _keptDeviceToken;
  bool _registered = false;
  std::optional<std::string> _registrationToken;
  std::set<std::string> _topics;
  std::optional<plugins::PushMessage> _launchMessage;
  std::optional<tk::Future<Status>> _question;
  std::vector<tk::MethodCall> _calls;
  tk::Timer _registration;
  std::optional<tk::EventSink> _tokenRefreshSink;
  std::optional<tk::EventSink> _messagesSink;
  std::optional<tk::EventSink> _openedSink;
};

}  // namespace platform::host
