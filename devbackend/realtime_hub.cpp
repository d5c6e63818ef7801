#include "devbackend/realtime_hub.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "devbackend/value_codec.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

Json refOf(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it == message.end() ? Json{} : *it;
}

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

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

}  // namespace

RealtimeHub::RealtimeHub(const Schema& schema, AccessPolicy& policy, AuthService& auth, const tk::Clock& clock)
    : _schema(schema), _policy(policy), _auth(auth), _clock(clock) {}

std::uint64_t RealtimeHub::connect(Sender send, RealtimeProtocol protocol) {
  const auto id = _nextConnection++;
  _connections[id] = Connection{std::move(send), protocol, {}};
  return id;
}

void RealtimeHub::disconnect(std::uint64_t connection) { _connections.erase(connection); }

void RealtimeHub::send(Connection& connection, const OrderedJson& message) {
  if (connection.protocol == RealtimeProtocol::objects) return connection.send(message.dump());
  const auto field = [&](const char* key) {
    const auto it = message.find(key);
    return it == message.end() ? OrderedJson{} : *it;
  };
  OrderedJson frame = OrderedJson::array();
  for (const char* key : {"join_ref", "ref", "topic", "event", "payload"}) frame.push_back(field(key));
  connection.send(frame.dump());
}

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

void RealtimeHub::receive(std::uint64_t id, std::string_view text) {
  const auto found = _connections.find(id);
  if (found == _connections.end()) return;
  Connection& connection = found->second;
  auto message = Json::parse(text, nullptr, false);
  if (connection.protocol == RealtimeProtocol::arrays) {
    if (!message.is_array() || message.size() != 5) return;
    message = Json{{"join_ref", message[0]}, {"ref", message[1]}, {"topic", message[2]}, {"event", message[3]},
                   {"payload", message[4]}};
  }
  if (message.is_discarded() || !message.is_object() || !message.contains("topic") || !message["topic"].is_string() ||
      !message.contains("event") || !message["event"].is_string()) {
    return;
  }
  const std::string topic = message["topic"].get<std::string>();
  const std::string event = message["event"].get<std::string>();
  if (topic == "phoenix" && event == "heartbeat") return reply(connection, message, "ok", OrderedJson::object());
  if (event == "phx_join") return join(connection, message);
  const auto channel = connection.channels.find(topic);
  if (channel == connection.channels.end()) {
    return reply(connection, message, "error", OrderedJson{{"reason", "unmatched topic"}});
  }
  if (event == "phx_leave") {
    const std::string joinRef = channel->second.joinRef;
    connection.channels.erase(channel);
    reply(connection, message, "ok", OrderedJson::object());
    OrderedJson closed{{"topic", topic}, {"event", "phx_close"}, {"payload", OrderedJson::object()}, {"ref", refOf(message, "ref")}};
    if (connection.protocol == RealtimeProtocol::arrays && !joinRef.empty()) closed["join_ref"] = joinRef;
    send(connection, closed);
    return;
  }
  if (event == "access_token") {
    const auto payload = message.value("payload", Json::object());
    const std::string token = payload.is_object() ? payload.value("access_token", "") : std::string{};
    auto auth = _auth.verifyAccessToken(token);
    if (!auth) {
      // A channel whose token went bad is closed rather than left listening as someone else.
      const std::string joinRef = channel->second.joinRef;
      connection.channels.erase(channel);
      push(connection, topic, joinRef, "system",
           OrderedJson{{"channel", topic}, {"extension", "postgres_changes"}, {"message", "Invalid token"}, {"status", "error"}});
      return;
    }
    channel->second.auth = *auth;
    return;
  }
  // Broadcast and presence are not served here; acknowledge them.
  reply(connection, message, "ok", OrderedJson::object());
}

void RealtimeHub::join(Connection& connection, const Json& message) {
  const std::string topic = message["topic"].get<std::string>();
  const Json payload = message.value("payload", Json::object());
  if (!payload.is_object()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid payload"}});
  AuthContext auth;
  if (payload.contains("access_token") && payload["access_token"].is_string()) {
    auto verified = _auth.verifyAccessToken(payload["access_token"].get<std::string>());
    if (!verified) return reply(connection, message, "error", OrderedJson{{"reason", "Invalid token"}});
    auth = *verified;
  }
  Channel channel{message.contains("join_ref") && message["join_ref"].is_string() ? message["join_ref"].get<std::string>() : std::string{},
                  auth,
                  {}};
  OrderedJson accepted = OrderedJson::array();
  const Json config = payload.value("config", Json::object());
  const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
  if (!changes.is_array()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid postgres_changes"}});
  for (const auto& wanted : changes) {
    if (!wanted.is_object()) return reply(connection, message, "error", OrderedJson{{"reason", "invalid binding"}});
    Binding binding;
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
      const auto eq = binding.filterText.find('=');
      auto parsed = eq == std::string::npos
                        ? tl::expected<FilterNode, ApiError>(tl::unexpected(ApiError::badRequest("PGRST100", "bad filter")))
                        : RestQuery::parseCondition(std::string_view{binding.filterText}.substr(0, eq),
                                                    std::string_view{binding.filterText}.substr(eq + 1));
      static const std::vector<std::string> kOperators{"eq", "neq", "lt", "lte", "gt", "gte", "in"};
      if (!parsed || parsed->negated || !binding.table->hasColumn(parsed->condition.column) ||
          std::find(kOperators.begin(), kOperators.end(), parsed->condition.op) == kOperators.end()) {
        return reply(connection, message, "error",
                     OrderedJson{{"reason", fmt::format("invalid filter {}", binding.filterText.substr(0, 100))}});
      }
      binding.filter = parsed->condition;
    }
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
  const bool hasBindings = !channel.bindings.empty();
  const std::string joinRef = channel.joinRef;
  connection.channels[topic] = std::move(channel);
  reply(connection, message, "ok", OrderedJson{{"postgres_changes", accepted}});
  if (hasBindings) {
    const std::string name = topic.starts_with("realtime:") ? topic.substr(9) : topic;
    push(connection, topic, joinRef, "system",
         OrderedJson{{"channel", name}, {"extension", "postgres_changes"}, {"message", "Subscribed to PostgreSQL"}, {"status", "ok"}});
  }
}

bool RealtimeHub::conditionHolds(const TableDef& table, const FilterCondition& condition,
                                 const OrderedJson& row) const {
  const Column* column = table.column(condition.column);
  const auto value = row.find(condition.column);
  if (column == nullptr || value == row.end() || value->is_null()) return false;
  auto actual = ValueCodec::fromJson(*column, Json::parse(value->dump()));
  if (!actual) return false;
  if (condition.op == "in") {
    return std::any_of(condition.values.begin(), condition.values.end(), [&](const std::string& text) {
      auto expected = ValueCodec::fromLiteral(*column, text);
      return expected && compare(*actual, *expected) == 0;
    });
  }
  auto expected = ValueCodec::fromLiteral(*column, condition.value);
  if (!expected) return false;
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
  if (binding.table != event.table) return false;
  if (binding.event != "*" && binding.event != event.type) return false;
  if (!binding.filter) return true;
  return conditionHolds(*event.table, *binding.filter, event.type == "DELETE" ? event.oldRecord : event.record);
}

void RealtimeHub::publish(const std::vector<ChangeEvent>& events) {
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  for (const auto& event : events) {
    const auto& row = event.type == "DELETE" ? event.oldRecord : event.record;
    OrderedJson columns = OrderedJson::array();
    for (const auto& column : event.table->columns) {
      columns.push_back(OrderedJson{{"name", column.name}, {"type", postgresTypeName(column.type)}});
    }
    for (auto& [id, connection] : _connections) {
      for (auto& [topic, channel] : connection.channels) {
        if (channel.auth.isUser() && channel.auth.expiresAt <= nowSeconds) continue;
        OrderedJson ids = OrderedJson::array();
        for (const auto& binding : channel.bindings) {
          if (matches(binding, event)) ids.push_back(binding.id);
        }
        if (ids.empty() || !_policy.rowReadable(*event.table, channel.auth, row)) continue;
        OrderedJson data;
        data["schema"] = "public";
        data["table"] = event.table->name;
        data["commit_timestamp"] = event.commitTimestamp;
        data["type"] = event.type;
        data["columns"] = columns;
        data["record"] = event.type == "DELETE" ? OrderedJson::object() : event.record;
        if (event.type != "INSERT") {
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
