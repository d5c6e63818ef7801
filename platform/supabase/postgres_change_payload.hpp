#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/json.hpp"

namespace platform::supabase {

enum class PostgresChangeEvent { all, insert, update, delete_ };

// "*", "INSERT", "UPDATE", "DELETE": the names on the wire.
std::string_view postgresChangeEventName(PostgresChangeEvent event) noexcept;
std::optional<PostgresChangeEvent> postgresChangeEventFromName(std::string_view name) noexcept;

// One row change the realtime service reports.
struct PostgresChangePayload {
  PostgresChangeEvent eventType = PostgresChangeEvent::update;  // insert, update or delete
  std::string schema;
  std::string table;
  std::string commitTimestamp;
  nlohmann::json newRecord = nlohmann::json::object();  // empty for deletes
  nlohmann::json oldRecord = nlohmann::json::object();  // the primary key (or the whole row) for updates and deletes
  nlohmann::json errors;
};

}  // namespace platform::supabase
