#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace host {

// The host's end of "focus_alert": "play" {"kind": "breakStart" | "workStart"
// | "sessionEnd"} plays that alert (the page sounds its tone) and answers
// null. Another kind or argument answers "WRONG_ARGS"; other methods are not
// implemented. Serves the channel while it lives.
class FocusAlertHost {
 public:
  static constexpr const char* kChannelName = "focus_alert";
  using Player = std::function<void(const std::string& kind)>;

  FocusAlertHost(std::shared_ptr<tk::BinaryMessenger> messenger, Player player);
  ~FocusAlertHost();
  FocusAlertHost(const FocusAlertHost&) = delete;
  FocusAlertHost& operator=(const FocusAlertHost&) = delete;

  static bool isAlertKind(std::string_view kind);
  // The kinds played so far, in order.
  [[nodiscard]] const std::vector<std::string>& played() const { return *_played; }

 private:
  tk::MethodChannel _channel;
  std::shared_ptr<std::vector<std::string>> _played;
};

}  // namespace host
