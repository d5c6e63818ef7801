/*
 * Serves realtime channels: client frames come in through receive and handle, row changes through
 * publish, and both end in messages to the connections joined to a topic. The connections, each
 * holding its channels by topic, are the shared state; there are no locks, so calls must not
 * overlap between threads. A send can lead to connections being closed, so during a dispatch
 * disconnect only marks and queues them, and sweep erases them once the dispatch depth is back at
 * zero. That keeps the references and iterators held by running loops valid.
 */
#include "devbackend/realtime_hub.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "devbackend/value_codec.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Copies the value with its own JSON type, so a numeric reference is echoed as a number and a
// string as a string; a missing one becomes null.
Json refOf(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it == message.end() ? Json{} : *it;
}

std::string upper(std::string text) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast through
  // unsigned char.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Three-way order giving -1, 0 or 1. An integer and a double compare as doubles, so 3 and 3.0 give
// 0; other values of differing types are ordered by their place in the variant and never count as
// equal, so 3 and the text "3" differ.
int compare(const SqlValue& a, const SqlValue& b) {
  if (a.index() != b.index()) {
    const auto* ai = std::get_if<std::int64_t>(&a);
    const auto* bd = std::get_if<double>(&b);
    if (ai != nullptr && bd != nullptr) return static_cast<double>(*ai) < *bd ? -1 : (static_cast<double>(*ai) > *bd ? 1 : 0);
    const auto* ad = std::get_if<double>(&a);
    const auto* bi = std::get_if<std::int64_t>(&b);
    if (ad != nullptr && bi != nullptr) return *ad < static_cast<double>(*bi) ? -1 : (*ad > static_cast<double>(*bi) ? 1 : 0);
    return a.index() < b.index() ? -1 : 1;
  }
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A non-object, a missing key and a value of another type all read as the empty string, so callers
// cannot tell these from an empty text.
std::string textField(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Only a JSON true counts; 1 and "true" read as false.
bool flagField(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Counts a dispatch in progress: connections closed meanwhile are removed after it.
class DispatchScope {
 public:
  // Scopes may nest, so this is a count and not a flag: erasing has to wait for the outermost one.
  // The destructor lowers it on exceptions too.
  explicit DispatchScope(int& depth) : _depth(depth) { ++_depth; }
  ~DispatchScope() { --_depth; }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  int& _depth;
};

// A 2.0.0 client's broadcast as a binary frame: kind 3, the byte lengths of
// join_ref, ref, topic, event and metadata, the payload's encoding (1 JSON,
// 0 raw bytes), those five fields, then the payload.
struct BinaryBroadcast {
  Json message;
  // Stays false both for a raw payload and for one marked JSON that does not parse; receive
  // answers either with an error.
  bool jsonPayload = false;
};

std::optional<BinaryBroadcast> decodeBinaryBroadcast(std::string_view data) {
  constexpr std::size_t kHeader = 7;
  constexpr unsigned char kUserBroadcastPush = 3;
  if (data.size() < kHeader || static_cast<unsigned char>(data[0]) != kUserBroadcastPush) return std::nullopt;
  std::size_t offset = kHeader;
  std::string_view fields[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const auto length = static_cast<unsigned char>(data[1 + i]);
    // The offset never passes the end, so the subtraction cannot wrap. With lengths 1, 1, 4, 2 and
    // 0 the fields start at 7, 8, 9, 13 and 15, and the payload at 15 as well.
    if (data.size() - offset < length) return std::nullopt;
    fields[i] = data.substr(offset, length);
    offset += length;
  }
  const auto orNull = [](std::string_view text) { return text.empty() ? Json{} : Json(std::string{text}); };
  BinaryBroadcast decoded;
  // Builds the same shape a text frame gets, so handle needs no binary case. The metadata in
  // fields[4] is stepped over and not passed on.
  decoded.message = Json{{"join_ref", orNull(fields[0])},
                         {"ref", orNull(fields[1])},
                         {"topic", std::string{fields[2]}},
                         {"event", "broadcast"}};
  Json payload{{"type", "broadcast"}, {"event", std::string{fields[3]}}};
  if (static_cast<unsigned char>(data[6]) == 1) {
    // With exceptions turned off, a failed parse yields a discarded value instead of throwing.
    auto user = Json::parse(data.substr(offset), nullptr, false);
    if (!user.is_discarded()) {
      payload["payload"] = std::move(user);
      decoded.jsonPayload = true;
    }
  }
  decoded.message["payload"] = std::move(payload);
  return decoded;
}

}  // namespace

RealtimeHub::RealtimeHub(const Schema& schema, AccessPolicy& policy, AuthService& auth, const tk::Clock& clock)
    : _schema(schema), _policy(policy), _auth(auth), _clock(clock) {}

std::uint64_t RealtimeHub::connect(Sender send, RealtimeProtocol protocol) {
  // Ids come from a growing counter, so one kept after its connection is gone does not name a
  // newer connection.
  const auto id = _nextConnection++;
  _connections[id] = Connection{std::move(send), protocol, {}, false};
  return id;
}

// Repeated calls are harmless. Setting the flag first stops further sends to this connection;
// inside a dispatch the sweep call returns at once and the entry waits in the queue.
void RealtimeHub::disconnect(std::uint64_t connection) {
  const auto found = _connections.find(connection);
  if (found == _connections.end() || found->second.closed) return;
  found->second.closed = true;
  _closing.push_back(connection);
  sweep();
}

void RealtimeHub::sweep() {
  if (_dispatching > 0) return;
  // Held so that a disconnect caused by the sends below only queues its id instead of starting a
  // nested sweep; the loop then picks that id up, as it runs until the queue is empty.
  DispatchScope scope(_dispatching);
  while (!_closing.empty()) {
    const auto id = _closing.back();
    _closing.pop_back();
    const auto found = _connections.find(id);
    if (found == _connections.end()) continue;
    // Its presences leave the topics; telling the others may close more connections.
    for (auto& [topic, channel] : found->second.channels) untrack(topic, channel);
    _connections.erase(found);
  }
}

// The objects protocol sends the message as it is. The arrays protocol sends five positions,
// [join_ref, ref, topic, event, payload], with null for a missing field; receive reads the same
// order.
void RealtimeHub::send(Connection& connection, const OrderedJson& message) {
  if (connection.closed) return;
  // Texts that came in binary frames may not be UTF-8.
  const auto text = [](const OrderedJson& json) { return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); };
  if (connection.protocol == RealtimeProtocol::objects) return connection.send(text(message));
  const auto field = [&](const char* key) {
    const auto it = message.find(key);
    return it == message.end() ? OrderedJson{} : *it;
  };
  OrderedJson frame = OrderedJson::array();
  for (const char* key : {"join_ref", "ref", "topic", "event", "payload"}) frame.push_back(field(key));
  connection.send(text(frame));
}

// For messages that answer no request, hence the null ref. The join reference is passed separately
// because the channel may already be erased, as after a bad access token.
void RealtimeHub::push(Connection& connection, const std::string& topic, const std::string& joinRef, const char* event,
                       OrderedJson payload) {
  OrderedJson out;
  out["topic"] = topic;
  out["event"] = event;
  out["payload"] = std::move(payload);
  out["ref"] = nullptr;
  // 2.0.0 clients route a channel's pushes by the reference of its join.
  if (connection.protocol == RealtimeProtocol::arrays && !joinRef.empty()) out["join_ref"] = joinRef;
  send(connection, out);
}

// Echoes the request's ref and join_ref, by which the client pairs the answer with what it sent.
void RealtimeHub::reply(Connection& connection, const Json& message, const std::string& status,
                        OrderedJson response) {
  OrderedJson out;
  out["topic"] = message.value("topic", "");
  out["event"] = "phx_reply";
  out["payload"] = OrderedJson{{"status", status}, {"response", std::move(response)}};
  out["ref"] = refOf(message, "ref");
  if (message.contains("join_ref")) out["join_ref"] = message["join_ref"];
  send(connection, out);
}

void RealtimeHub::receive(std::uint64_t id, std::string_view data, bool binary) {
  const auto found = _connections.find(id);
  if (found == _connections.end() || found->second.closed) return;
  Connection& connection = found->second;
  try {
    // Keeps the connection reference valid while the message is handled. It lives inside the try
    // block so that it has ended before either sweep below, which would otherwise return without
    // doing anything.
    DispatchScope scope(_dispatching);
    Json message;
    if (binary) {
      if (connection.protocol != RealtimeProtocol::arrays) return;
      auto decoded = decodeBinaryBroadcast(data);
      if (!decoded) return;
      if (!decoded->jsonPayload) {
        return reply(connection, decoded->message, "error",
                     OrderedJson{{"reason", "only JSON broadcast payloads are served here"}});
      }
      message = std::move(decoded->message);
    } else {
      message = Json::parse(data, nullptr, false);
      if (connection.protocol == RealtimeProtocol::arrays) {
        if (!message.is_array() || message.size() != 5) return;
        // Turns the five positions into the object form, so everything after this sees one message
        // shape.
        message = Json{{"join_ref", message[0]}, {"ref", message[1]}, {"topic", message[2]}, {"event", message[3]},
                       {"payload", message[4]}};
      }
    }
    handle(id, connection, std::move(message));
  } catch (...) {
    // A message of unexpected shape fails here; what closed meanwhile still goes.
    sweep();
    throw;
  }
  sweep();
}

void RealtimeHub::handle(std::uint64_t id, Connection& connection, Json message) {
  // Without a topic and event given as strings the message is dropped unanswered.
  if (message.is_discarded() || !message.is_object() || !message.contains("topic") || !message["topic"].is_string() ||
      !message.contains("event") || !message["event"].is_string()) {
    return;
  }
  const std::string topic = message["topic"].get<std::string>();
  const std::string event = message["event"].get<std::string>();
  // Heartbeats and joins are handled before the channel lookup, since neither needs a joined
  // topic.
  if (topic == "phoenix" && event == "heartbeat") return reply(connection, message, "ok", OrderedJson::object());
  if (event == "phx_join") return join(connection, message);
  const auto channel = connection.channels.find(topic);
  if (channel == connection.channels.end()) {
    return reply(connection, message, "error", OrderedJson{{"reason", "unmatched topic"}});
  }
  if (event == "phx_leave") {
    // Copied because erasing the channel invalidates the iterator, while the closing message still
    // needs the reference.
    const std::string joinRef = channel->second.joinRef;
    // Runs while the channel is still in the map: untrack reads its presence, and a leaver with
    // presence enabled gets its own leave too.
    untrack(topic, channel->second);
    connection.channels.erase(channel);
    reply(connection, message, "ok", OrderedJson::object());
    OrderedJson closed{{"topic", topic}, {"event", "phx_close"}, {"payload", OrderedJson::object()}, {"ref", refOf(message, "ref")}};
    if (connection.protocol == RealtimeProtocol::arrays && !joinRef.empty()) closed["join_ref"] = joinRef;
    send(connection, closed);
    return;
  }
  if (event == "access_token") {
    const auto payload = message.value("payload", Json::object());
    const std::string token = textField(payload, "access_token");
    auto auth = _auth.verifyAccessToken(token);
    if (!auth) {
      // A channel whose token went bad is closed rather than left listening as someone else.
      const std::string joinRef = channel->second.joinRef;
      untrack(topic, channel->second);
      connection.channels.erase(channel);
      push(connection, topic, joinRef, "system",
           OrderedJson{{"channel", topic}, {"extension", "postgres_changes"}, {"message", "Invalid token"}, {"status", "error"}});
      return;
    }
    // Bindings stay as they are; deliver reads the channel's auth for each change, so a fresh
    // token also resumes a channel that went quiet when its old one expired.
    channel->second.auth = *auth;
    return;
  }
  if (event == "broadcast") {
    const Json payload = message.value("payload", Json{});
    if (!payload.is_object()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid broadcast"}});
    // Goes out before the acknowledgement, so a sender that asked for its own broadcasts receives
    // its copy first.
    broadcast(id, topic, payload);
    return reply(connection, message, "ok", OrderedJson::object());
  }
  if (event == "presence") return presence(connection, topic, message);
  // Other events on a joined topic are acknowledged and have no further effect.
  reply(connection, message, "ok", OrderedJson::object());
}

// The sender's id only matters for its own copy, which its channel must have asked for with
// "self"; other connections on the topic get the message regardless of that setting.
void RealtimeHub::broadcast(std::uint64_t from, const std::string& topic, const Json& payload) {
  const OrderedJson message(payload);
  for (auto& [id, connection] : _connections) {
    if (connection.closed) continue;
    const auto channel = connection.channels.find(topic);
    if (channel == connection.channels.end() || (id == from && !channel->second.broadcastSelf)) continue;
    push(connection, topic, channel->second.joinRef, "broadcast", message);
  }
}

void RealtimeHub::presence(Connection& connection, const std::string& topic, const Json& message) {
  // at() throws for an unknown topic; handle has already checked that this one is joined.
  Channel& channel = connection.channels.at(topic);
  const Json payload = message.value("payload", Json::object());
  const std::string action = textField(payload, "event");
  if (action == "untrack") {
    reply(connection, message, "ok", OrderedJson::object());
    return untrack(topic, channel);
  }
  const Json state = payload.is_object() && payload.contains("payload") ? payload["payload"] : Json::object();
  if (action != "track" || !state.is_object()) {
    return reply(connection, message, "error", OrderedJson{{"reason", "invalid presence message"}});
  }
  // The server assigns phx_ref, and a client's own field of that name is skipped below so it
  // cannot replace it. Tracking {"name":"a"} may thus store {"phx_ref":"7","name":"a"}.
  OrderedJson meta{{"phx_ref", std::to_string(_nextPresenceRef++)}};
  const OrderedJson fields(state);
  for (const auto& [key, value] : fields.items()) {
    if (key != "phx_ref") meta[key] = value;
  }
  // Tracking again replaces the state: the old one leaves as the new one joins.
  OrderedJson leaves = OrderedJson::object();
  if (channel.presence) leaves[channel.presenceKey] = OrderedJson{{"metas", OrderedJson::array({*channel.presence})}};
  // Stored before anything is sent, so the state is already current when the others hear of it.
  channel.presence = meta;
  reply(connection, message, "ok", OrderedJson::object());
  presenceDiff(topic, OrderedJson{{channel.presenceKey, OrderedJson{{"metas", OrderedJson::array({std::move(meta)})}}}},
               std::move(leaves));
}

void RealtimeHub::untrack(const std::string& topic, Channel& channel) {
  // Makes the call harmless for a channel that tracks nothing, so callers need not check.
  if (!channel.presence) return;
  OrderedJson leaves{{channel.presenceKey, OrderedJson{{"metas", OrderedJson::array({std::move(*channel.presence)})}}}};
  // The move above leaves the optional engaged with an emptied value; without the reset the
  // channel would still count as present.
  channel.presence.reset();
  presenceDiff(topic, OrderedJson::object(), std::move(leaves));
}

// Only channels that enabled presence are told, though a channel may track its own state without
// enabling it.
void RealtimeHub::presenceDiff(const std::string& topic, OrderedJson joins, OrderedJson leaves) {
  const OrderedJson diff{{"joins", std::move(joins)}, {"leaves", std::move(leaves)}};
  for (auto& [id, connection] : _connections) {
    if (connection.closed) continue;
    const auto channel = connection.channels.find(topic);
    if (channel != connection.channels.end() && channel->second.presenceEnabled) {
      push(connection, topic, channel->second.joinRef, "presence_diff", diff);
    }
  }
}

// Groups states by presence key: two connections tracking under "ana" give one "ana" entry with
// two items in its metas.
OrderedJson RealtimeHub::presenceState(const std::string& topic) const {
  OrderedJson state = OrderedJson::object();
  for (const auto& [id, connection] : _connections) {
    if (connection.closed) continue;
    const auto channel = connection.channels.find(topic);
    if (channel == connection.channels.end() || !channel->second.presence) continue;
    auto& entry = state[channel->second.presenceKey];
    // operator[] inserts null for a new key, which marks the first state seen under it.
    if (entry.is_null()) entry = OrderedJson{{"metas", OrderedJson::array()}};
    entry["metas"].push_back(*channel->second.presence);
  }
  return state;
}

// Builds the channel in a local and stores it only after the checks have passed, so a refused join
// leaves an earlier channel on the topic as it was.
void RealtimeHub::join(Connection& connection, const Json& message) {
  const std::string topic = message["topic"].get<std::string>();
  const Json payload = message.value("payload", Json::object());
  if (!payload.is_object()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid payload"}});
  // A join without a token string keeps this default context, whereas a token that fails
  // verification refuses the join.
  AuthContext auth;
  if (payload.contains("access_token") && payload["access_token"].is_string()) {
    auto verified = _auth.verifyAccessToken(payload["access_token"].get<std::string>());
    if (!verified) return reply(connection, message, "error", OrderedJson{{"reason", "Invalid token"}});
    auth = *verified;
  }
  const Json config = payload.value("config", Json::object());
  // Private channels need rules on who may read and write them; none are kept here.
  if (flagField(config, "private")) {
    return reply(connection, message, "error",
                 OrderedJson{{"reason", "Unauthorized: You do not have permissions to read from this Channel topic: " +
                                            topic.substr(0, 100)}});
  }
  Channel channel;
  channel.joinRef = textField(message, "join_ref");
  channel.auth = auth;
  // value() throws on anything but an object, so a config of another type falls back to empty
  // settings here and below.
  const Json presenceConfig = config.is_object() ? config.value("presence", Json::object()) : Json::object();
  channel.broadcastSelf = flagField(config.is_object() ? config.value("broadcast", Json::object()) : Json{}, "self");
  channel.presenceEnabled = flagField(presenceConfig, "enabled");
  channel.presenceKey = textField(presenceConfig, "key");
  // A generated key keeps clients that chose none apart; under a shared empty key their states
  // would merge into one entry.
  if (channel.presenceKey.empty()) channel.presenceKey = tk::uuidV4();
  OrderedJson accepted = OrderedJson::array();
  const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
  if (!changes.is_array()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid postgres_changes"}});
  for (const auto& wanted : changes) {
    if (!wanted.is_object()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid binding"}});
    Binding binding;
    // Upper-cased to compare with the change types, so "insert" works; the echo further down keeps
    // the client's spelling.
    binding.event = upper(wanted.value("event", "*"));
    binding.schema = wanted.value("schema", "public");
    const std::string tableName = wanted.value("table", "");
    binding.table = _schema.table(tableName);
    if (binding.schema != "public" || binding.table == nullptr) {
      return reply(connection, message, "error",
                   OrderedJson{{"reason", fmt::format("unknown table {}.{}", binding.schema, tableName.substr(0, 100))}});
    }
    if (binding.event != "*" && binding.event != "INSERT" && binding.event != "UPDATE" && binding.event != "DELETE") {
      return reply(connection, message, "error", OrderedJson{{"reason", "invalid event"}});
    }
    if (wanted.contains("filter") && wanted["filter"].is_string() && !wanted["filter"].get<std::string>().empty()) {
      binding.filterText = wanted["filter"].get<std::string>();
      // Splits at the first equals sign: "id=eq.5" gives the column "id" and the condition "eq.5",
      // and later signs stay part of the value.
      const auto eq = binding.filterText.find('=');
      auto parsed = eq == std::string::npos
                        ? tl::expected<FilterNode, ApiError>(tl::unexpected(ApiError::badRequest("PGRST100", "bad filter")))
                        : RestQuery::parseCondition(std::string_view{binding.filterText}.substr(0, eq),
                                                    std::string_view{binding.filterText}.substr(eq + 1));
      // These are the operators conditionHolds evaluates, so the two places must change together.
      // Negated conditions are refused because the stored condition does not carry the negation.
      static const std::vector<std::string> kOperators{"eq", "neq", "lt", "lte", "gt", "gte", "in"};
      if (!parsed || parsed->negated || !binding.table->hasColumn(parsed->condition.column) ||
          std::find(kOperators.begin(), kOperators.end(), parsed->condition.op) == kOperators.end()) {
        return reply(connection, message, "error",
                     OrderedJson{{"reason", fmt::format("invalid filter {}", binding.filterText.substr(0, 100))}});
      }
      binding.filter = parsed->condition;
    }
    // Unique across the hub, not just the channel. The client learns the id from the join reply
    // and finds it again in the "ids" of each matching change.
    binding.id = _nextBinding++;
    OrderedJson echo;
    echo["id"] = binding.id;
    echo["event"] = wanted.value("event", "*");
    echo["schema"] = binding.schema;
    echo["table"] = tableName;
    if (wanted.contains("filter")) echo["filter"] = wanted["filter"];
    accepted.push_back(std::move(echo));
    channel.bindings.push_back(std::move(binding));
  }
  // Read before the channel is moved into the map, as the local must not be used for them
  // afterwards.
  const bool hasBindings = !channel.bindings.empty();
  const bool presenceEnabled = channel.presenceEnabled;
  const std::string joinRef = channel.joinRef;
  // A join again replaces the channel; what it tracked leaves.
  if (const auto previous = connection.channels.find(topic); previous != connection.channels.end()) {
    // Without this the others on the topic would keep showing a presence that no later message
    // takes back.
    untrack(topic, previous->second);
  }
  connection.channels[topic] = std::move(channel);
  reply(connection, message, "ok", OrderedJson{{"postgres_changes", accepted}});
  if (hasBindings) {
    // The prefix is nine characters long, so "realtime:room" is reported as "room".
    const std::string name = topic.starts_with("realtime:") ? topic.substr(9) : topic;
    push(connection, topic, joinRef, "system",
         OrderedJson{{"channel", name}, {"extension", "postgres_changes"}, {"message", "Subscribed to PostgreSQL"}, {"status", "ok"}});
  }
  // Sent after the join reply as the full starting state, to which later presence_diff messages
  // apply.
  if (presenceEnabled) push(connection, topic, joinRef, "presence_state", presenceState(topic));
}

bool RealtimeHub::conditionHolds(const TableDef& table, const FilterCondition& condition,
                                 const OrderedJson& row) const {
  const Column* column = table.column(condition.column);
  const auto value = row.find(condition.column);
  // A null or missing value fails every operator, "neq" included, much as a comparison with NULL
  // does in SQL.
  if (column == nullptr || value == row.end() || value->is_null()) return false;
  // Dumping and parsing turns the ordered JSON into the plain type; both sides are then converted
  // for the same column before they are compared.
  auto actual = ValueCodec::fromJson(*column, Json::parse(value->dump()));
  if (!actual) return false;
  if (condition.op == "in") {
    return std::any_of(condition.values.begin(), condition.values.end(), [&](const std::string& text) {
      // A list item that does not convert for the column is passed over, and the others can still
      // match.
      auto expected = ValueCodec::fromLiteral(*column, text);
      return expected && compare(*actual, *expected) == 0;
    });
  }
  auto expected = ValueCodec::fromLiteral(*column, condition.value);
  if (!expected) return false;
  // Each operator tests the sign of this result: 5 against 5 gives 0, which holds for "gte" and
  // "lte" but not for "gt".
  const int order = compare(*actual, *expected);
  if (condition.op == "eq") return order == 0;
  if (condition.op == "neq") return order != 0;
  if (condition.op == "lt") return order < 0;
  if (condition.op == "lte") return order <= 0;
  if (condition.op == "gt") return order > 0;
  if (condition.op == "gte") return order >= 0;
  return false;
}

bool RealtimeHub::matches(const Binding& binding, const ChangeEvent& event) const {
  // Compares addresses, so both pointers must refer to the same table definition object and not to
  // equal copies.
  if (binding.table != event.table) return false;
  if (binding.event != "*" && binding.event != event.type) return false;
  if (!binding.filter) return true;
  // An UPDATE is tested on its new values only, so a row that changes out of the filter is not
  // reported to that binding.
  return conditionHolds(*event.table, *binding.filter, event.type == "DELETE" ? event.oldRecord : event.record);
}

void RealtimeHub::publish(const std::vector<ChangeEvent>& events) {
  {
    // The inner block ends this scope before sweep runs; with it still open, closed connections
    // would stay in the map.
    DispatchScope scope(_dispatching);
    deliver(events);
  }
  sweep();
}

void RealtimeHub::deliver(const std::vector<ChangeEvent>& events) {
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  for (const auto& event : events) {
    const auto& row = event.type == "DELETE" ? event.oldRecord : event.record;
    // Built once per event and copied into each channel's message, since it depends only on the
    // table.
    OrderedJson columns = OrderedJson::array();
    for (const auto& column : event.table->columns) {
      columns.push_back(OrderedJson{{"name", column.name}, {"type", postgresTypeName(column.type)}});
    }
    for (auto& [id, connection] : _connections) {
      if (connection.closed) continue;
      for (auto& [topic, channel] : connection.channels) {
        // An expired user channel is skipped but stays joined. A token with expiresAt 1000 already
        // stops delivery in second 1000.
        if (channel.auth.isUser() && channel.auth.expiresAt <= nowSeconds) continue;
        OrderedJson ids = OrderedJson::array();
        // A channel gets one message however many of its bindings match: with binding 4 on "*" and
        // 5 on "INSERT", an insert carries ids [4,5] and an update [4].
        for (const auto& binding : channel.bindings) {
          if (matches(binding, event)) ids.push_back(binding.id);
        }
        // The policy is asked for each channel with that channel's own auth, and only once a
        // binding has matched. For a DELETE it judges the old row.
        if (ids.empty() || !_policy.rowReadable(*event.table, channel.auth, row)) continue;
        OrderedJson data;
        data["schema"] = "public";
        data["table"] = event.table->name;
        data["commit_timestamp"] = event.commitTimestamp;
        data["type"] = event.type;
        data["columns"] = columns;
        data["record"] = event.type == "DELETE" ? OrderedJson::object() : event.record;
        if (event.type != "INSERT") {
          // Carries at most the primary key, so the other previous values of the row are not sent.
          OrderedJson old = OrderedJson::object();
          const auto& key = event.table->primaryKey;
          if (event.type == "DELETE" && event.oldRecord.contains(key)) old[key] = event.oldRecord[key];
          if (event.type == "UPDATE" && event.record.contains(key)) old[key] = event.record[key];
          data["old_record"] = std::move(old);
        }
        data["errors"] = nullptr;
        push(connection, topic, channel.joinRef, "postgres_changes", OrderedJson{{"ids", ids}, {"data", std::move(data)}});
      }
    }
  }
}

}  // namespace devbackend
