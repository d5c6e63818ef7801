/*
 * Keeps one channel joined for as long as it is wanted. The bindings are sent by join(), the reply
 * comes through handle() to joinReplied(), which stores the server's ids, and later row changes go
 * through dispatch() to the matching callbacks. A refused join or a lost channel ends in fail(),
 * which sets a rejoin timer, while a dropped socket waits for the client to call socketOpened().
 * Once leave() clears _wanted, handle() ignores messages and join() sends nothing. The client owns
 * its channels, so it is held weakly here.
 */
#include "platform/supabase/realtime_channel.hpp"

#include "platform/supabase/detail/json_members.hpp"
#include "platform/supabase/realtime_client.hpp"
#include "platform/supabase/realtime_subscribe_exception.hpp"

namespace platform::supabase {

using detail::stringMember;

// These names go out in the join and are compared with the server's echo in joinReplied(), so keep
// them in step with postgresChangeEventFromName().
std::string_view postgresChangeEventName(PostgresChangeEvent event) noexcept {
  switch (event) {
    case PostgresChangeEvent::all: return "*";
    case PostgresChangeEvent::insert: return "INSERT";
    case PostgresChangeEvent::update: return "UPDATE";
    case PostgresChangeEvent::delete_: return "DELETE";
  }
  return "*";
}

// The match is exact and case-sensitive. An unknown name gives nullopt, on which dispatch() drops
// the change.
std::optional<PostgresChangeEvent> postgresChangeEventFromName(std::string_view name) noexcept {
  if (name == "*") return PostgresChangeEvent::all;
  if (name == "INSERT") return PostgresChangeEvent::insert;
  if (name == "UPDATE") return PostgresChangeEvent::update;
  if (name == "DELETE") return PostgresChangeEvent::delete_;
  return std::nullopt;
}

RealtimeChannel::RealtimeChannel(std::weak_ptr<RealtimeClient> client, std::string topic)
    : _client(std::move(client)), _topic(std::move(topic)) {}

// The order of registration matters, because joinReplied() pairs the server's answers with the
// bindings by index. The service hears of a binding only in a join.
RealtimeChannel& RealtimeChannel::onPostgresChanges(PostgresChangeEvent event, std::string schema, std::string table,
                                                    std::string filter, ChangeCallback callback) {
  _bindings.push_back(Binding{event, std::move(schema), std::move(table), std::move(filter), std::move(callback), {}});
  return *this;
}

RealtimeChannel& RealtimeChannel::subscribe(StatusCallback callback) {
  if (_wanted) return *this;  // once per channel
  _statusCallback = std::move(callback);
  _wanted = true;
  // Set before there is a socket, so that socketDropped() also reports a first connection that
  // fails.
  _state = RealtimeChannelState::joining;
  auto client = _client.lock();
  if (!client) return *this;
  if (client->isConnected()) {
    join();
  } else {
    // When the socket opens, the client calls socketOpened(), which sends the join.
    client->ensureConnected();
  }
  return *this;
}

void RealtimeChannel::join() {
  auto client = _client.lock();
  if (!client || !_wanted) return;
  // A join sent now replaces the one that was waiting, so the two cannot follow each other.
  _rejoinTimer.cancel();
  _state = RealtimeChannelState::joining;
  nlohmann::json changes = nlohmann::json::array();
  for (const auto& b : _bindings) {
    nlohmann::json change{{"event", postgresChangeEventName(b.event)}, {"schema", b.schema}, {"table", b.table}};
    if (!b.filter.empty()) change["filter"] = b.filter;
    changes.push_back(std::move(change));
  }
  // A fresh ref for each join lets handle() ignore a late reply to an earlier one. Later messages
  // of this channel repeat it as join_ref.
  _joinRef = client->makeRef();
  const nlohmann::json message{
      {"topic", _topic},
      {"event", "phx_join"},
      {"payload",
       {{"config",
         {{"broadcast", {{"ack", false}, {"self", false}}},
          {"presence", {{"key", ""}}},
          {"postgres_changes", std::move(changes)},
          {"private", false}}},
        {"access_token", client->accessToken()}}},
      {"ref", _joinRef},
      {"join_ref", _joinRef}};
  client->push(message);
  // A reply cancels this timer. With the default pushTimeout, 10 seconds of silence end in fail(),
  // which also schedules the next try. The weak pointer keeps a waiting timer from prolonging the
  // channel's life.
  _joinTimer = tk::Timer::once(client->options().pushTimeout, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || self->_state != RealtimeChannelState::joining) return;
    self->fail(RealtimeSubscribeStatus::timedOut,
               std::make_exception_ptr(RealtimeSubscribeException("no reply to the join of " + self->_topic)));
  });
}

void RealtimeChannel::socketOpened() {
  if (_wanted && _state != RealtimeChannelState::joined) join();
}

void RealtimeChannel::socketDropped(std::exception_ptr error) {
  if (!_wanted) return;
  _joinTimer.cancel();
  _rejoinTimer.cancel();
  // An outage is reported once: the state is errored after the first drop, so further failed
  // connections stay silent until a join has been sent again.
  const bool wasUp = _state == RealtimeChannelState::joined || _state == RealtimeChannelState::joining;
  _state = RealtimeChannelState::errored;
  // The socket's reconnection rejoins this channel; no timer of its own.
  if (wasUp) tell(RealtimeSubscribeStatus::channelError, error);
}

void RealtimeChannel::handle(const std::string& event, const nlohmann::json& payload, const std::string& ref) {
  if (!_wanted) return;
  if (event == "phx_reply") {
    // Replies to other messages, such as an access token update, carry a different ref and are
    // passed over.
    if (ref == _joinRef && _state == RealtimeChannelState::joining) joinReplied(payload);
  } else if (event == "postgres_changes") {
    if (_state == RealtimeChannelState::joined) dispatch(payload);
  } else if (event == "phx_error") {
    fail(RealtimeSubscribeStatus::channelError,
         std::make_exception_ptr(RealtimeSubscribeException("the service lost channel " + _topic)));
  } else if (event == "phx_close") {
    // A channel that has already failed has its rejoin scheduled; failing again would lengthen the
    // delay and report twice.
    if (_state == RealtimeChannelState::joined || _state == RealtimeChannelState::joining) {
      fail(RealtimeSubscribeStatus::channelError,
           std::make_exception_ptr(RealtimeSubscribeException("the service closed channel " + _topic)));
    }
  } else if (event == "system") {
    // Only reported: the join state stays as it is and no rejoin is scheduled.
    if (stringMember(payload, "status") == "error") {
      tell(RealtimeSubscribeStatus::channelError,
           std::make_exception_ptr(RealtimeSubscribeException(stringMember(payload, "message"))));
    }
  }
}

// The channel counts as joined only when the status is "ok" and each binding is confirmed at its
// own index with an integer id. Anything else goes to fail(), so it is tried again later.
void RealtimeChannel::joinReplied(const nlohmann::json& payload) {
  _joinTimer.cancel();
  // On a const JSON object operator[] requires the key to exist, hence the contains() check first.
  const auto response = payload.is_object() && payload.contains("response") ? payload["response"] : nlohmann::json();
  if (stringMember(payload, "status") != "ok") {
    auto reason = stringMember(response, "reason");
    fail(RealtimeSubscribeStatus::channelError,
         std::make_exception_ptr(RealtimeSubscribeException(reason.empty() ? "join refused" : reason)));
    return;
  }
  // The service answers with its id for each change binding, in the order asked.
  nlohmann::json serverChanges =
      response.is_object() && response.contains("postgres_changes") ? response["postgres_changes"] : nlohmann::json::array();
  if (!serverChanges.is_array()) serverChanges = nlohmann::json::array();
  if (!_bindings.empty() && serverChanges.size() != _bindings.size()) {
    fail(RealtimeSubscribeStatus::channelError,
         std::make_exception_ptr(RealtimeSubscribeException("mismatch between server and client bindings for postgres changes")));
    return;
  }
  for (std::size_t i = 0; i < _bindings.size(); ++i) {
    const auto& s = serverChanges[i];
    auto& b = _bindings[i];
    const bool same = stringMember(s, "event") == postgresChangeEventName(b.event) && stringMember(s, "schema") == b.schema &&
                      stringMember(s, "table") == b.table && stringMember(s, "filter") == b.filter;
    auto id = s.is_object() ? s.find("id") : s.end();
    if (!same || !s.is_object() || id == s.end() || !id->is_number_integer()) {
      fail(RealtimeSubscribeStatus::channelError,
           std::make_exception_ptr(RealtimeSubscribeException("mismatch between server and client bindings for postgres changes")));
      return;
    }
    b.serverId = id->get<std::int64_t>();
  }
  // State and attempt count are settled before the callback runs, since it may look at state() or
  // remove the channel.
  _state = RealtimeChannelState::joined;
  _rejoinAttempts = 0;
  tell(RealtimeSubscribeStatus::subscribed, nullptr);
}

// Builds one change from the message and hands it to the bindings it concerns. Malformed messages
// are dropped without an error, and records that are not objects keep their default value.
void RealtimeChannel::dispatch(const nlohmann::json& payload) {
  if (!payload.is_object()) return;
  const auto data = payload.contains("data") ? payload["data"] : nlohmann::json();
  if (!data.is_object()) return;
  PostgresChangePayload change;
  auto type = postgresChangeEventFromName(stringMember(data, "type"));
  // "*" is a wish a binding can express, not something that happened to a row.
  if (!type || *type == PostgresChangeEvent::all) return;
  change.eventType = *type;
  change.schema = stringMember(data, "schema");
  change.table = stringMember(data, "table");
  change.commitTimestamp = stringMember(data, "commit_timestamp");
  if (auto r = data.find("record"); r != data.end() && r->is_object()) change.newRecord = *r;
  if (auto r = data.find("old_record"); r != data.end() && r->is_object()) change.oldRecord = *r;
  if (auto r = data.find("errors"); r != data.end()) change.errors = *r;
  std::vector<std::int64_t> ids;
  if (auto it = payload.find("ids"); it != payload.end() && it->is_array()) {
    for (const auto& id : *it) {
      if (id.is_number_integer()) ids.push_back(id.get<std::int64_t>());
    }
  }
  // Callbacks may remove this channel: work from a copy.
  auto bindings = _bindings;
  auto self = shared_from_this();
  for (const auto& b : bindings) {
    // With ids [7], the binding whose serverId is 7 is called. Only a message without ids is
    // matched by schema, table and event.
    const bool byId = b.serverId && std::find(ids.begin(), ids.end(), *b.serverId) != ids.end();
    const bool byShape = ids.empty() && b.schema == change.schema && b.table == change.table &&
                         (b.event == PostgresChangeEvent::all || b.event == change.eventType);
    // _wanted is read anew for each binding, so when one callback removes the channel the
    // remaining copies are not called.
    if ((byId || byShape) && b.callback && _wanted) b.callback(change);
  }
}

// The rejoin is scheduled before the callback is told, so that a callback removing the channel
// cancels that timer through leave().
void RealtimeChannel::fail(RealtimeSubscribeStatus status, std::exception_ptr error) {
  _joinTimer.cancel();
  _state = RealtimeChannelState::errored;
  scheduleRejoin();
  tell(status, error);
}

void RealtimeChannel::scheduleRejoin() {
  auto client = _client.lock();
  if (!client || !_wanted) return;
  const auto& backoff = client->options().backoff;
  // With waits of 1, 2, 5 and 10 seconds, attempts 0 to 3 take them in turn and attempt 4 onwards
  // stays at 10. The client's constructor guarantees a non-empty list, so size() - 1 cannot wrap.
  const auto index = std::min<std::size_t>(static_cast<std::size_t>(_rejoinAttempts), backoff.size() - 1);
  ++_rejoinAttempts;
  _rejoinTimer = tk::Timer::once(backoff[index], [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self || !self->_wanted) return;
    auto c = self->_client.lock();
    // Without an open socket nothing is done here, as socketOpened() joins once the client has
    // reconnected.
    if (c && c->isConnected()) self->join();
  });
}

void RealtimeChannel::leave() {
  const bool wasWanted = _wanted;
  // Cleared first, so that the callback told below finds the channel already given up.
  _wanted = false;
  _joinTimer.cancel();
  _rejoinTimer.cancel();
  const bool up = _state == RealtimeChannelState::joined || _state == RealtimeChannelState::joining;
  if (auto client = _client.lock(); client && up) {
    client->push({{"topic", _topic}, {"event", "phx_leave"}, {"payload", nlohmann::json::object()},
                  {"ref", client->makeRef()}, {"join_ref", _joinRef}});
  }
  _state = RealtimeChannelState::closed;
  if (wasWanted) tell(RealtimeSubscribeStatus::closed, nullptr);
  // Released only after the closing status was told. Dropping the callbacks frees whatever they
  // captured, even if someone still holds the channel.
  _statusCallback = nullptr;
  for (auto& b : _bindings) b.callback = nullptr;
}

void RealtimeChannel::pushAccessToken(const std::string& token) {
  // A channel that is not joined needs no message, because join() reads the client's current
  // token.
  if (_state != RealtimeChannelState::joined) return;
  auto client = _client.lock();
  if (!client) return;
  client->push({{"topic", _topic}, {"event", "access_token"}, {"payload", {{"access_token", token}}},
                {"ref", client->makeRef()}, {"join_ref", _joinRef}});
}

void RealtimeChannel::tell(RealtimeSubscribeStatus status, std::exception_ptr error) {
  if (!_statusCallback) return;
  auto callback = _statusCallback;  // it may remove this channel
  // Keeps the channel alive until the callback returns, even if the client lets go of it
  // meanwhile.
  auto self = shared_from_this();
  callback(status, error);
}

}  // namespace platform::supabase
