/*
 * Answers requests to generate, copy, share and delete sheet content. No content is generated
 * here: a request is stored as a row in generation_requests, and the sheet's JSON columns or a
 * podcasts row show the part in progress, with a time after which it may be started again.
 * Handlers that work on a sheet fetch it with findSheet, which settles ownership or leaves the
 * public check to them, and then write through the store. Registration also installs triggers that
 * tie sheet visibility to the owner's consent, so the tables must exist by then.
 */
#include "devbackend/generation_handlers.hpp"

#include <fmt/format.h>

#include "devbackend/value_codec.hpp"
#include "toolkit/base/date_time.hpp"

namespace devbackend {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// How long a generation may run before the app may relaunch it.
constexpr std::chrono::minutes kSuspectAfter{10};
// The same value marks a part in the sheet's status, a quiz's creation_status and a podcast's
// creation_status. It is 64-bit so that SqlValue{kInProgress} can equal an integer column read
// back.
constexpr std::int64_t kInProgress = 2;

// When the call came through FunctionRegistry::invoke, a status of 400 or more also rolls back
// what the handler wrote before refusing.
FunctionAnswer refusal(int status, std::string error) {
  return FunctionAnswer{status, OrderedJson{{"error", std::move(error)}}};
}

// Takes ids as numbers or as text, since path parameters arrive as strings. "17" gives 17, while
// "17a" or text beyond the 64-bit range gives nullopt.
std::optional<std::int64_t> idOf(const Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    try {
      std::size_t used = 0;
      const auto id = std::stoll(value.get<std::string>(), &used);
      if (used == value.get<std::string>().size()) return id;
    } catch (...) {
    }
  }
  return std::nullopt;
}

// The rowid is kept beside the JSON because the store's update needs it to address the row.
struct SheetRow {
  std::int64_t rowid = 0;
  OrderedJson row;
};

// With a null owner any user's sheet is returned, and the caller must then test created_by or
// is_public itself. With an owner, somebody else's sheet looks the same as a missing one.
// Soft-deleted sheets are not found in either case.
std::optional<SheetRow> findSheet(BackendContext& context, std::int64_t id, const std::string* owner) {
  const TableDef& table = *context.store.schema().table("review_sheets");
  std::string sql = fmt::format("SELECT {} FROM \"review_sheets\" WHERE \"id\" = ? AND \"deleted_at\" IS NULL",
                                TableStore::selectList(table));
  std::vector<SqlValue> params{SqlValue{id}};
  if (owner != nullptr) {
    sql += " AND \"created_by\" = ?";
    params.emplace_back(*owner);
  }
  const auto rows = context.store.db().query(sql, params);
  if (rows.empty()) return std::nullopt;
  // Element 0 is read as the rowid, so this depends on selectList naming the rowid first.
  return SheetRow{std::get<std::int64_t>(rows.front()[0]), TableStore::rowToJson(table, rows.front())};
}

// An entry without a readable suspect_at counts as not running, so a part marked in progress
// without a time can be started again instead of staying blocked.
bool stillRunning(const OrderedJson& entry, const tk::Clock& clock) {
  if (!entry.is_object() || !entry.contains("suspect_at") || !entry["suspect_at"].is_string()) return false;
  const auto suspect = tk::DateTime::parse(entry["suspect_at"].get<std::string>());
  // The comparison is strict: at the suspect instant itself the part is already free.
  return suspect && suspect->instant() > date::floor<std::chrono::microseconds>(clock.now());
}

std::int64_t recordRequest(BackendContext& context, const AuthContext& auth, const std::string& kind,
                           std::optional<std::int64_t> sheetId, const std::string& quizId, const Json& payload) {
  const TableDef& table = *context.store.schema().table("generation_requests");
  ColumnValues values{{table.column("created_by"), SqlValue{auth.userId}},
                      {table.column("kind"), SqlValue{kind}},
                      {table.column("payload"), SqlValue{payload.dump()}}};
  // The sheet and quiz columns are named in the insert only when the request concerns one; the
  // payload above holds the request body in full.
  if (sheetId) values.emplace_back(table.column("sheet_id"), SqlValue{*sheetId});
  if (!quizId.empty()) values.emplace_back(table.column("quiz_id"), SqlValue{quizId});
  auto rowid = context.store.insert(table, std::move(values));
  return rowid ? *rowid : 0;
}

// Records a generation request for one part of an owned sheet and shows that part in progress.
// A part still running before its suspect time is refused with 409, as the hosted API does.
FunctionAnswer startGeneration(BackendContext& context, const AuthContext& auth, const std::string& kind,
                               std::optional<std::int64_t> sheetId, const std::string& part, const std::string& quizId,
                               const Json& payload) {
  if (!sheetId) return refusal(400, "sheet_id is required");
  // Passing the owner means that only the sheet's creator can start a generation; a public sheet
  // of another user gives 404 here.
  auto sheet = findSheet(context, *sheetId, &auth.userId);
  if (!sheet) return refusal(404, "sheet not found");
  const TableDef& sheets = *context.store.schema().table("review_sheets");
  const TableDef& podcasts = *context.store.schema().table("podcasts");
  // The JSON columns are edited as local copies and written back at the end. A value of the wrong
  // type is replaced by an empty object or array, so the code below can index it.
  OrderedJson times = sheet->row["status_generation_times"].is_object() ? sheet->row["status_generation_times"]
                                                                        : OrderedJson::object();
  OrderedJson status = sheet->row["status"].is_object() ? sheet->row["status"] : OrderedJson::object();
  OrderedJson quizzes = sheet->row["quizzes"].is_array() ? sheet->row["quizzes"] : OrderedJson::array();

  bool running = false;
  OrderedJson* quiz = nullptr;
  std::optional<std::int64_t> podcastRow;
  // The in-progress mark has three homes: a quiz keeps it in its own element of the quizzes array,
  // a podcast in its table row, and the other parts under their name in status.
  if (part == "quiz") {
    for (auto& candidate : quizzes) {
      // The pointer leads into the local quizzes array and is written through further down, so no
      // element may be added or removed in between.
      if (candidate.is_object() && candidate.contains("id") && candidate["id"] == quizId) quiz = &candidate;
    }
    if (quiz == nullptr) return refusal(404, "quiz not found");
    running = quiz->contains("creation_status") && (*quiz)["creation_status"] == kInProgress;
  } else if (part == "podcast") {
    // The row with the highest rowid stands for the sheet's current podcast if there are several.
    const auto rows = context.store.db().query(
        "SELECT rowid, \"creation_status\" FROM \"podcasts\" WHERE \"sheet_id\" = ? ORDER BY rowid DESC LIMIT 1",
        {SqlValue{*sheetId}});
    if (!rows.empty()) {
      podcastRow = std::get<std::int64_t>(rows.front()[0]);
      running = rows.front()[1] == SqlValue{kInProgress};
    }
  } else {
    running = status.contains(part) && status[part] == kInProgress;
  }
  // Quiz times sit one level deeper, under "quizzes" and then the quiz id. The conditional yields
  // a copy, so later changes to times do not alter entry.
  const OrderedJson& entry = part == "quiz" ? (times.contains("quizzes") && times["quizzes"].contains(quizId)
                                                   ? times["quizzes"][quizId]
                                                   : OrderedJson{})
                                            : (times.contains(part) ? times[part] : OrderedJson{});
  // Both the mark and the time must agree. A part started at 10:00 has suspect_at 10:10: a second
  // request at 10:05 gets 409 with that time, while one at 10:10 or later is recorded and starts a
  // new ten minutes.
  if (running && stillRunning(entry, context.clock)) {
    return FunctionAnswer{409, OrderedJson{{"error", "generation_in_progress"}, {"suspect_at", entry["suspect_at"]}}};
  }

  // Recorded after the 409 check, so a refused repeat leaves no request row.
  const auto requestId = recordRequest(context, auth, kind, sheetId, quizId, payload);
  const OrderedJson newEntry{{"started_at", context.store.now()},
                             {"suspect_at", ValueCodec::formatTimestamp(context.clock.now() + kSuspectAfter)}};
  if (part == "quiz") {
    (*quiz)["creation_status"] = kInProgress;
    // Indexing by quiz id needs an object here, and a sheet may not have one before its first
    // timed quiz.
    if (!times.contains("quizzes") || !times["quizzes"].is_object()) times["quizzes"] = OrderedJson::object();
    times["quizzes"][quizId] = newEntry;
  } else {
    times[part] = newEntry;
    // A podcast's mark goes into its own row below, so status is left as it was.
    if (part != "podcast") status[part] = kInProgress;
  }
  if (part == "podcast") {
    if (podcastRow) {
      // A relaunch reuses the latest row and sets fail_code back to null, so the failure of the
      // earlier try does not show beside the new in-progress mark.
      auto ok = context.store.update(podcasts, *podcastRow,
                                     {{podcasts.column("creation_status"), SqlValue{kInProgress}},
                                      {podcasts.column("fail_code"), SqlValue{}}});
      if (!ok) return refusal(500, "internal_error");
    } else if (!context.store.insert(podcasts, {{podcasts.column("sheet_id"), SqlValue{*sheetId}},
                                                {podcasts.column("creation_status"), SqlValue{kInProgress}}})) {
      return refusal(500, "internal_error");
    }
  }
  // One update carries all three columns, even though some of them are unchanged for a given part.
  auto ok = context.store.update(sheets, sheet->rowid,
                                 {{sheets.column("status"), SqlValue{status.dump()}},
                                  {sheets.column("status_generation_times"), SqlValue{times.dump()}},
                                  {sheets.column("quizzes"), SqlValue{quizzes.dump()}}});
  if (!ok) return FunctionAnswer{ok.error().status, ok.error().toJson()};
  return FunctionAnswer{200, OrderedJson{{"success", true}, {"request_id", requestId}}};
}

// An absent or null key claims nobody, so clients may leave it out. A value that is not a string
// is unequal to the user id and counts as a claim.
bool claimsAnotherUser(const Json& body, const char* key, const AuthContext& auth) {
  return body.contains(key) && !body[key].is_null() && body[key] != auth.userId;
}

FunctionAnswer copySheet(BackendContext& context, const Json& body, const AuthContext& auth) {
  if (claimsAnotherUser(body, "user_id", auth)) return refusal(403, "user_id does not match the signed-in user");
  const auto sheetId = idOf(body.value("sheet_id", Json{}));
  const auto folderId = idOf(body.value("folder_id", Json{}));
  if (!sheetId || !folderId) return refusal(400, "sheet_id and folder_id are required");
  // No owner is passed because public sheets of other users may be copied too. The check that
  // follows gives private ones the same 404 as an unknown id.
  auto source = findSheet(context, *sheetId, nullptr);
  const bool readable = source && (source->row["created_by"] == auth.userId || source->row["is_public"] == true);
  if (!readable) return refusal(404, "sheet not found");
  if (context.store.db()
          .query("SELECT 1 FROM \"review_sheet_folders\" WHERE \"id\" = ? AND \"created_by\" = ? AND \"deleted_at\" IS NULL",
                 {SqlValue{*folderId}, SqlValue{auth.userId}})
          .empty()) {
    return refusal(404, "folder not found");
  }
  const TableDef& sheets = *context.store.schema().table("review_sheets");
  Json copy = Json::object();
  for (const char* key : {"source", "name", "status", "status_generation_times", "metadata", "creation_config",
                          "memo_cards", "quizzes", "content", "school_study_level", "school_class", "img_source_path",
                          "file_source_path", "user_image_paths", "topic_id", "target_lang"}) {
    // Only the listed columns are taken over. is_public is not among them: the insert trigger sets
    // it on the new sheet when the copying user's own profile shares with the community.
    copy[key] = source->row[key];
  }
  // Both values come from this call and not from the source: the copy belongs to the caller and
  // lies in a folder just confirmed as theirs.
  copy["folder_id"] = *folderId;
  copy["created_by"] = auth.userId;
  auto values = context.store.convert(sheets, copy);
  if (!values) return FunctionAnswer{values.error().status, values.error().toJson()};
  auto rowid = context.store.insert(sheets, std::move(*values));
  if (!rowid) return FunctionAnswer{rowid.error().status, rowid.error().toJson()};
  // The row is read back after the insert, so the answer shows it as the database holds it,
  // including what the insert trigger changed.
  return FunctionAnswer{200, *context.store.findByRowid(sheets, *rowid)};
}

// Sheet ids are sequential: answering for any id would let a caller walk every
// user's sheet names, so private sheets of others look absent.
FunctionAnswer shareInfos(BackendContext& context, const Json& body, const AuthContext& auth) {
  const auto sheetId = idOf(body.value("sheet_id", Json{}));
  if (!sheetId) return refusal(400, "sheet_id is required");
  auto sheet = findSheet(context, *sheetId, nullptr);
  const bool readable =
      sheet && ((auth.isUser() && sheet->row["created_by"] == auth.userId) || sheet->row["is_public"] == true);
  if (!readable) return refusal(404, "sheet not found");
  // Stays empty when the owner has no profile row or no first name; the sheet name is answered all
  // the same.
  std::string author;
  const auto rows = context.store.db().query("SELECT \"first_name\" FROM \"user_profiles\" WHERE \"uuid\" = ?",
                                             {SqlValue{sheet->row["created_by"].get<std::string>()}});
  if (!rows.empty()) {
    if (const auto* name = std::get_if<std::string>(&rows.front()[0])) author = *name;
  }
  return FunctionAnswer{200, OrderedJson{{"sheet_name", sheet->row["name"]}, {"author_name", author}}};
}

// A user's sheets are public while their profile shares them with the community:
// accepting makes every sheet of the profile's owner public (and each one they
// create afterwards), withdrawing makes them private again. Triggers, so that
// every path that writes a profile (REST, procedures, relinks) keeps the rule;
// they only ever touch the sheets whose `created_by` is the profile's own `uuid`.
void keepSheetsFollowingShareConsent(Database& db) {
  // Each trigger is dropped and created again, so an edited definition replaces the one stored in
  // the database file. COALESCE makes a null consent count as 0: going from NULL to 0 does
  // nothing, while NULL to 1 publishes the sheets. IS NOT compares uuids even when one is null,
  // and a changed uuid applies the consent to the sheets of the new uuid.
  db.exec(R"sql(
DROP TRIGGER IF EXISTS "share_consent_on_profile_insert";
CREATE TRIGGER "share_consent_on_profile_insert" AFTER INSERT ON "user_profiles"
WHEN NEW."share_sheets_with_community" = 1
BEGIN
  UPDATE "review_sheets" SET "is_public" = 1 WHERE "created_by" = NEW."uuid";
END;
DROP TRIGGER IF EXISTS "share_consent_on_profile_update";
CREATE TRIGGER "share_consent_on_profile_update"
AFTER UPDATE OF "share_sheets_with_community", "uuid" ON "user_profiles"
WHEN COALESCE(NEW."share_sheets_with_community", 0) IS NOT COALESCE(OLD."share_sheets_with_community", 0)
  OR NEW."uuid" IS NOT OLD."uuid"
BEGIN
  UPDATE "review_sheets" SET "is_public" = COALESCE(NEW."share_sheets_with_community", 0)
  WHERE "created_by" = NEW."uuid";
END;
DROP TRIGGER IF EXISTS "share_consent_on_sheet_insert";
CREATE TRIGGER "share_consent_on_sheet_insert" AFTER INSERT ON "review_sheets"
WHEN EXISTS (SELECT 1 FROM "user_profiles" WHERE "uuid" = NEW."created_by" AND "share_sheets_with_community" = 1)
BEGIN
  UPDATE "review_sheets" SET "is_public" = 1 WHERE rowid = NEW.rowid;
END;
)sql");
}

FunctionAnswer createTraining(BackendContext& context, const Json& body, const AuthContext& auth) {
  const auto sheetId = idOf(body.value("sheet_id", Json{}));
  if (!sheetId) return refusal(400, "sheet_id is required");
  auto sheet = findSheet(context, *sheetId, &auth.userId);
  if (!sheet) return refusal(404, "sheet not found");
  // There is no 409 here, unlike in startGeneration: the quizzes already carry their in-progress
  // mark, and this handler adds the times that are missing.
  const auto requestId = recordRequest(context, auth, "create-training", sheetId, "", body);
  // Quizzes the app has just asked for get their generation times.
  OrderedJson times = sheet->row["status_generation_times"].is_object() ? sheet->row["status_generation_times"]
                                                                        : OrderedJson::object();
  if (!times.contains("quizzes") || !times["quizzes"].is_object()) times["quizzes"] = OrderedJson::object();
  // Iterating a JSON null visits nothing, so a sheet without quizzes passes straight through.
  for (const auto& quiz : sheet->row["quizzes"]) {
    if (!quiz.is_object() || !quiz.contains("id") || !quiz.contains("creation_status") ||
        quiz["creation_status"] != kInProgress) {
      continue;
    }
    // Object keys must be strings, so a numeric id such as 7 is filed under "7".
    const std::string id = quiz["id"].is_string() ? quiz["id"].get<std::string>() : quiz["id"].dump();
    // A quiz that already has an entry keeps its times, so repeating the call does not push
    // suspect_at further out.
    if (!times["quizzes"].contains(id)) {
      times["quizzes"][id] = OrderedJson{{"started_at", context.store.now()},
                                         {"suspect_at", ValueCodec::formatTimestamp(context.clock.now() + kSuspectAfter)}};
    }
  }
  const TableDef& sheets = *context.store.schema().table("review_sheets");
  if (auto ok = context.store.update(sheets, sheet->rowid, {{sheets.column("status_generation_times"), SqlValue{times.dump()}}});
      !ok) {
    return FunctionAnswer{ok.error().status, ok.error().toJson()};
  }
  return FunctionAnswer{200, OrderedJson{{"success", true}, {"request_id", requestId}}};
}

FunctionAnswer importPredefined(BackendContext& context, const Json& body, const AuthContext& auth) {
  if (claimsAnotherUser(body, "user_id", auth)) return refusal(403, "user_id does not match the signed-in user");
  if (!body.contains("subject_ids") || !body["subject_ids"].is_array()) return refusal(400, "subject_ids is required");
  // Every id is checked before the request is recorded. Numeric text is refused here, unlike in
  // idOf, and an empty array is accepted.
  for (const auto& id : body["subject_ids"]) {
    if (!id.is_number_integer()) return refusal(400, "subject_ids must be integers");
  }
  // The import itself is not done here, and since no single sheet is concerned, the sheet id is
  // left out.
  const auto requestId = recordRequest(context, auth, "import-predefined-sheets", std::nullopt, "", body);
  return FunctionAnswer{200, OrderedJson{{"success", true}, {"request_id", requestId}}};
}

FunctionAnswer deletePodcast(BackendContext& context, const ApiCall& call) {
  // The route's :id is text, so it is wrapped as a JSON string for idOf to parse.
  const auto sheetId = idOf(Json(call.params.at("id")));
  if (!sheetId) return refusal(400, "invalid sheet id");
  auto sheet = findSheet(context, *sheetId, &call.auth->userId);
  if (!sheet) return refusal(404, "sheet not found");
  const TableDef& podcasts = *context.store.schema().table("podcasts");
  // The rows go one at a time through the store, because its writes are what reach realtime
  // subscribers. query has read them all beforehand, so removing inside the loop does not disturb
  // it. A sheet with no podcast rows still ends in the success answer.
  for (const auto& row : context.store.db().query("SELECT rowid FROM \"podcasts\" WHERE \"sheet_id\" = ?", {SqlValue{*sheetId}})) {
    context.store.remove(podcasts, std::get<std::int64_t>(row[0]));
  }
  const TableDef& sheets = *context.store.schema().table("review_sheets");
  // The sheet is written only if it has a path to clear, which spares subscribers an update that
  // changes nothing.
  if (!sheet->row["podcast_path"].is_null()) {
    if (auto ok = context.store.update(sheets, sheet->rowid, {{sheets.column("podcast_path"), SqlValue{}}}); !ok) {
      return FunctionAnswer{ok.error().status, ok.error().toJson()};
    }
  }
  return FunctionAnswer{200, OrderedJson{{"success", true}}};
}

}  // namespace

void registerDataLayerFunctions(FunctionRegistry& functions, ApiRouter& api, BackendContext& context) {
  // Done before the handlers are added, so the consent rule is in the database by the time any of
  // them can insert a sheet.
  keepSheetsFollowingShareConsent(context.store.db());
  // The router is held by reference, so the handler also sees the routes added further down. It
  // must outlive the registry.
  functions.add("api-proxy", [&api](const Json& body, const AuthContext& auth) { return api.proxy(body, auth); });
  functions.add("create-sheet-from-other",
                [&context](const Json& body, const AuthContext& auth) { return copySheet(context, body, auth); });
  functions.add("get-sheet-share-infos",
                [&context](const Json& body, const AuthContext& auth) { return shareInfos(context, body, auth); });
  functions.add("create-memo-cards", [&context](const Json& body, const AuthContext& auth) {
    // Uses the same part name as the memo-cards-enquired event, so while one of the two is running
    // the other gets 409.
    return startGeneration(context, auth, "create-memo-cards", idOf(body.value("sheet_id", Json{})), "memo_cards", "",
                           body);
  });
  functions.add("create-training",
                [&context](const Json& body, const AuthContext& auth) { return createTraining(context, body, auth); });
  functions.add("import-predefined-sheets",
                [&context](const Json& body, const AuthContext& auth) { return importPredefined(context, body, auth); });

  // Makes a route handler for one kind and one part. The strings are moved into the returned
  // lambda because it outlives this call, while the context is held by reference and must outlive
  // the router.
  const auto event = [&context](std::string kind, std::string part) {
    return [&context, kind = std::move(kind), part = std::move(part)](const ApiCall& call) {
      std::optional<std::int64_t> sheetId = idOf(call.body.value("sheet_id", Json{}));
      // Some bodies carry the sheet's id as record.id. It is read only when sheet_id gives no
      // usable id; if neither does, startGeneration answers 400.
      if (!sheetId && call.body.contains("record") && call.body["record"].is_object()) {
        sheetId = idOf(call.body["record"].value("id", Json{}));
      }
      const std::string quizId = call.body.contains("quiz_id") && call.body["quiz_id"].is_string()
                                     ? call.body["quiz_id"].get<std::string>()
                                     : std::string{};
      // Tested here so that a missing quiz_id gives a clear 400 and not the "quiz not found" of
      // startGeneration's search.
      if (part == "quiz" && quizId.empty()) return refusal(400, "quiz_id is required");
      return startGeneration(context, *call.auth, kind, sheetId, part, quizId, call.body);
    };
  };
  // The first name is stored as the request's kind, the second is the part shown in progress: this
  // event records sheet-created and marks metadata.
  api.add("POST", "/v2/events/sheet-created", event("sheet-created", "metadata"));
  api.add("POST", "/v2/events/regenerate-content", event("regenerate-content", "content"));
  api.add("POST", "/v2/events/memo-cards-enquired", event("memo-cards-enquired", "memo_cards"));
  api.add("POST", "/v2/events/regenerate-quiz", event("regenerate-quiz", "quiz"));
  api.add("POST", "/v2/events/generate-podcast", event("generate-podcast", "podcast"));
  api.add("DELETE", "/v2/sheets/:id/podcast", [&context](const ApiCall& call) { return deletePodcast(context, call); });
  api.add("POST", "/v2/events/family-link-accepted", [&context](const ApiCall& call) {
    if (!call.body.contains("link_id")) return refusal(400, "link_id is required");
    // Recording the request is all that happens here; no sheet or quiz is concerned, so both are
    // left out.
    const auto requestId = recordRequest(context, *call.auth, "family-link-accepted", std::nullopt, "", call.body);
    return FunctionAnswer{200, OrderedJson{{"success", true}, {"request_id", requestId}}};
  });
}

}  // namespace devbackend
