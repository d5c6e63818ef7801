/*
 * Fills a backend from a JSON fixture, with one transaction opened around the whole load. The rows
 * of the listed tables go in first, then each user with profile, folders and sheets. Rows of both
 * parts pass through insertRow, which converts the JSON by the table's definition before it is
 * stored. A failed step returns its error text before the commit is reached, while an account that
 * cannot be created is only reported and skipped.
 */
#include "devbackend/seed_loader.hpp"

#include <fmt/format.h>

#include <fstream>

#include "toolkit/base/json.hpp"

namespace devbackend {

namespace {

using Json = nlohmann::json;

// Returns the new row's rowid, not its primary key; a caller that needs a generated id reads the
// row back with it.
tl::expected<std::int64_t, std::string> insertRow(TableStore& store, const std::string& tableName, const Json& row) {
  const TableDef* table = store.schema().table(tableName);
  if (table == nullptr) return tl::unexpected(fmt::format("unknown table {}", tableName));
  auto values = store.convert(*table, row);
  if (!values) return tl::unexpected(fmt::format("{}: {}", tableName, values.error().message));
  auto rowid = store.insert(*table, std::move(*values));
  if (!rowid) return tl::unexpected(fmt::format("{}: {}", tableName, rowid.error().message));
  return *rowid;
}

// Rows that carry the primary key are looked up one by one, so a fixture that has gained a row
// adds just that one. Rows without it cannot be matched and go in only when the table started out
// empty.
tl::expected<void, std::string> loadReference(TableStore& store, const std::string& tableName, const Json& rows) {
  const TableDef* table = store.schema().table(tableName);
  if (table == nullptr) return tl::unexpected(fmt::format("unknown table {}", tableName));
  if (!rows.is_array()) return tl::unexpected(fmt::format("{} must be a list", tableName));
  // Asked once, before the loop: three keyless rows for an empty table all go in, whereas a check
  // per row would stop after the first.
  const bool empty = store.db().query(fmt::format("SELECT 1 FROM {} LIMIT 1", quoteIdentifier(tableName))).empty();
  for (const auto& row : rows) {
    if (row.contains(table->primaryKey)) {
      // Converting a one-column object gives the key the same form an insert would store, so the
      // lookup compares like with like.
      auto key = store.convert(*table, Json{{table->primaryKey, row[table->primaryKey]}});
      if (!key) return tl::unexpected(fmt::format("{}: {}", tableName, key.error().message));
      if (!store.db()
               .query(fmt::format("SELECT 1 FROM {} WHERE {} = ?", quoteIdentifier(tableName),
                                  quoteIdentifier(table->primaryKey)),
                      {key->front().second})
               .empty()) {
        continue;
      }
    } else if (!empty) {
      continue;
    }
    if (auto ok = insertRow(store, tableName, row); !ok) return tl::unexpected(ok.error());
  }
  return {};
}

}  // namespace

tl::expected<std::vector<SeedUser>, std::string> SeedLoader::load(Backend& backend, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return tl::unexpected(fmt::format("cannot read {}", file.string()));
  // With exceptions turned off, bad JSON comes back as a discarded value and is turned into an
  // error text below.
  const Json seed = Json::parse(in, nullptr, false);
  if (seed.is_discarded() || !seed.is_object()) return tl::unexpected(fmt::format("{} is not a JSON object", file.string()));

  TableStore& store = backend.store();
  std::vector<SeedUser> users;
  Database::Transaction transaction{store.db()};
  if (seed.contains("tables")) {
    if (!seed["tables"].is_array()) return tl::unexpected(std::string{"\"tables\" must be a list of {table, rows}"});
    for (const auto& entry : seed["tables"]) {
      if (auto ok = loadReference(store, entry.value("table", ""), entry.value("rows", Json::array())); !ok) {
        return tl::unexpected(ok.error());
      }
    }
  }
  for (const auto& user : seed.value("users", Json::array())) {
    const std::string email = user.value("email", "");
    const std::string password = user.value("password", "");
    if (email.empty() || password.empty()) return tl::unexpected(std::string{"every seed user needs an email and a password"});
    auto id = backend.auth().createUserNow(email, password, user.value("metadata", Json::object()));
    if (!id) {
      // Skipping the rest matters here: folders and sheets have no duplicate check of their own
      // and would be added again at the next load.
      users.push_back(SeedUser{email, false});
      continue;
    }
    if (user.contains("profile")) {
      Json profile = user["profile"];
      // The id exists only once the account does, so it replaces whatever the fixture says.
      profile["uuid"] = *id;
      profile["email"] = email;
      if (auto ok = insertRow(store, "user_profiles", profile); !ok) return tl::unexpected(ok.error());
    }
    for (const auto& folder : user.value("folders", Json::array())) {
      Json row = folder;
      // The nested list is fixture structure, not part of the folder's row; the loop below still
      // reads it from the untouched `folder`.
      row.erase("sheets");
      row["created_by"] = *id;
      auto rowid = insertRow(store, "review_sheet_folders", row);
      if (!rowid) return tl::unexpected(rowid.error());
      // The folder's id may be filled in by the insert, so it is read back for the sheets'
      // folder_id.
      const auto folderRow = store.findByRowid(*store.schema().table("review_sheet_folders"), *rowid);
      for (const auto& sheet : folder.value("sheets", Json::array())) {
        Json sheetRow = sheet;
        sheetRow["created_by"] = *id;
        sheetRow["folder_id"] = (*folderRow)["id"];
        if (auto ok = insertRow(store, "review_sheets", sheetRow); !ok) return tl::unexpected(ok.error());
      }
    }
    users.push_back(SeedUser{email, true});
  }
  transaction.commit();
  store.discardEvents();
  return users;
}

}  // namespace devbackend
