#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devbackend/access_policy.hpp"
#include "devbackend/auth_context.hpp"
#include "devbackend/auth_service.hpp"
#include "devbackend/change_event.hpp"
#include "devbackend/realtime_protocol.hpp"
#include "devbackend/rest_query.hpp"
#include "devbackend/schema.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

// The realtime server's channel protocol (Phoenix messages, versions 1.0.0 and
// 2.0.0, chosen per connection) without the transport: joins with
// postgres_changes bindings, heartbeats, token updates, delivery of row changes
// to the channels whose filter matches and whose token may read the row, and
// broadcast and presence between the connections joined to one topic.
class RealtimeHub {
 public:
  using Sender = std::function<void(std::string text)>;

  RealtimeHub(const Schema& schema, AccessPolicy& policy, AuthService& auth, const tk::Clock& clock);

  std::uint64_t connect(Sender send, RealtimeProtocol protocol = RealtimeProtocol::objects);
  // Safe from inside a Sender: a connection closed while messages go out is
  // removed once they are all out.
  void disconnect(std::uint64_t connection);
  // `binary`: a binary WebSocket frame (2.0.0 clients send broadcasts that way).
  void receive(std::uint64_t connection, std::string_view data, bool binary = false);
  void publish(const std::vector<ChangeEvent>& events);

  [[nodiscard]] std::size_t connectionCount() const { return _connections.size(); }

 private:
  struct Binding {
    std::int64_t id = 0;
    std::string event;
    std::string schema;
    const TableDef* table = nullptr;
    std::string filterText;
    std::optional<FilterCondition> filter;
  };
  struct Channel {
    std::string joinRef;
    AuthContext auth;
    std::vector<Binding> bindings;
    bool broadcastSelf = false;
    // Whether this channel is told of presence changes; tracking works either way.
    bool presenceEnabled = false;
    std::string presenceKey;
    // The tracked state with its `phx_ref`, when tracked.
    std::optional<nlohmann::ordered_json> presence;
  };
  struct Connection {
    Sender send;
    RealtimeProtocol protocol = RealtimeProtocol::objects;
    std::map<std::string, Channel> channels;
    bool closed = false;
  };

  // Messages are built as objects and written in the connection's frame shape.
  static void send(Connection& connection, const nlohmann::ordered_json& message);
  static void push(Connection& connection, const std::string& topic, const std::string& joinRef, const char* event,
                   nlohmann::ordered_json payload);

  void handle(std::uint64_t id, Connection& connection, nlohmann::json message);
  void reply(Connection& connection, const nlohmann::json& message, const std::string& status,
             nlohmann::ordered_json response);
  void join(Connection& connection, const nlohmann::json& message);
  void broadcast(std::uint64_t from, const std::string& topic, const nlohmann::json& payload);
  void presence(Connection& connection, const std::string& topic, const nlohmann::json& message);
  // Drops a channel's tracked state and tells the topic.
  void untrack(const std::string& topic, Channel& channel);
  void presenceDiff(const std::string& topic, nlohmann::ordered_json joins, nlohmann::ordered_json leaves);
  nlohmann::ordered_json presenceState(const std::string& topic) const;
  void deliver(const std::vector<ChangeEvent>& events);
  void sweep();
  bool matches(const Binding& binding, const ChangeEvent& event) const;
  bool conditionHolds(const TableDef& table, const FilterCondition& condition,
                      const nlohmann::ordered_json& row) const;

  const Schema& _schema;
  AccessPolicy& _policy;
  AuthService& _auth;
  const tk::Clock& _clock;
  std::map<std::uint64_t, Connection> _connections;
  std::uint64_t _nextConnection = 1;
  std::int64_t _nextBinding = 1;
  std::uint64_t _nextPresenceRef = 1;
  // Nesting of message dispatch; closed connections wait in `_closing` until it is 0.
  int _dispatching = 0;
  std::vector<std::uint64_t> _closing;
};

}  // namespace devbackend
