/*
 * Maps schema-described tables onto SQLite: it creates or extends the tables, converts rows to and
 * from JSON, and writes single rows by rowid. Incoming JSON becomes pairs of column pointer and
 * value through convert, and insert and update turn such pairs into parameterised SQL. Successful
 * writes append to a shared list of change events, which stays in memory until takeEvents hands it
 * over. Column pointers are compared by address, so the pairs must point into the same table
 * definition that is passed along with them.
 */
#include "devbackend/table_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "devbackend/value_codec.hpp"
#include "toolkit/base/crypto.hpp"

namespace devbackend {

namespace {

// Booleans share the integer storage class, and types not named here are stored as text.
std::string sqlType(ColumnType type) {
  switch (type) {
    case ColumnType::identity:
    case ColumnType::integer:
    case ColumnType::boolean:
      return "INTEGER";
    case ColumnType::real:
      return "REAL";
    default:
      return "TEXT";
  }
}

}  // namespace

TableStore::TableStore(Database& db, const Schema& schema, const tk::Clock& clock)
    : _db(db), _schema(schema), _clock(clock) {}

std::string TableStore::now() const { return ValueCodec::formatTimestamp(_clock.now()); }

// Can be run again on an existing database: missing tables, columns and indexes are added, and
// columns already there are neither dropped nor retyped.
void TableStore::migrate() {
  for (const auto& table : _schema.tables()) {
    const auto existing = _db.query("SELECT name FROM pragma_table_info(?)", {SqlValue{table.name}});
    if (existing.empty()) {
      std::string sql = fmt::format("CREATE TABLE {} (", quoteIdentifier(table.name));
      bool first = true;
      for (const auto& column : table.columns) {
        if (!first) sql += ", ";
        first = false;
        sql += quoteIdentifier(column.name);
        // In SQLite an INTEGER PRIMARY KEY is an alias of the rowid, and AUTOINCREMENT keeps ids
        // of deleted rows from being reused. The early continue avoids a second PRIMARY KEY
        // clause.
        if (column.type == ColumnType::identity) {
          sql += " INTEGER PRIMARY KEY AUTOINCREMENT";
          continue;
        }
        sql += " " + sqlType(column.type);
        if (column.name == table.primaryKey) sql += " PRIMARY KEY";
        if (column.notNull) sql += " NOT NULL";
      }
      sql += ")";
      _db.exec(sql);
    } else {
      std::set<std::string> names;
      for (const auto& row : existing) names.insert(std::get<std::string>(row[0]));
      for (const auto& column : table.columns) {
        if (names.contains(column.name)) continue;
        // Added columns stay nullable: existing rows have no value for them.
        _db.exec(fmt::format("ALTER TABLE {} ADD COLUMN {} {}", quoteIdentifier(table.name),
                             quoteIdentifier(column.name), sqlType(column.type)));
      }
    }
    for (const auto& key : table.uniqueKeys) {
      std::string columns;
      std::string suffix;
      for (const auto& name : key) {
        if (!columns.empty()) columns += ", ";
        columns += quoteIdentifier(name);
        suffix += "_" + name;
      }
      // The index name is built from the key, so a table t with key (a, b) gets t_unique_a_b. IF
      // NOT EXISTS looks only at that name. SQLite refuses to build the index while rows hold
      // duplicate keys.
      _db.exec(fmt::format("CREATE UNIQUE INDEX IF NOT EXISTS {} ON {} ({})",
                           quoteIdentifier(table.name + "_unique" + suffix), quoteIdentifier(table.name), columns));
    }
    if (!table.access.ownerColumn.empty()) {
      _db.exec(fmt::format("CREATE INDEX IF NOT EXISTS {} ON {} ({})",
                           quoteIdentifier(table.name + "_owner_" + table.access.ownerColumn),
                           quoteIdentifier(table.name), quoteIdentifier(table.access.ownerColumn)));
    }
  }
}

// The rowid comes first, so table column i sits at position i + 1 of a result row, and rowToJson
// has to start past it.
std::string TableStore::selectList(const TableDef& table) {
  std::string list = "rowid";
  for (const auto& column : table.columns) list += ", " + quoteIdentifier(column.name);
  return list;
}

nlohmann::ordered_json TableStore::rowToJson(const TableDef& table, const std::vector<SqlValue>& row,
                                             std::size_t firstColumn) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // Stops at the shorter of the two, so a row with fewer values gives an object without the
  // trailing columns.
  for (std::size_t i = 0; i < table.columns.size() && firstColumn + i < row.size(); ++i) {
    object[table.columns[i].name] = ValueCodec::toJson(table.columns[i], row[firstColumn + i]);
  }
  return object;
}

std::optional<nlohmann::ordered_json> TableStore::findByRowid(const TableDef& table, std::int64_t rowid) {
  const auto rows = _db.query(
      fmt::format("SELECT {} FROM {} WHERE rowid = ?", selectList(table), quoteIdentifier(table.name)),
      {SqlValue{rowid}});
  if (rows.empty()) return std::nullopt;
  return rowToJson(table, rows.front());
}

// All or nothing: the first unknown key or unconvertible value ends the conversion with an error.
// The returned pairs point into the table definition, which must outlive them.
tl::expected<ColumnValues, ApiError> TableStore::convert(const TableDef& table, const nlohmann::json& object) const {
  if (!object.is_object()) {
    return tl::unexpected(ApiError::badRequest("PGRST102", "All object keys must match"));
  }
  ColumnValues values;
  for (const auto& [key, value] : object.items()) {
    const Column* column = table.column(key);
    if (column == nullptr) {
      return tl::unexpected(ApiError::badRequest(
          "PGRST204", fmt::format("Could not find the '{}' column of '{}' in the schema cache", key, table.name)));
    }
    auto converted = ValueCodec::fromJson(*column, value);
    if (!converted) return tl::unexpected(converted.error());
    values.emplace_back(column, std::move(*converted));
  }
  return values;
}

// Unique violations become 409 and null violations 400; anything else is a 500 whose message
// leaves out the database's own text.
ApiError TableStore::mapError(const TableDef& table, const DatabaseError& error) const {
  if (error.isUnique()) {
    return ApiError{409, "23505", fmt::format("duplicate key value violates unique constraint on \"{}\"", table.name),
                    std::nullopt, std::nullopt};
  }
  if (error.isNotNull()) {
    return ApiError{400, "23502", fmt::format("null value violates not-null constraint of \"{}\"", table.name),
                    std::string{error.what()}, std::nullopt};
  }
  return ApiError{500, "XX000", "database error", std::nullopt, std::nullopt};
}

nlohmann::ordered_json TableStore::primaryKeyOnly(const TableDef& table, const nlohmann::ordered_json& row) const {
  nlohmann::ordered_json key = nlohmann::ordered_json::object();
  if (row.contains(table.primaryKey)) key[table.primaryKey] = row[table.primaryKey];
  return key;
}

// Fills in defaults, checks for nulls, inserts, then reads the row back for the event. The new
// rowid is returned.
tl::expected<std::int64_t, ApiError> TableStore::insert(const TableDef& table, ColumnValues values) {
  const std::string timestamp = now();
  for (const auto& column : table.columns) {
    const bool present = std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == &column; });
    // A column given as an explicit null counts as present and gets no default. Identity values
    // are left for SQLite to assign.
    if (present || column.type == ColumnType::identity) continue;
    switch (column.defaultValue.kind) {
      case ColumnDefault::Kind::now:
        values.emplace_back(&column, SqlValue{timestamp});
        break;
      case ColumnDefault::Kind::uuid:
        values.emplace_back(&column, SqlValue{tk::uuidV4()});
        break;
      case ColumnDefault::Kind::value: {
        auto converted = ValueCodec::fromJson(column, column.defaultValue.value);
        // A default that can't be converted is left out; if the column is not-null, the second
        // check below then reports it.
        if (converted) values.emplace_back(&column, std::move(*converted));
        break;
      }
      case ColumnDefault::Kind::none:
        break;
    }
  }
  // Two checks are needed: this one catches nulls among the given values, the next one catches
  // required columns that have no value at all.
  for (const auto& [column, value] : values) {
    if (column->notNull && std::holds_alternative<std::monostate>(value) && column->type != ColumnType::identity) {
      return tl::unexpected(ApiError{
          400, "23502",
          fmt::format("null value in column \"{}\" of relation \"{}\" violates not-null constraint", column->name,
                      table.name),
          std::nullopt, std::nullopt});
    }
  }
  for (const auto& column : table.columns) {
    const bool present = std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == &column; });
    if (!present && column.notNull && column.type != ColumnType::identity) {
      return tl::unexpected(ApiError{
          400, "23502",
          fmt::format("null value in column \"{}\" of relation \"{}\" violates not-null constraint", column.name,
                      table.name),
          std::nullopt, std::nullopt});
    }
  }
  // Keep schema order so equal shapes share one cached statement.
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string names;
  std::string marks;
  std::vector<SqlValue> params;
  for (auto& [column, value] : values) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += quoteIdentifier(column->name);
    marks += "?";
    params.push_back(std::move(value));
  }
  // With no values the column list would be empty, which SQLite doesn't accept, hence DEFAULT
  // VALUES.
  const std::string sql = names.empty()
                              ? fmt::format("INSERT INTO {} DEFAULT VALUES", quoteIdentifier(table.name))
                              : fmt::format("INSERT INTO {} ({}) VALUES ({})", quoteIdentifier(table.name), names, marks);
  try {
    _db.run(sql, params);
  } catch (const DatabaseError& error) {
    return tl::unexpected(mapError(table, error));
  }
  // Must be read before another insert on this connection replaces it.
  const std::int64_t rowid = _db.lastInsertRowid();
  // Reading the row back puts values assigned by the database, such as an identity, into the
  // event. The event keeps a pointer to the table definition.
  if (auto row = findByRowid(table, rowid)) {
    _events.push_back(ChangeEvent{&table, "INSERT", std::move(*row), nlohmann::ordered_json::object(), now()});
  }
  return rowid;
}

// Sets updated_at itself unless the caller supplied it. A rowid that matches no row gives success
// and no event.
tl::expected<void, ApiError> TableStore::update(const TableDef& table, std::int64_t rowid, ColumnValues values) {
  if (const Column* updated = table.column("updated_at")) {
    const bool given = std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == updated; });
    if (!given) values.emplace_back(updated, SqlValue{now()});
  }
  // Ordering by column makes updates of the same columns produce the same SQL text, whatever order
  // the caller used.
  std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string sets;
  std::vector<SqlValue> params;
  for (auto& [column, value] : values) {
    if (column->notNull && std::holds_alternative<std::monostate>(value)) {
      return tl::unexpected(ApiError{
          400, "23502",
          fmt::format("null value in column \"{}\" of relation \"{}\" violates not-null constraint", column->name,
                      table.name),
          std::nullopt, std::nullopt});
    }
    if (!sets.empty()) sets += ", ";
    sets += quoteIdentifier(column->name) + " = ?";
    params.push_back(std::move(value));
  }
  // Reached only without values and without an updated_at column; an UPDATE with an empty SET list
  // would be invalid.
  if (sets.empty()) return {};
  // The rowid goes last because its placeholder follows those of the SET list.
  params.emplace_back(rowid);
  try {
    _db.run(fmt::format("UPDATE {} SET {} WHERE rowid = ?", quoteIdentifier(table.name), sets), params);
  } catch (const DatabaseError& error) {
    return tl::unexpected(mapError(table, error));
  }
  if (auto row = findByRowid(table, rowid)) {
    // The key is copied before the row is moved into the event.
    auto old = primaryKeyOnly(table, *row);
    _events.push_back(ChangeEvent{&table, "UPDATE", std::move(*row), std::move(old), now()});
  }
  return {};
}

void TableStore::remove(const TableDef& table, std::int64_t rowid) {
  // The row has to be read before the delete, since the event carries its old contents. If it
  // didn't exist, no event is queued.
  auto row = findByRowid(table, rowid);
  _db.run(fmt::format("DELETE FROM {} WHERE rowid = ?", quoteIdentifier(table.name)), {SqlValue{rowid}});
  if (row) {
    // Subscribers are checked against the full old row; only its key is sent.
    _events.push_back(ChangeEvent{&table, "DELETE", nlohmann::ordered_json::object(), std::move(*row), now()});
  }
}

// The swap empties the queue, so each event is handed out once.
std::vector<ChangeEvent> TableStore::takeEvents() {
  std::vector<ChangeEvent> events;
  events.swap(_events);
  return events;
}

}  // namespace devbackend
