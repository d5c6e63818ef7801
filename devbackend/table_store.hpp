#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devbackend/api_error.hpp"
#include "devbackend/change_event.hpp"
#include "devbackend/database.hpp"
#include "devbackend/schema.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

using ColumnValues = std::vector<std::pair<const Column*, SqlValue>>;

// Typed reads and writes of schema tables. It checks types, fills defaults and
// keeps `updated_at`, and records one ChangeEvent per written row; access rules
// are the callers' business.
class TableStore {
 public:
  TableStore(Database& db, const Schema& schema, const tk::Clock& clock);

  // Creates missing tables, columns and indexes.
  void migrate();

  [[nodiscard]] Database& db() { return _db; }
  [[nodiscard]] const Schema& schema() const { return _schema; }
  [[nodiscard]] std::string now() const;

  // "rowid", then every column in schema order.
  [[nodiscard]] static std::string selectList(const TableDef& table);
  [[nodiscard]] static nlohmann::ordered_json rowToJson(const TableDef& table, const std::vector<SqlValue>& row,
                                                        std::size_t firstColumn = 1);

  std::optional<nlohmann::ordered_json> findByRowid(const TableDef& table, std::int64_t rowid);

  // Converts a JSON object into typed values; unknown keys are refused (PGRST204).
  tl::expected<ColumnValues, ApiError> convert(const TableDef& table, const nlohmann::json& object) const;

  tl::expected<std::int64_t, ApiError> insert(const TableDef& table, ColumnValues values);
  tl::expected<void, ApiError> update(const TableDef& table, std::int64_t rowid, ColumnValues values);
  void remove(const TableDef& table, std::int64_t rowid);

  // Events recorded since the last call, in write order.
  std::vector<ChangeEvent> takeEvents();
  void discardEvents() { _events.clear(); }

 private:
  ApiError mapError(const TableDef& table, const DatabaseError& error) const;
  nlohmann::ordered_json primaryKeyOnly(const TableDef& table, const nlohmann::ordered_json& row) const;

  Database& _db;
  const Schema& _schema;
  const tk::Clock& _clock;
  std::vector<ChangeEvent> _events;
};

}  // namespace devbackend
