#include "devbackend/profile_take_over.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <string>

namespace devbackend {

namespace {

// Every owned row of `from` becomes `to`'s; when they were written stays as it was.
tl::expected<void, ApiError> moveOwnedRows(TableStore& store, const std::string& from, const std::string& to) {
  for (const TableDef& table : store.schema().tables()) {
    if (!table.isOwned()) continue;
    const Column* owner = table.column(table.access.ownerColumn);
    const Column* updatedAt = table.column("updated_at");
    const auto rows = store.db().query(
        fmt::format("SELECT rowid{} FROM {} WHERE {} = ?", updatedAt ? ", \"updated_at\"" : "",
                    quoteIdentifier(table.name), quoteIdentifier(owner->name)),
        {SqlValue{from}});
    for (const auto& row : rows) {
      ColumnValues values{{owner, SqlValue{to}}};
      if (updatedAt) values.emplace_back(updatedAt, row[1]);
      if (auto ok = store.update(table, std::get<std::int64_t>(row[0]), std::move(values)); !ok) {
        return tl::unexpected(ok.error());
      }
    }
  }
  return {};
}

}  // namespace

tl::expected<bool, ApiError> takeOverProfile(BackendContext& context, const AuthContext& caller,
                                             std::int64_t profileId, const std::string& owner) {
  if (!caller.isUser() || owner == caller.userId) return false;
  // One profile per account: a caller with one of its own takes no other.
  if (!context.store.db().query("SELECT 1 FROM \"user_profiles\" WHERE \"uuid\" = ?", {SqlValue{caller.userId}}).empty()) {
    return false;
  }
  if (!context.auth.mayTakeOver(caller, owner, profileId)) return false;
  // The account's data follows its profile: the profile row itself, sheets,
  // folders and the rest, and the files they name.
  if (auto moved = moveOwnedRows(context.store, owner, caller.userId); !moved) return tl::unexpected(moved.error());
  context.storage.transferObjects(owner, caller.userId);
  return true;
}

}  // namespace devbackend
