#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/supabase/postgres_change_payload.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

class RealtimeClient;

enum class RealtimeSubscribeStatus { subscribed, timedOut, closed, channelError };
enum class RealtimeChannelState { closed, joining, joined, errored, leaving };

// One channel of the realtime service ("realtime:<name>"): the row changes it
// asks for, and its join state. Made by RealtimeClient::channel; used on the
// loop's thread. After a drop or a refused join it joins again by itself, with
// growing delays, and tells the status callback each time it is subscribed.
class RealtimeChannel : public std::enable_shared_from_this<RealtimeChannel> {
 public:
  using ChangeCallback = std::function<void(const PostgresChangePayload&)>;
  using StatusCallback = std::function<void(RealtimeSubscribeStatus, std::exception_ptr)>;

  RealtimeChannel(std::weak_ptr<RealtimeClient> client, std::string topic);
  RealtimeChannel(const RealtimeChannel&) = delete;
  RealtimeChannel& operator=(const RealtimeChannel&) = delete;

  // Row changes of `table` in `schema`, optionally filtered ("id=eq.12").
  // Register them all before subscribe().
  RealtimeChannel& onPostgresChanges(PostgresChangeEvent event, std::string schema, std::string table,
                                     std::string filter, ChangeCallback callback);
  RealtimeChannel& subscribe(StatusCallback callback = nullptr);

  [[nodiscard]] const std::string& topic() const noexcept { return _topic; }
  [[nodiscard]] RealtimeChannelState state() const noexcept { return _state; }

 private:
  friend class RealtimeClient;

  struct Binding {
    PostgresChangeEvent event;
    std::string schema;
    std::string table;
    std::string filter;
    ChangeCallback callback;
    std::optional<std::int64_t> serverId;
  };

  void join();             // sends phx_join now (socket open)
  void socketOpened();     // rejoin if it should be joined
  void socketDropped(std::exception_ptr error);
  void handle(const std::string& event, const nlohmann::json& payload, const std::string& ref);
  void leave();            // sends phx_leave and closes
  void pushAccessToken(const std::string& token);

  void joinReplied(const nlohmann::json& payload);
  void fail(RealtimeSubscribeStatus status, std::exception_ptr error);
  void scheduleRejoin();
  void dispatch(const nlohmann::json& payload);
  void tell(RealtimeSubscribeStatus status, std::exception_ptr error);

  std::weak_ptr<RealtimeClient> _client;
  std::string _topic;
  std::vector<Binding> _bindings;
  StatusCallback _statusCallback;
  RealtimeChannelState _state = RealtimeChannelState::closed;
  bool _wanted = false;  // subscribe() called and not removed
  std::string _joinRef;
  tk::Timer _joinTimer;
  tk::Timer _rejoinTimer;
  int _rejoinAttempts = 0;
};

}  // namespace platform::supabase
