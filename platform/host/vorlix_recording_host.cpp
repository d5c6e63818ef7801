/*
 * Stands in for the native side of four channels, recording the calls it receives and answering
 * them from adjustable state. Each served call is recorded first, then meets a one-time failure, a
 * lasting script or the default answer, in that order. Scripts can also hold a call open, to be
 * completed later from a queue. The handlers share one state through weak pointers, so settings
 * changed between calls affect the next answer.
 */
#include "platform/host/vorlix_recording_host.hpp"

#include <algorithm>
#include <deque>
#include <map>

#include "toolkit/async/completer.hpp"

#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace {

struct ScriptedVorlixFailure {
  std::string code;
  std::string message;
};

// An empty text is blank as well, since the search finds no other character in it.
bool isBlankText(std::string_view text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos; }

// The text at `key`, refused as the native SDK refuses a missing or blank one.
std::string requiredText(const tk::EncodableValue& arguments, const char* key) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* value = map != nullptr ? map->find(key) : nullptr;
  auto text = value != nullptr ? value->asString() : std::nullopt;
  if (!text || isBlankText(*text)) throw tk::PlatformException("INVALID_ARGUMENT", std::string(key) + " must not be blank");
  return std::move(*text);
}

// The "reason" key is present only when a reason is set, so its absence can be told from an empty
// text.
tk::EncodableValue initAnswerOf(const VorlixRecordingHost::InitAnswer& answer) {
  tk::EncodableMap map{{"status", answer.status}};
  if (answer.reason) map.insertOrAssign("reason", *answer.reason);
  return map;
}

}  // namespace

struct VorlixRecordingHost::State {
  Settings settings;
  std::vector<Call> calls;
  std::optional<std::string> externalId;
  // Failures and scripts are keyed by channel and method together, because "initialize" exists on
  // several channels.
  std::map<std::pair<std::string, std::string>, ScriptedVorlixFailure> failures;
  std::map<std::pair<std::string, std::string>, Scripted> scripts;
  std::deque<tk::Completer<tk::EncodableValue>> held;

  tk::Future<tk::EncodableValue> answer(const std::string& channel, const tk::MethodCall& call) {
    // Recorded before an answer is chosen, so calls that fail or are not implemented show up in
    // the record too.
    calls.push_back({channel, call});
    if (auto it = failures.find({channel, call.method}); it != failures.end()) {
      // The failure is moved out before its entry is erased, as the throw still needs its texts.
      // Once erased it no longer applies, and a script for the same method takes effect from the
      // next call.
      const auto failure = std::move(it->second);
      failures.erase(it);
      throw tk::PlatformException(failure.code, failure.message);
    }
    if (auto it = scripts.find({channel, call.method}); it != scripts.end()) {
      const auto& scripted = it->second;
      switch (scripted.kind) {
        case Scripted::Kind::value:
          return tk::Future<tk::EncodableValue>::value(scripted.value);
        case Scripted::Kind::platformError:
          throw tk::PlatformException(scripted.code, scripted.message);
        case Scripted::Kind::notImplemented:
          throw tk::MissingPluginException();
        case Scripted::Kind::held:
          // The caller gets a future that stays open until answerHeld() or failHeld() reaches this
          // place in the queue.
          held.emplace_back();
          return held.back().future();
      }
    }
    return tk::Future<tk::EncodableValue>::value(handle(channel, call));
  }

  tk::EncodableValue handle(const std::string& channel, const tk::MethodCall& call) {
    // The core channel is split off first; it has no "initialize", so such a call there ends as a
    // missing plugin.
    if (channel == kCoreChannel) return core(call);
    if (call.method == "initialize") {
      if (channel == kAnalyticsChannel) return initAnswerOf(settings.analytics);
      if (channel == kNotificationsChannel) return initAnswerOf(settings.notifications);
      if (channel == kSupportChannel) return initAnswerOf(settings.support);
    }
    if (channel == kAnalyticsChannel && call.method == "replayMaskRules") return settings.replayRules;
    if ((channel == kAnalyticsChannel &&
         (call.method == "screen" || call.method == "recordBridgedError" || call.method == "setReplayMasks" ||
          call.method == "setReplayFrame")) ||
        (channel == kNotificationsChannel && call.method == "start") ||
        (channel == kSupportChannel && call.method == "presentMessenger")) {
      // These calls are accepted with an empty answer and without looking at their arguments; the
      // record is their only trace.
      return {};
    }
    // A known method on the wrong channel ends here too, such as "start" on the analytics channel.
    throw tk::MissingPluginException();
  }

  tk::EncodableValue core(const tk::MethodCall& call) {
    const auto& method = call.method;
    if (method == "configure") {
      // Called only for its check; the text itself is not kept.
      requiredText(call.arguments, "appId");
      return {};
    }
    if (method == "identify") {
      // If the check throws, the assignment does not happen and the earlier identifier stays.
      externalId = requiredText(call.arguments, "externalId");
      return {};
    }
    if (method == "logout") {
      externalId.reset();
      return {};
    }
    if (method == "registerPushToken") {
      requiredText(call.arguments, "token");
      return {};
    }
    if (method == "updateUser" || method == "track") return {};
    if (method == "handlePushTap" || method == "handlePushForeground" || method == "handlePushMessage") {
      const auto* map = call.arguments.getIf<tk::EncodableMap>();
      const auto* data = map != nullptr ? map->find("data") : nullptr;
      const auto* fields = data != nullptr ? data->getIf<tk::EncodableMap>() : nullptr;
      // True only when "data" is a map holding the configured key; missing or malformed data gives
      // false, not an error.
      return fields != nullptr && fields->contains(settings.pushDataKey);
    }
    throw tk::MissingPluginException();
  }
};

VorlixRecordingHost::VorlixRecordingHost(std::shared_ptr<tk::BinaryMessenger> messenger)
    : VorlixRecordingHost(std::move(messenger), Settings{}) {}

VorlixRecordingHost::VorlixRecordingHost(std::shared_ptr<tk::BinaryMessenger> messenger, Settings settings)
    : _state(std::make_shared<State>()), _messenger(std::move(messenger)) {
  _state->settings = std::move(settings);
  for (const char* channel : {kCoreChannel, kAnalyticsChannel, kNotificationsChannel, kSupportChannel}) {
    serve(channel, true);
  }
}

// Turning a channel off removes only its handler. Record, scripts and held calls stay in the state
// and are used again once the channel is served anew.
void VorlixRecordingHost::serve(const std::string& channel, bool serving) {
  if (!serving) {
    _messenger->setMessageHandler(channel, nullptr);
    return;
  }
  std::weak_ptr<State> weak = _state;
  tk::MethodChannel(channel, _messenger).setMethodCallHandler([weak, channel](tk::MethodCall call) {
    auto state = weak.lock();
    if (!state) throw tk::MissingPluginException();
    return state->answer(channel, call);
  });
}

// Replaces an earlier script for the same channel and method; it then applies to each such call
// until it is removed.
void VorlixRecordingHost::script(std::string channel, std::string method, Scripted answer) {
  _state->scripts.insert_or_assign({std::move(channel), std::move(method)}, std::move(answer));
}

void VorlixRecordingHost::unscript(const std::string& channel, const std::string& method) {
  // Calls already held stay in the queue and still need an answer.
  _state->scripts.erase({channel, method});
}

std::size_t VorlixRecordingHost::heldCount() const { return _state->held.size(); }

// Completes the oldest held call, whichever channel it came from, and does nothing when none is
// held. The completer leaves the queue before it completes, so code run by the completion sees the
// queue without it.
void VorlixRecordingHost::answerHeld(tk::EncodableValue value) {
  if (_state->held.empty()) return;
  auto completer = std::move(_state->held.front());
  _state->held.pop_front();
  completer.complete(std::move(value));
}

// Takes the oldest call from the same queue as answerHeld(), but ends it with a platform error.
void VorlixRecordingHost::failHeld(std::string code, std::string message) {
  if (_state->held.empty()) return;
  auto completer = std::move(_state->held.front());
  _state->held.pop_front();
  completer.completeError(tk::PlatformException(std::move(code), std::move(message)));
}

VorlixRecordingHost::~VorlixRecordingHost() {
  for (const char* channel : {kCoreChannel, kAnalyticsChannel, kNotificationsChannel, kSupportChannel}) {
    _messenger->setMessageHandler(channel, nullptr);
  }
}

// Gives direct access to the live settings; answers read them at call time, so a change needs no
// further step.
VorlixRecordingHost::Settings& VorlixRecordingHost::settings() { return _state->settings; }

const std::vector<VorlixRecordingHost::Call>& VorlixRecordingHost::calls() const { return _state->calls; }

std::vector<std::string> VorlixRecordingHost::methodsOn(std::string_view channel) const {
  std::vector<std::string> methods;
  for (const auto& call : _state->calls) {
    if (call.channel == channel) methods.push_back(call.call.method);
  }
  return methods;
}

std::vector<nlohmann::ordered_json> VorlixRecordingHost::argumentsOf(std::string_view channel,
                                                                     std::string_view method) const {
  std::vector<nlohmann::ordered_json> arguments;
  for (const auto& call : _state->calls) {
    if (call.channel == channel && call.call.method == method) {
      // Arguments that have no JSON form are listed as null, so the result keeps one entry for
      // each matching call, in order.
      arguments.push_back(call.call.arguments.toJson().value_or(nlohmann::ordered_json()));
    }
  }
  return arguments;
}

const std::optional<std::string>& VorlixRecordingHost::identifiedExternalId() const { return _state->externalId; }

// Empties the record only; the identified user, pending failures, scripts and held calls remain.
void VorlixRecordingHost::clearCalls() { _state->calls.clear(); }

void VorlixRecordingHost::failNext(std::string channel, std::string method, std::string code, std::string message) {
  // Failures do not queue up: a second one set for the same channel and method before a call
  // arrives replaces the first.
  _state->failures.insert_or_assign({std::move(channel), std::move(method)}, ScriptedVorlixFailure{std::move(code), std::move(message)});
}

}  // namespace platform::host
