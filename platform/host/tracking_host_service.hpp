#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/tracking_prompt.hpp"
#include "platform/plugins/tracking_authorization_status.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_call.hpp"

namespace platform::host {

// The host end of "quorvel/tracking" (see platform::plugins::ChannelTrackingHost
// for the methods). The tracking question is put through the host's prompt at
// most once per device: the answer, the time it came (on the loop's clock) and
// the device's two identifiers are kept in `tracking.json` of the data
// directory. While the app is not active a request answers "notDetermined"
// without asking, as the system does; requests that come while the question
// shows share its answer. The advertising identifier is all zeros unless
// tracking is authorized.
class TrackingHostService : public std::enable_shared_from_this<TrackingHostService> {
 public:
  using Status = plugins::TrackingAuthorizationStatus;

  static constexpr const char* kFileName = "tracking.json";
  static constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

  struct Options {
    std::shared_ptr<tk::BinaryMessenger> messenger;
    std::filesystem::path dataDirectory;
    std::shared_ptr<TrackingPrompt> prompt;
  };

  // Reads the kept state (an unreadable file counts as a first start) and
  // serves the channel on the calling thread's loop until destroyed.
  static std::shared_ptr<TrackingHostService> start(Options options);
  ~TrackingHostService();
  TrackingHostService(const TrackingHostService&) = delete;
  TrackingHostService& operator=(const TrackingHostService&) = delete;

  // The host's window is in front and takes input (true at start).
  void setAppActive(bool active) { _appActive = active; }

  [[nodiscard]] Status status() const { return _status; }
  // When the question was answered, on the loop's clock.
  [[nodiscard]] const std::optional<std::string>& decidedAt() const { return _decidedAt; }
  [[nodiscard]] std::string advertisingIdentifier() const;
  [[nodiscard]] const std::string& identifierForVendor() const { return _vendorId; }

 private:
  struct Token {};

 public:
  TrackingHostService(Token, Options options);

 private:
  void load();
  void save() const;
  tk::Future<tk::EncodableValue> handle(tk::MethodCall call);
  tk::Future<Status> request();
  tk::Future<Status> ask();

  Options _options;
  tk::EventLoop& _loop;
  Status _status = Status::notDetermined;
  std::optional<std::string> _decidedAt;
  std::string _vendorId;
  std::string _advertisingId;
  bool _appActive = true;
  std::optional<tk::Future<Status>> _question;
};

}  // namespace platform::host
