#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace devbackend {

// A value as SQLite stores it.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// An SQLite failure, with the extended result code.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(int code, const std::string& message) : std::runtime_error(message), _code(code) {}
  [[nodiscard]] int code() const { return _code; }
  [[nodiscard]] bool isConstraint() const;
  [[nodiscard]] bool isUnique() const;
  [[nodiscard]] bool isNotNull() const;

 private:
  int _code;
};

class Database;

// A prepared statement borrowed from the connection's cache; reset and unbound
// when it goes away so the next user starts clean.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, const SqlValue& value);
  Statement& bindAll(const std::vector<SqlValue>& values);
  // True while a row is available.
  bool step();
  [[nodiscard]] int columnCount() const;
  [[nodiscard]] SqlValue column(int index) const;
  [[nodiscard]] std::string columnName(int index) const;

 private:
  friend class Database;
  Statement(Database& db, sqlite3_stmt* stmt) : _db(&db), _stmt(stmt) {}
  Database* _db;
  sqlite3_stmt* _stmt;
};

// One SQLite connection in WAL mode. Every value reaches SQL through a bound
// parameter; SQL text is built only from the known schema's identifiers.
class Database {
 public:
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(std::string_view sql);
  Statement prepare(const std::string& sql);
  [[nodiscard]] std::int64_t lastInsertRowid() const;
  [[nodiscard]] int changes() const;

  // Runs `sql` with `params` and returns every row.
  std::vector<std::vector<SqlValue>> query(const std::string& sql, const std::vector<SqlValue>& params = {});
  void run(const std::string& sql, const std::vector<SqlValue>& params = {});

  // BEGIN IMMEDIATE on creation, ROLLBACK on destruction unless committed.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    Database& _db;
    bool _done = false;
  };

  [[noreturn]] void fail(int code) const;

 private:
  sqlite3* _db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> _cache;
};

}  // namespace devbackend
