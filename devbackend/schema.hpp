#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/json.hpp"

namespace devbackend {

enum class ColumnType { identity, integer, real, text, boolean, json, uuid, timestamp, date };

// What a column holds when an insert leaves it out.
struct ColumnDefault {
  enum class Kind { none, value, now, uuid };
  Kind kind = Kind::none;
  nlohmann::json value;
};

struct Column {
  std::string name;
  ColumnType type = ColumnType::text;
  bool notNull = false;
  ColumnDefault defaultValue{};
  // Filled by the server (counters, flags); a client write is refused.
  bool readOnly = false;
};

// A foreign key seen from one side, for embedding related rows in a select.
struct Relation {
  std::string table;
  std::string localColumn;
  std::string foreignColumn;
  bool toMany = false;
};

// Who may read and write a table's rows, from the access token alone.
struct Access {
  enum class Kind {
    reference,   // everyone reads (the anonymous key too), nobody writes
    owned,       // a signed-in user reads and writes rows whose owner column is their id
    sheetChild,  // readable when the sheet named by ownerColumn belongs to the user; written by the server
    linkById,    // a signed-in user reads one row by its id and claims it once
  };
  Kind kind = Kind::reference;
  std::string ownerColumn;
  bool userWritable = true;
  // Rows with this boolean set (and not soft-deleted) are readable by every signed-in user.
  std::string publicFlagColumn;
};

struct TableDef {
  std::string name;
  std::vector<Column> columns;
  std::string primaryKey = "id";
  Access access;
  std::vector<Relation> relations;
  std::vector<std::vector<std::string>> uniqueKeys;

  [[nodiscard]] const Column* column(std::string_view name) const;
  [[nodiscard]] const Column& primaryColumn() const;
  [[nodiscard]] bool hasColumn(std::string_view name) const { return column(name) != nullptr; }
  [[nodiscard]] bool isOwned() const { return access.kind == Access::Kind::owned; }
};

// The tables the app reads and writes, as the hosted backend has them.
class Schema {
 public:
  static const Schema& app();

  [[nodiscard]] const TableDef* table(std::string_view name) const;
  [[nodiscard]] const std::vector<TableDef>& tables() const { return _tables; }

  explicit Schema(std::vector<TableDef> tables) : _tables(std::move(tables)) {}

 private:
  std::vector<TableDef> _tables;
};

// The Postgres type name a realtime client expects for a column.
std::string_view postgresTypeName(ColumnType type);
// Quotes an identifier that comes from the schema (never from a request).
std::string quoteIdentifier(std::string_view name);

}  // namespace devbackend
