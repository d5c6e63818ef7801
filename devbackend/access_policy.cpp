/*
 * Turns a table's access rule into an answer for one caller, either as SQL text with bound
 * parameters for a query or as a direct test on one JSON row. Both read forms switch on the same
 * access kind, so a rule changed in one usually needs the same change in the other. Writes pass
 * writeRefusal first and get a predicate only when it raises no objection. A kind without a case
 * ends in a refusal.
 */
#include "devbackend/access_policy.hpp"

#include <fmt/format.h>

namespace devbackend {

std::string AccessPolicy::readPredicate(const TableDef& table, const AuthContext& auth, const RestQuery* query,
                                        std::vector<SqlValue>& params) const {
  const auto& access = table.access;
  switch (access.kind) {
    case Access::Kind::reference:
      return "1";
    case Access::Kind::owned: {
      if (!auth.isUser()) return "0";
      // The value is appended in the same step that writes its ? into the text, because the
      // placeholders are bound by position.
      params.emplace_back(auth.userId);
      std::string predicate = quoteIdentifier(access.ownerColumn) + " = ?";
      if (!access.publicFlagColumn.empty()) {
        // With a flag column is_public and a deleted_at column this gives (owner = ? OR (is_public
        // = 1 AND deleted_at IS NULL)), names quoted. A soft-deleted row disappears for others but
        // still matches for its owner. The outer parentheses hold the OR together when more
        // conditions are joined with AND.
        predicate = fmt::format("({} OR ({} = 1{}))", predicate, quoteIdentifier(access.publicFlagColumn),
                                table.hasColumn("deleted_at") ? " AND \"deleted_at\" IS NULL" : "");
      }
      return predicate;
    }
    case Access::Kind::sheetChild:
      if (!auth.isUser()) return "0";
      params.emplace_back(auth.userId);
      return fmt::format("{} IN (SELECT \"id\" FROM \"review_sheets\" WHERE \"created_by\" = ?)",
                         quoteIdentifier(access.ownerColumn));
    case Access::Kind::linkById:
      // Knowing the id is what grants the read; listing is not allowed.
      if (!auth.isUser() || query == nullptr || !query->topLevelEquality(table.primaryKey)) return "0";
      // This text narrows nothing by itself; the query's own primary key equality limits the rows.
      return "1";
  }
  return "0";
}

std::optional<ApiError> AccessPolicy::writeRefusal(const TableDef& table, const AuthContext& auth) {
  const auto& access = table.access;
  const bool writable = (access.kind == Access::Kind::owned && access.userWritable) ||
                        access.kind == Access::Kind::linkById;
  if (writable && auth.isUser()) return std::nullopt;
  // 401 tells an anonymous caller that signing in is missing, while 403 tells a signed-in one that
  // it would not help.
  return ApiError{auth.isUser() ? 403 : 401, "42501", fmt::format("permission denied for table {}", table.name),
                  std::nullopt, std::nullopt};
}

std::optional<std::string> AccessPolicy::writePredicate(const TableDef& table, const AuthContext& auth,
                                                        std::vector<SqlValue>& params) const {
  // Only linkById and user-writable owned tables get past this check, so ownerColumn below is the
  // column of an owned table.
  if (writeRefusal(table, auth)) return std::nullopt;
  if (table.access.kind == Access::Kind::linkById) {
    // A link row can be claimed once, by the caller, for the caller.
    return quoteIdentifier("linked_at") + " IS NULL";
  }
  params.emplace_back(auth.userId);
  return quoteIdentifier(table.access.ownerColumn) + " = ?";
}

bool AccessPolicy::rowReadable(const TableDef& table, const AuthContext& auth,
                               const nlohmann::ordered_json& row) const {
  const auto& access = table.access;
  switch (access.kind) {
    case Access::Kind::reference:
      return true;
    case Access::Kind::owned: {
      if (!auth.isUser()) return false;
      const auto owner = row.find(access.ownerColumn);
      if (owner != row.end() && owner->is_string() && owner->get<std::string>() == auth.userId) return true;
      if (access.publicFlagColumn.empty()) return false;
      const auto flag = row.find(access.publicFlagColumn);
      const auto deleted = row.find("deleted_at");
      // A row without deleted_at counts as not deleted, which covers tables that lack the column.
      // The flag has to be a JSON boolean; a bare 1 does not pass.
      return flag != row.end() && flag->is_boolean() && flag->get<bool>() &&
             (deleted == row.end() || deleted->is_null());
    }
    case Access::Kind::sheetChild: {
      if (!auth.isUser()) return false;
      const auto sheet = row.find(access.ownerColumn);
      if (sheet == row.end() || !sheet->is_number_integer()) return false;
      // The row names its sheet but not the sheet's creator, so this kind costs one query per
      // tested row.
      return !_db.query("SELECT 1 FROM \"review_sheets\" WHERE \"id\" = ? AND \"created_by\" = ?",
                        {SqlValue{sheet->get<std::int64_t>()}, SqlValue{auth.userId}})
                  .empty();
    }
    case Access::Kind::linkById:
      // A lone row comes without the query that named its id, so nothing shows that the caller
      // knew it.
      return false;
  }
  return false;
}

}  // namespace devbackend
