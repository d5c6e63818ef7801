#include "platform/host/vorlix_recording_host.hpp"

#include <algorithm>
#include <map>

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

bool isBlankText(std::string_view text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos; }

// The text at `key`, refused as the native SDK refuses a missing or blank one.
std::string requiredText(const tk::EncodableValue& arguments, const char* key) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  const auto* value = map != nullptr ? map->find(key) : nullptr;
  auto text = value != nullptr ? value->asString() : std::nullopt;
  if (!text || isBlankText(*text)) throw tk::PlatformException("INVALID_ARGUMENT", std::string(key) + " must not be blank");
  return std::move(*text);
}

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
  std::map<std::pair<std::string, std::string>, ScriptedVorlixFailure> failures;

  tk::EncodableValue handle(const std::string& channel, const tk::MethodCall& call) {
    calls.push_back({channel, call});
    if (auto it = failures.find({channel, call.method}); it != failures.end()) {
      const auto failure = std::move(it->second);
      failures.erase(it);
      throw tk::PlatformException(failure.code, failure.message);
    }
    if (channel == kCoreChannel) return core(call);
    if (call.method == "initialize") {
      if (channel == kAnalyticsChannel) return initAnswerOf(settings.analytics);
      if (channel == kNotificationsChannel) return initAnswerOf(settings.notifications);
      if (channel == kSupportChannel) return initAnswerOf(settings.support);
    }
    if ((channel == kAnalyticsChannel && call.method == "screen") ||
        (channel == kNotificationsChannel && call.method == "start") ||
        (channel == kSupportChannel && call.method == "presentMessenger")) {
      return {};
    }
    throw tk::MissingPluginException();
  }

  tk::EncodableValue core(const tk::MethodCall& call) {
    const auto& method = call.method;
    if (method == "configure") {
      requiredText(call.arguments, "appId");
      return {};
    }
    if (method == "identify") {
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
  std::weak_ptr<State> weak = _state;
  for (const char* channel : {kCoreChannel, kAnalyticsChannel, kNotificationsChannel, kSupportChannel}) {
    tk::MethodChannel(channel, _messenger).setMethodCallHandler([weak, channel = std::string(channel)](tk::MethodCall call) {
      auto state = weak.lock();
      if (!state) throw tk::MissingPluginException();
      return state->handle(channel, call);
    });
  }
}

VorlixRecordingHost::~VorlixRecordingHost() {
  for (const char* channel : {kCoreChannel, kAnalyticsChannel, kNotificationsChannel, kSupportChannel}) {
    _messenger->setMessageHandler(channel, nullptr);
  }
}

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
      arguments.push_back(call.call.arguments.toJson().value_or(nlohmann::ordered_json()));
    }
  }
  return arguments;
}

const std::optional<std::string>& VorlixRecordingHost::identifiedExternalId() const { return _state->externalId; }

void VorlixRecordingHost::clearCalls() { _state->calls.clear(); }

void VorlixRecordingHost::failNext(std::string channel, std::string method, std::string code, std::string message) {
  _state->failures.insert_or_assign({std::move(channel), std::move(method)}, ScriptedVorlixFailure{std::move(code), std::move(message)});
}

}  // namespace platform::host
