/*
 * Wraps one SQLite connection and its prepared statements, and turns SQLite failures into
 * DatabaseError. SQL text goes to prepare, which finds or compiles the statement in the cache;
 * values are bound, step is called until it returns false, and the Statement's destructor resets
 * it for the next borrower. query and run carry out that whole cycle, while exec hands its text
 * straight to SQLite. Neither the cache nor the handle has a lock, so a Database must be used by
 * one thread at a time.
 */
#include "devbackend/database.hpp"

#include <sqlite3.h>

namespace devbackend {

// Extended codes keep the primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067
// & 0xff is 19, which is SQLITE_CONSTRAINT.
bool DatabaseError::isConstraint() const { return (_code & 0xff) == SQLITE_CONSTRAINT; }
bool DatabaseError::isUnique() const {
  return _code == SQLITE_CONSTRAINT_UNIQUE || _code == SQLITE_CONSTRAINT_PRIMARYKEY;
}
bool DatabaseError::isNotNull() const { return _code == SQLITE_CONSTRAINT_NOTNULL; }

// The emptied source skips the reset in its destructor, which would otherwise clear the statement
// its new owner is using.
Statement::Statement(Statement&& other) noexcept : _db(other._db), _stmt(other._stmt) { other._stmt = nullptr; }

Statement::~Statement() {
  if (_stmt != nullptr) {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
  }
}

Statement& Statement::bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::monostate>(value)) {
    rc = sqlite3_bind_null(_stmt, index);
  } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(_stmt, index, *i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(_stmt, index, *d);
  } else {
    const auto& s = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the value may be destroyed before the
    // statement runs. The explicit size keeps embedded NUL characters.
    rc = sqlite3_bind_text64(_stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) _db->fail(rc);
  return *this;
}

Statement& Statement::bindAll(const std::vector<SqlValue>& values) {
  // SQLite numbers parameters from 1, so values[0] goes to index 1.
  for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Read before the reset, so that it is the code left by the failed step.
  const int extended = sqlite3_extended_errcode(sqlite3_db_handle(_stmt));
  sqlite3_reset(_stmt);
  _db->fail(extended != 0 ? extended : rc);
}

int Statement::columnCount() const { return sqlite3_column_count(_stmt); }

SqlValue Statement::column(int index) const {
  switch (sqlite3_column_type(_stmt, index)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(_stmt, index));
    case SQLITE_FLOAT:
      return sqlite3_column_double(_stmt, index);
    case SQLITE_NULL:
      return std::monostate{};
    default: {
      // The text is fetched before its size because fetching may convert the value and change the
      // byte count. Blobs take this path too.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
      const int size = sqlite3_column_bytes(_stmt, index);
      return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
    }
  }
}

std::string Statement::columnName(int index) const { return sqlite3_column_name(_stmt, index); }

Database::Database(const std::string& path) {
  const int rc = sqlite3_open_v2(path.c_str(), &_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the handle is closed.
    const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "cannot open database";
    sqlite3_close(_db);
    _db = nullptr;
    throw DatabaseError(rc, message);
  }
  sqlite3_extended_result_codes(_db, 1);
  sqlite3_busy_timeout(_db, 5000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
  // LIKE is case-sensitive as in Postgres; ILIKE is built with lower().
  exec("PRAGMA case_sensitive_like=ON");
}

Database::~Database() {
  // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
  // ones.
  for (auto& [sql, stmt] : _cache) sqlite3_finalize(stmt);
  sqlite3_close(_db);
}

void Database::fail(int code) const { throw DatabaseError(code, sqlite3_errmsg(_db)); }

void Database::exec(std::string_view sql) {
  char* error = nullptr;
  const std::string text{sql};
  const int rc = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error != nullptr ? error : "sqlite error";
    sqlite3_free(error);
    throw DatabaseError(sqlite3_extended_errcode(_db), message);
  }
}

Statement Database::prepare(const std::string& sql) {
  auto it = _cache.find(sql);
  if (it == _cache.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    // Statements built from filters vary; keep the cache bounded.
    if (_cache.size() > 512) {
      // The new statement is not in the map yet, so clearing spares it. The size is tested before
      // the insertion, so the cache holds at most 513 entries.
      for (auto& [key, cached] : _cache) sqlite3_finalize(cached);
      _cache.clear();
    }
    it = _cache.emplace(sql, stmt).first;
  }
  return Statement{*this, it->second};
}

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(_db); }
int Database::changes() const { return sqlite3_changes(_db); }

std::vector<std::vector<SqlValue>> Database::query(const std::string& sql, const std::vector<SqlValue>& params) {
  auto stmt = prepare(sql);
  stmt.bindAll(params);
  std::vector<std::vector<SqlValue>> rows;
  // All rows are copied out before returning, so a caller can run further statements while looping
  // over them.
  while (stmt.step()) {
    std::vector<SqlValue> row;
    const int count = stmt.columnCount();
    row.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) row.push_back(stmt.column(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

void Database::run(const std::string& sql, const std::vector<SqlValue>& params) {
  auto stmt = prepare(sql);
  stmt.bindAll(params);
  while (stmt.step()) {
  }
}

// IMMEDIATE takes the write lock at the start, so reading first and writing later needs no lock
// upgrade halfway. SQLite does not nest BEGIN, so a connection can have one Transaction at a time.
Database::Transaction::Transaction(Database& db) : _db(db) { _db.exec("BEGIN IMMEDIATE"); }

Database::Transaction::~Transaction() {
  if (!_done) {
    try {
      _db.exec("ROLLBACK");
    } catch (...) {
      // Nothing more can be done while unwinding.
    }
  }
}

void Database::Transaction::commit() {
  _db.exec("COMMIT");
  // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
  _done = true;
}

}  // namespace devbackend
