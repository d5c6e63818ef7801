/*
 * Implements procedures that a client calls by name. Each handler checks its JSON arguments, reads
 * rows through the shared store's connection and, where it changes data, writes through the
 * store's update by rowid. Bad arguments and absent rows come back as ApiError values, while a
 * query that fails throws DatabaseError. The handlers keep a reference to the BackendContext given
 * at registration, so that context must outlive the registry.
 */
#include "devbackend/data_layer_procedures.hpp"

#include <date/date.h>
#include <fmt/format.h>

#include <memory>
#include <sstream>

#include "devbackend/rate_limiter.hpp"
#include "devbackend/value_codec.hpp"

namespace devbackend {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Accepts a JSON integer or text that is an integer through to its last character: "42" gives 42,
// while "42x" stops after 2 of 3 characters and gives nullopt. Text without leading digits or out
// of the 64-bit range makes stoll throw, which also ends in nullopt.
std::optional<std::int64_t> integerArgument(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    try {
      std::size_t used = 0;
      const auto parsed = std::stoll(value.get<std::string>(), &used);
      if (used == value.get<std::string>().size()) return parsed;
    } catch (...) {
    }
  }
  return std::nullopt;
}

tl::expected<OrderedJson, ApiError> addTimeSpentMinutes(BackendContext& context, const nlohmann::json& args,
                                                        const AuthContext& auth) {
  // A p_day of another type becomes empty text and goes through the same date check as a badly
  // formed string.
  const std::string day = args["p_day"].is_string() ? args["p_day"].get<std::string>() : std::string{};
  if (!ValueCodec::isDate(day)) return tl::unexpected(ApiError::invalidValue("date", args["p_day"].dump()));
  const auto minutes = integerArgument(args["p_minutes"]);
  if (!minutes) return tl::unexpected(ApiError::invalidValue("integer", args["p_minutes"].dump()));
  // Both ends are accepted, so 0 and 1440 pass. The bound applies to the minutes of this call, not
  // to the day's total built below.
  if (*minutes < 0 || *minutes > 24 * 60) {
    return tl::unexpected(ApiError::badRequest("22023", "p_minutes must be between 0 and 1440"));
  }
  const TableDef& profiles = *context.store.schema().table("user_profiles");
  // The rowid is read along with the value because the store's update addresses the row by it.
  const auto rows = context.store.db().query("SELECT rowid, \"time_spent_by_day\" FROM \"user_profiles\" WHERE \"uuid\" = ?",
                                             {SqlValue{auth.userId}});
  if (rows.empty()) return tl::unexpected(ApiError::badRequest("P0001", "profile not found"));

  date::year_month_day ymd{};
  std::istringstream in(day);
  in >> date::parse("%Y-%m-%d", ymd);
  const date::sys_days sysDay{ymd};
  // ISO numbering runs from Monday = 1 to Sunday = 7, so the index is 0 to 6. For 2024-05-15, a
  // Wednesday, it is 3 - 1 = 2, and the week starts two days earlier, on 2024-05-13. Subtracting
  // on sys_days carries correctly over month and year ends.
  const unsigned index = date::weekday{sysDay}.iso_encoding() - 1;
  const date::year_month_day monday{sysDay - date::days{index}};
  const std::string weekStart = fmt::format("{:04}-{:02}-{:02}", static_cast<int>(monday.year()),
                                            static_cast<unsigned>(monday.month()), static_cast<unsigned>(monday.day()));

  // Stored minutes replace these zeros only when the stored week_start is the Monday of p_day. A
  // day from another week therefore starts a fresh week that overwrites the stored one, and so
  // does a null or unparsable value.
  std::vector<std::int64_t> week(7, 0);
  if (const auto* stored = std::get_if<std::string>(&rows.front()[1])) {
    const auto current = nlohmann::json::parse(*stored, nullptr, false);
    // Only the first ten characters are compared, so a stored 2024-05-13T00:00:00 still matches
    // 2024-05-13.
    if (current.is_object() && current.value("week_start", "").substr(0, 10) == weekStart &&
        current.contains("minutes") && current["minutes"].is_array()) {
      // A shorter stored array leaves the remaining days at zero, and entries past the seventh are
      // ignored. Fractions are cut, so 12.7 counts as 12.
      for (std::size_t i = 0; i < 7 && i < current["minutes"].size(); ++i) {
        if (current["minutes"][i].is_number()) week[i] = static_cast<std::int64_t>(current["minutes"][i].get<double>());
      }
    }
  }
  week[index] += *minutes;
  OrderedJson result;
  result["week_start"] = weekStart;
  result["minutes"] = week;
  if (auto ok = context.store.update(profiles, std::get<std::int64_t>(rows.front()[0]),
                                     {{profiles.column("time_spent_by_day"), SqlValue{result.dump()}}});
      !ok) {
    return tl::unexpected(ok.error());
  }
  return result;
}

tl::expected<OrderedJson, ApiError> packsWithSubjects(BackendContext& context, const nlohmann::json& args) {
  // A missing or non-string argument becomes empty text, which matches just the packs that have no
  // value in that column.
  const auto argument = [&](const char* key) {
    return args.contains(key) && args[key].is_string() ? args[key].get<std::string>() : std::string{};
  };
  const TableDef& packs = *context.store.schema().table("review_sheet_packs");
  const TableDef& subjects = *context.store.schema().table("review_sheet_pack_subjects");
  // A pack without a school value suits every profile; one with a value suits that value.
  const auto rows = context.store.db().query(
      fmt::format("SELECT {} FROM \"review_sheet_packs\" WHERE \"is_active\" = 1 "
                  "AND (\"school_class\" IS NULL OR \"school_class\" = '' OR \"school_class\" = ?) "
                  "AND (\"school_cursus\" IS NULL OR \"school_cursus\" = '' OR \"school_cursus\" = ?) "
                  "AND (\"school_study_level\" IS NULL OR \"school_study_level\" = '' OR \"school_study_level\" = ?) "
                  "ORDER BY \"id\"",
                  TableStore::selectList(packs)),
      {SqlValue{argument("class")}, SqlValue{argument("cursus")}, SqlValue{argument("study_level")}});
  OrderedJson result = OrderedJson::array();
  for (const auto& row : rows) {
    auto pack = TableStore::rowToJson(packs, row);
    OrderedJson list = OrderedJson::array();
    // The subject query runs once per pack with the same SQL text, so after the first pack the
    // connection's statement cache supplies it already compiled.
    for (const auto& subjectRow : context.store.db().query(
             fmt::format("SELECT {} FROM \"review_sheet_pack_subjects\" WHERE \"pack_id\" = ? ORDER BY \"id\"",
                         TableStore::selectList(subjects)),
             {SqlValue{pack["id"].get<std::int64_t>()}})) {
      auto subject = TableStore::rowToJson(subjects, subjectRow);
      // Inside its pack, a subject's pack_id would only repeat the enclosing id.
      subject.erase("pack_id");
      subject.erase("created_at");
      list.push_back(std::move(subject));
    }
    // The pack is rebuilt key by key because ordered_json keeps insertion order: these columns,
    // then subjects, then import_sections. A column added to the table stays out of the answer
    // until it is listed here.
    OrderedJson shaped;
    for (const char* key : {"btn_text", "id", "created_at", "description", "is_active", "name", "school_study_level",
                            "school_class", "school_cursus", "title"}) {
      shaped[key] = pack[key];
    }
    shaped["subjects"] = std::move(list);
    shaped["import_sections"] = pack["import_sections"];
    result.push_back(std::move(shaped));
  }
  return result;
}

tl::expected<OrderedJson, ApiError> deleteFolder(BackendContext& context, const nlohmann::json& args,
                                                 const AuthContext& auth) {
  const auto folderId = integerArgument(args["p_folder_id"]);
  if (!folderId) return tl::unexpected(ApiError::invalidValue("bigint", args["p_folder_id"].dump()));
  auto& db = context.store.db();
  // Ownership is part of the query, so another user's folder and an already deleted one give the
  // same 404 as an unknown id.
  const auto folders = db.query(
      "SELECT rowid FROM \"review_sheet_folders\" WHERE \"id\" = ? AND \"created_by\" = ? AND \"deleted_at\" IS NULL",
      {SqlValue{*folderId}, SqlValue{auth.userId}});
  if (folders.empty()) {
    return tl::unexpected(ApiError{404, "P0002", "folder not found", std::nullopt, std::nullopt});
  }
  const TableDef& folderTable = *context.store.schema().table("review_sheet_folders");
  const TableDef& sheetTable = *context.store.schema().table("review_sheets");
  // One timestamp serves the whole call, so the folder and the sheets deleted with it carry the
  // same deleted_at.
  const std::string now = context.store.now();
  // The folder's sheets go with it, soft-deleted like the folder.
  for (const auto& sheet : db.query(
           "SELECT rowid FROM \"review_sheets\" WHERE \"folder_id\" = ? AND \"created_by\" = ? AND \"deleted_at\" IS NULL",
           {SqlValue{*folderId}, SqlValue{auth.userId}})) {
    // The first failure ends the call before the folder is marked. Sheets deleted earlier were not
    // selected, so they keep their own deleted_at.
    if (auto ok = context.store.update(sheetTable, std::get<std::int64_t>(sheet[0]),
                                       {{sheetTable.column("deleted_at"), SqlValue{now}}});
        !ok) {
      return tl::unexpected(ok.error());
    }
  }
  if (auto ok = context.store.update(folderTable, std::get<std::int64_t>(folders.front()[0]),
                                     {{folderTable.column("deleted_at"), SqlValue{now}}});
      !ok) {
    return tl::unexpected(ok.error());
  }
  // A default-constructed value is JSON null, which is the success answer.
  return OrderedJson{};
}

}  // namespace

void registerDataLayerProcedures(RpcRegistry& registry, BackendContext& context) {
  registry.add("add_time_spent_minutes",
               {{"p_day", "p_minutes"}, {}, true, [&context](const nlohmann::json& args, const AuthContext& auth) {
                  return addTimeSpentMinutes(context, args, auth);
                }});

  // Answers reveal which addresses have accounts, so each caller gets few of them.
  auto limiter = std::make_shared<RateLimiter>(10, std::chrono::minutes{1});
  registry.add("check_if_user_exists_by_email",
               {{"p_email"}, {}, true,
                [&context, limiter](const nlohmann::json& args,
                                    const AuthContext& auth) -> tl::expected<OrderedJson, ApiError> {
                  // Tested before the limiter, so a call with the wrong type does not use up one
                  // of the caller's tries.
                  if (!args["p_email"].is_string()) {
                    return tl::unexpected(ApiError::invalidValue("text", args["p_email"].dump()));
                  }
                  // Counted per calling user, whatever address is asked about. The handler holds
                  // the limiter through a shared_ptr, so copies of the handler still count
                  // together.
                  if (!limiter->allow(auth.userId, context.clock.now())) {
                    return tl::unexpected(ApiError{429, "P0001", "rate limit exceeded, try again later",
                                                   std::nullopt, std::nullopt});
                  }
                  return OrderedJson(context.auth.emailExists(args["p_email"].get<std::string>()));
                }});

  // The three filters may be absent, since packsWithSubjects tests for each key before reading it.
  registry.add("get_packs_with_subjects",
               {{"class", "cursus", "study_level"},
                {"class", "cursus", "study_level"},
                false,
                [&context](const nlohmann::json& args, const AuthContext&) { return packsWithSubjects(context, args); }});

  registry.add("delete_folder", {{"p_folder_id"}, {}, true, [&context](const nlohmann::json& args, const AuthContext& auth) {
                                   return deleteFolder(context, args, auth);
                                 }});
}

}  // namespace devbackend
