/*
 * Answers the tracking channel from state kept in a JSON file. Starting the service loads that
 * state, creates and saves missing identifiers, and only then installs the channel handler. An
 * authorization request passes from the handler to the shared question and on to the prompt; the
 * answer is set in memory first and then written to disk. The handler holds the service weakly,
 * while its coroutines hold it strongly until they finish.
 */
#include "platform/host/tracking_host_service.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"

namespace platform::host {

namespace {

constexpr const char* kTrackingChannelName = "quorvel/tracking";

// Device identifiers are written in capitals, as the system gives them.
std::string newDeviceIdentifier() {
  std::string id = tk::uuidV4();
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return id;
}

// A missing key and a value that is not text both give an empty string, which load() treats as not
// kept.
std::string textOr(const nlohmann::json& state, const char* key) {
  const auto it = state.find(key);
  return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::shared_ptr<TrackingHostService> TrackingHostService::start(Options options) {
  auto service = std::make_shared<TrackingHostService>(Token{}, std::move(options));
  // Loading comes before the handler is installed, so no call can be answered with empty
  // identifiers.
  service->load();
  // A strong pointer in the handler would keep the service alive for as long as the handler is
  // installed, and the destructor that removes the handler would not run.
  std::weak_ptr<TrackingHostService> weak = service;
  tk::MethodChannel(kTrackingChannelName, service->_options.messenger)
      .setMethodCallHandler([weak](tk::MethodCall call) -> tk::Future<tk::EncodableValue> {
        auto self = weak.lock();
        if (!self) return tk::Future<tk::EncodableValue>::error(tk::MissingPluginException());
        return self->handle(std::move(call));
      });
  return service;
}

TrackingHostService::TrackingHostService(Token, Options options)
    : _options(std::move(options)), _loop(tk::EventLoop::current()) {}

TrackingHostService::~TrackingHostService() {
  if (_options.messenger) _options.messenger->setMessageHandler(kTrackingChannelName, nullptr);
}

std::string TrackingHostService::advertisingIdentifier() const {
  return _status == Status::authorized ? _advertisingId : std::string(kZeroAdvertisingId);
}

void TrackingHostService::load() {
  const auto file = _options.dataDirectory / kFileName;
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken text parses to a discarded value. That is no object, so
    // it takes the same branch as valid JSON of another kind, such as a list.
    const auto state = nlohmann::json::parse(text.str(), nullptr, false);
    if (state.is_object()) {
      const auto status = plugins::trackingAuthorizationStatusNamed(textOr(state, "status"));
      // A missing or unknown status name counts as unanswered, so the question may be asked again,
      // and a time kept beside it is ignored.
      _status = status.value_or(Status::notDetermined);
      if (_status != Status::notDetermined) {
        if (auto at = textOr(state, "decidedAt"); !at.empty()) _decidedAt = std::move(at);
      }
      _vendorId = textOr(state, "vendorId");
      _advertisingId = textOr(state, "advertisingId");
    } else {
      tk::Log::console("[Tracking] unreadable state, starting afresh: {}", file.string());
    }
  }
  // The file is rewritten only when an identifier was missing. With a kept vendorId and no
  // advertisingId, the first stays as it is and only the second is created.
  if (!_vendorId.empty() && !_advertisingId.empty()) return;
  if (_vendorId.empty()) _vendorId = newDeviceIdentifier();
  if (_advertisingId.empty()) _advertisingId = newDeviceIdentifier();
  save();
}

void TrackingHostService::save() const {
  nlohmann::ordered_json state{{"status", plugins::toString(_status)}};
  if (_decidedAt) state["decidedAt"] = *_decidedAt;
  state["vendorId"] = _vendorId;
  state["advertisingId"] = _advertisingId;
  const auto file = _options.dataDirectory / kFileName;
  // The answer still holds for this run; only the next start would ask again.
  if (auto failure = tk::writeFileAtomically(file, state.dump(2) + "\n"); !failure.empty()) {
    tk::Log::console("[Tracking] could not save {}: {}", file.string(), failure);
  }
}

tk::Future<tk::EncodableValue> TrackingHostService::handle(tk::MethodCall call) {
  // Keeps the service alive while the coroutine waits for the prompt, even if the owner lets go of
  // it meanwhile.
  auto self = shared_from_this();
  if (call.method == "getTrackingAuthorizationStatus") co_return std::string(plugins::toString(_status));
  if (call.method == "requestTrackingAuthorization") {
    const auto status = co_await request();
    co_return std::string(plugins::toString(status));
  }
  if (call.method == "getAdvertisingIdentifier") co_return advertisingIdentifier();
  if (call.method == "getIdentifierForVendor") co_return _vendorId;
  throw tk::MissingPluginException();
}

tk::Future<TrackingHostService::Status> TrackingHostService::request() {
  // The order matters: a settled answer wins, then a question still open is shared even if the app
  // has become inactive, and only a new question needs an active app.
  if (_status != Status::notDetermined) return tk::Future<Status>::value(_status);
  // After a failed prompt the future is done but the status is still undetermined, so this test
  // lets a new question through.
  if (_question && !_question->isDone()) return *_question;
  if (!_appActive) return tk::Future<Status>::value(Status::notDetermined);
  _question = ask();
  return *_question;
}

tk::Future<TrackingHostService::Status> TrackingHostService::ask() {
  auto self = shared_from_this();
  // Without a prompt nothing is decided or saved.
  if (!_options.prompt) co_return Status::notDetermined;
  try {
    const bool allowed = co_await _options.prompt->ask();
    // Reached only when the prompt answered; if it fails, status and time keep their earlier
    // values.
    _status = allowed ? Status::authorized : Status::denied;
    _decidedAt = tk::DateTime::fromInstant(_loop.clock().now(), true).toIso8601String();
    save();
  } catch (...) {
    // Not shown means not answered: the next request asks again.
    tk::Log::console("[Tracking] prompt failed: {}", tk::describeException(std::current_exception()));
  }
  co_return _status;
}

}  // namespace platform::host
