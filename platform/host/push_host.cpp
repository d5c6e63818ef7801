/*
 * Plays the push service for the app: it makes the device and registration tokens itself, keeps
 * the permission, tokens and topics in a state file, and passes messages on as events. start()
 * loads that state, puts the channels in service and then lets a timer complete the registration.
 * Calls arrive in handle; events leave through three sinks that exist while the app listens.
 * Channel and timer callbacks hold the host weakly, so they do not keep it alive.
 */
#include "platform/host/push_host.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/plugins/channel_push_messaging.hpp"
#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/event_channel.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace {

using plugins::ChannelPushMessaging;
using plugins::PushMessaging;

constexpr std::size_t kMaxTopicLength = 900;

// The system's device tokens are 32 bytes, shown in hexadecimal.
std::string newDeviceToken() {
  // Each byte gives two digits, high half first: 0xA7 becomes "a7", and 32 bytes become 64
  // characters.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const auto byte : tk::randomBytes(32)) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 0xF];
  }
  return token;
}

std::string newRegistrationToken() { return tk::base64UrlEncode(tk::randomBytes(48)); }

// Used for new subscriptions and for topics read from the state file alike. "news-1" passes;
// "news/1" does not, because of the slash.
bool isTopicName(std::string_view topic) {
  if (topic.empty() || topic.size() > kMaxTopicLength) return false;
  return std::all_of(topic.begin(), topic.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '%';
  });
}

// A missing key or a value that is not a text reads as empty, which load takes as "not kept".
std::string pushStateText(const nlohmann::json& state, const char* key) {
  const auto it = state.find(key);
  return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool argumentFlag(const tk::EncodableValue& arguments, const char* key) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* value = map != nullptr ? map->find(key) : nullptr;
  return value != nullptr && value->is<bool>() && value->get<bool>();
}

// An event without an active listener is dropped, not held back for a later one.
void sendTo(const std::optional<tk::EventSink>& sink, tk::EncodableValue event) {
  if (sink && sink->isActive()) sink->success(std::move(event));
}

}  // namespace

std::shared_ptr<PushHost> PushHost::start(Options options) {
  // The steps after construction cannot move into the constructor: weak_from_this() gives a usable
  // pointer only once a shared_ptr owns the host. Loading comes before serving so that the first
  // call sees the kept state.
  auto host = std::make_shared<PushHost>(Token{}, std::move(options));
  host->load();
  host->serve();
  host->registerDevice();
  return host;
}

PushHost::PushHost(Token, Options options) : _options(std::move(options)) {}

// The handlers are taken off the messenger by channel name, since serve() keeps no channel
// objects.
PushHost::~PushHost() {
  if (!_options.messenger) return;
  for (const char* channel : {ChannelPushMessaging::kChannelName, ChannelPushMessaging::kTokenRefreshChannelName,
                              ChannelPushMessaging::kMessagesChannelName,
                              ChannelPushMessaging::kOpenedMessagesChannelName}) {
    _options.messenger->setMessageHandler(channel, nullptr);
  }
}

// A token kept from an earlier run is not given out until this run's registration has completed.
std::optional<std::string> PushHost::deviceToken() const {
  if (!_registered) return std::nullopt;
  return _keptDeviceToken;
}

// Counts calls as they arrived, refused and unknown ones included, because handle records them
// before choosing what to do.
std::size_t PushHost::callCount(std::string_view method) const {
  return static_cast<std::size_t>(
      std::count_if(_calls.begin(), _calls.end(), [method](const tk::MethodCall& call) { return call.method == method; }));
}

void PushHost::load() {
  const auto file = _options.dataDirectory / kFileName;
  std::ifstream in(file, std::ios::binary);
  // No file is the normal first start, so nothing is logged.
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, damaged text gives a discarded value, which is not an object and
  // so takes the branch below.
  const auto state = nlohmann::json::parse(text.str(), nullptr, false);
  if (!state.is_object()) {
    tk::Log::console("[Push] unreadable state, starting afresh: {}", file.string());
    return;
  }
  // A status name that is missing or unknown falls back to notDetermined, so the person can be
  // asked again.
  _status = PushMessaging::authorizationStatusNamed(pushStateText(state, "authorizationStatus"))
                .value_or(Status::notDetermined);
  _keptDeviceToken = pushStateText(state, "deviceToken");
  if (auto token = pushStateText(state, "registrationToken"); !token.empty()) _registrationToken = std::move(token);
  if (const auto topics = state.find("topics"); topics != state.end() && topics->is_array()) {
    for (const auto& topic : *topics) {
      if (topic.is_string() && isTopicName(topic.get_ref<const std::string&>())) _topics.insert(topic.get<std::string>());
    }
  }
}

void PushHost::save() const {
  nlohmann::ordered_json state{{"authorizationStatus", PushMessaging::toString(_status)}};
  // Absent tokens are left out rather than written empty.
  if (!_keptDeviceToken.empty()) state["deviceToken"] = _keptDeviceToken;
  if (_registrationToken) state["registrationToken"] = *_registrationToken;
  state["topics"] = _topics;
  const auto file = _options.dataDirectory / kFileName;
  // What changed still holds for this run; only the next start would miss it.
  if (auto failure = tk::writeFileAtomically(file, state.dump(2) + "\n"); !failure.empty()) {
    tk::Log::console("[Push] could not save {}: {}", file.string(), failure);
  }
}

void PushHost::serve() {
  // A strong pointer in the handlers would let the messenger keep the host alive, and its
  // destructor would not run.
  std::weak_ptr<PushHost> weak = weak_from_this();
  tk::MethodChannel(ChannelPushMessaging::kChannelName, _options.messenger)
      .setMethodCallHandler([weak](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
        auto self = weak.lock();
        if (!self) return tk::Future<tk::EncodableValue>::error(tk::MissingPluginException());
        return self->handle(std::move(call));
      });
  // The three event channels differ only in name and in the sink they fill, which is passed as a
  // pointer to member. Listening again replaces the sink; cancelling empties it.
  const auto produce = [this, weak](const char* name, std::optional<tk::EventSink> PushHost::*sink) {
    tk::EventChannel(name, _options.messenger)
        .setStreamHandler({.onListen =
                               [weak, sink](const tk::EncodableValue&, tk::EventSink events) {
                                 if (auto self = weak.lock()) (*self).*sink = std::move(events);
                               },
                           .onCancel =
                               [weak, sink](const tk::EncodableValue&) {
                                 if (auto self = weak.lock()) ((*self).*sink).reset();
                               }});
  };
  produce(ChannelPushMessaging::kTokenRefreshChannelName, &PushHost::_tokenRefreshSink);
  produce(ChannelPushMessaging::kMessagesChannelName, &PushHost::_messagesSink);
  produce(ChannelPushMessaging::kOpenedMessagesChannelName, &PushHost::_openedSink);
}

void PushHost::registerDevice() {
  // Without a delay the device does not register: deviceToken() stays empty and getToken fails
  // with "no-device-token".
  if (!_options.registrationDelay) return;
  std::weak_ptr<PushHost> weak = weak_from_this();
  _registration = tk::Timer::once(*_options.registrationDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->_registered = true;
    // Registration is repeated in each run, but the token is made once and then reused from the
    // state file.
    if (self->_keptDeviceToken.empty()) {
      self->_keptDeviceToken = newDeviceToken();
      self->save();
    }
  });
}

tk::Future<tk::EncodableValue> PushHost::handle(tk::MethodCall call) {
  // Keeps the host alive while the coroutine waits for the prompt; the caller's own pointer is
  // gone once handle returns its future.
  auto self = shared_from_this();
  _calls.push_back(call);
  if (call.method == "requestPermission") {
    // Only a request for provisional authorization alone is granted without asking.
    const bool provisionalOnly = argumentFlag(call.arguments, "provisional") &&
                                 !argumentFlag(call.arguments, "alert") && !argumentFlag(call.arguments, "badge") &&
                                 !argumentFlag(call.arguments, "sound");
    co_await request(provisionalOnly);
    co_return settings();
  }
  if (call.method == "getNotificationSettings") co_return settings();
  if (call.method == "getAPNSToken") {
    const auto token = deviceToken();
    co_return token ? tk::EncodableValue(*token) : tk::EncodableValue();
  }
  if (call.method == "getToken") co_return ensureRegistrationToken();
  if (call.method == "subscribeToTopic") co_return subscribe(call.arguments);
  if (call.method == "getInitialMessage") {
    // Taken out as it is answered, so a second getInitialMessage gets null.
    auto message = std::exchange(_launchMessage, std::nullopt);
    co_return message ? message->toEncodable() : tk::EncodableValue();
  }
  throw tk::MissingPluginException();
}

tk::EncodableValue PushHost::settings() const {
  return tk::EncodableMap{{"authorizationStatus", std::string(PushMessaging::toString(_status))}};
}

// Settles the permission with at most one open prompt. Authorized and denied are final and answer
// at once. Provisional is not: a later full request still asks the person.
tk::Future<PushHost::Status> PushHost::request(bool provisionalOnly) {
  if (_status == Status::authorized || _status == Status::denied) return tk::Future<Status>::value(_status);
  // Requests made while the prompt is open share its answer, provisional ones too. A finished
  // question is not reused, so after a failed prompt the next request asks again.
  if (_question && !_question->isDone()) return *_question;
  if (provisionalOnly) {
    if (_status == Status::notDetermined) {
      _status = Status::provisional;
      save();
    }
    return tk::Future<Status>::value(_status);
  }
  _question = ask();
  return *_question;
}

// Without a prompt, or when it fails, the status stays as it was and nothing is saved. A failure
// is logged and does not reach the caller.
tk::Future<PushHost::Status> PushHost::ask() {
  auto self = shared_from_this();
  if (!_options.prompt) co_return _status;
  try {
    const bool allowed = co_await _options.prompt();
    _status = allowed ? Status::authorized : Status::denied;
    save();
  } catch (...) {
    tk::Log::console("[Push] prompt failed: {}", tk::describeException(std::current_exception()));
  }
  co_return _status;
}

// Makes the token on first need and keeps it until rotateRegistrationToken replaces it.
// Registration is checked first, so even a kept token is refused before the device has registered.
const std::string& PushHost::ensureRegistrationToken() {
  if (!_registered) {
    throw tk::PlatformException("no-device-token", "the device has not registered with the push service yet");
  }
  if (!_registrationToken) {
    _registrationToken = newRegistrationToken();
    save();
  }
  return *_registrationToken;
}

tk::EncodableValue PushHost::subscribe(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* value = map != nullptr ? map->find("topic") : nullptr;
  const auto topic = value != nullptr ? value->asString() : std::nullopt;
  if (!topic || !isTopicName(*topic)) {
    throw tk::PlatformException("invalid-argument", "invalid topic name: " + arguments.debugString());
  }
  // Called for its effects: it throws before registration and otherwise makes sure that a token
  // exists before the topic is added.
  ensureRegistrationToken();
  // insert() reports whether the topic is new, so subscribing twice does not write the file again.
  if (_topics.insert(*topic).second) save();
  return {};
}

// The new token is stored before listeners hear of it, and it holds even when nobody listens.
std::string PushHost::rotateRegistrationToken() {
  _registrationToken = newRegistrationToken();
  save();
  sendTo(_tokenRefreshSink, *_registrationToken);
  return *_registrationToken;
}

// Sends an error instead of a token on the refresh stream; the current token stays in force.
void PushHost::failTokenRefresh(std::string code, std::string message) {
  if (_tokenRefreshSink && _tokenRefreshSink->isActive()) _tokenRefreshSink->error(std::move(code), std::move(message));
}

// Messages for the open app and messages that were tapped go to separate streams; neither touches
// the launch message that getInitialMessage answers.
void PushHost::receiveInForeground(const plugins::PushMessage& message) { sendTo(_messagesSink, message.toEncodable()); }

void PushHost::openFromBackground(const plugins::PushMessage& message) { sendTo(_openedSink, message.toEncodable()); }

}  // namespace platform::host
