/*
 * Reads and writes review sheets through three backend routes: table queries, one stored procedure
 * and edge functions, plus storage for voice recordings. Methods that need an owner look up the
 * signed-in user first and return early without one; the others go straight to the backend. Each
 * method holds its own copy of the client pointer, so the client stays alive across awaits.
 * Answers are decoded inside the try, so a decoding exception takes the same path through fail()
 * as a backend error.
 */
#include "app/lib/domains/shared/network/repositories/courses/review_sheet_repository.hpp"

#include <exception>
#include <stdexcept>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/network/api_storage.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

using platform::supabase::FunctionInvokeOptions;

FunctionInvokeOptions jsonBody(nlohmann::json body) {
  FunctionInvokeOptions options;
  options.body = std::move(body);
  return options;
}

// Prints the exception text after the given prefix. Analytics gets only the report name, not the
// exception text, and only when a name is passed; with the default empty report the failure stays
// on the console.
void fail(std::string_view line, const std::exception& e, std::string_view report = {}) {
  tk::Log::console("{}{}", line, e.what());
  if (!report.empty()) AnalyticsManager::instance().logError(report);
}

}  // namespace

tk::Future<std::optional<std::vector<ReviewSheet>>> ReviewSheetRepository::getUserReviewSheets() const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return std::vector<ReviewSheet>{};
  try {
    auto response =
        co_await client->from("review_sheets").select().eq("created_by", *userId).isNull("deleted_at").execute();
    // One unreadable row is left out rather than failing the whole list.
    co_return Caster::castList<ReviewSheet>(fromWire(response.data),
                                            [](const Json& row) { return ReviewSheet::fromJson(row); });
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository[getUserReviewSheets] -> exception: ", e);
    co_return std::nullopt;
  }
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetRepository::getReviewSheetById(std::int64_t id) const {
  auto client = _client;
  try {
    auto response = co_await client->from("review_sheets").select().eq("id", id).single().execute();
    co_return ReviewSheet::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    fail("((ReviewSheetRepository[getReviewSheetById] -> exception: ", e, "sheet_get_by_id_error");
    co_return std::nullopt;
  }
}

tk::Future<std::vector<ReviewSheetPack>> ReviewSheetRepository::getReviewSheetPacks(const UserProfile& profile) const {
  auto client = _client;
  // The profile is a reference, so it is read here, before the await, and not after it. Absent
  // school fields are sent as empty strings, so the procedure receives all three parameters each
  // time.
  nlohmann::json params{{"class", profile.schoolClass().value_or("")},
                        {"cursus", profile.schoolCursus().value_or("")},
                        {"study_level", profile.schoolStudyLevel().value_or("")}};
  try {
    auto response = co_await client->rpc("get_packs_with_subjects", params).select().execute();
    std::vector<ReviewSheetPack> packs;
    for (const auto& row : response.data) packs.push_back(ReviewSheetPack::fromJson(fromWire(row)));
    co_return packs;
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository[getReviewSheetPacks] -> exception: ", e);
    // A failure gives the same empty list as a profile without packs; only the console line tells
    // them apart.
    co_return std::vector<ReviewSheetPack>{};
  }
}

// Builds the row without touching the client or the session, so its content can be checked on its
// own. Optional keys are left out rather than set to null, which leaves those columns to the
// database's defaults on insert.
Json ReviewSheetRepository::newSheetRow(const NewSheet& sheet, const std::string& userId) {
  // Source paths pass through withoutFirst before being stored, so the columns hold its results
  // and not the caller's raw paths.
  auto relative = [](const std::vector<std::string>& paths) {
    Json list = Json::array();
    for (const auto& path : paths) list.push_back(withoutFirst(path, "review-sheets/"));
    return list;
  };
  Json row = Json::object();
  row["folder_id"] = sheet.folderId;
  row["name"] = sheet.name;
  row["created_by"] = userId;
  row["source"] = code(sheet.source);
  row["creation_config"] = sheet.creationConfig.toJson();
  // An empty list adds no key at all: a sheet made from two files and no images has a two-element
  // file_source_path and no img_source_path.
  if (!sheet.imgSourcePaths.empty()) row["img_source_path"] = relative(sheet.imgSourcePaths);
  if (!sheet.fileSourcePaths.empty()) row["file_source_path"] = relative(sheet.fileSourcePaths);
  row["target_lang"] = sheet.targetLang;
  if (sheet.chapterIaSource) row["chapter_ia_source"] = *sheet.chapterIaSource;
  if (sheet.schoolStudyLevel) row["school_study_level"] = *sheet.schoolStudyLevel;
  if (sheet.schoolClass) row["school_class"] = *sheet.schoolClass;
  if (sheet.coachConversationId) row["coach_conversation_id"] = *sheet.coachConversationId;
  return row;
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetRepository::createReviewSheet(NewSheet sheet) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return std::nullopt;
  try {
    // The row is built as Json, while the client's insert takes the wire form, hence toWire here
    // and fromWire on the way back.
    auto row = toWire(newSheetRow(sheet, *userId));
    auto response = co_await client->from("review_sheets").insert(row).select().single().execute();
    co_return ReviewSheet::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository->createReviewSheet : ", e, "sheet_created_error");
    co_return std::nullopt;
  }
}

tk::Future<bool> ReviewSheetRepository::deleteReviewSheet(std::int64_t id) const {
  auto client = _client;
  try {
    // In UTC with its zone, so the instant does not depend on the device's zone.
    auto now = tk::EventLoop::current().clock().nowUtc().toIso8601String();
    // No row is asked back, so true means the update did not throw, not that a sheet had this id.
    // The row stays in the table, and getUserReviewSheets leaves it out through its deleted_at
    // filter.
    co_await client->from("review_sheets").update({{"deleted_at", now}}).eq("id", id).execute();
    co_return true;
  } catch (const std::exception& e) {
    fail("((ReviewSheetBloc[deleteReviewSheet] -> exception: ", e);
    co_return false;
  }
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetRepository::createReviewSheetFromOther(std::int64_t folderId,
                                                                                       std::int64_t sheetId) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return std::nullopt;
  try {
    auto response = co_await client->functions().invoke(
        "create-sheet-from-other", jsonBody({{"sheet_id", sheetId}, {"folder_id", folderId}, {"user_id", *userId}}));
    const auto* data = response.json();
    // No JSON body, or a JSON null, counts as "no sheet was made" and returns nothing without
    // logging or reporting an error.
    if (data == nullptr || data->is_null()) co_return std::nullopt;
    co_return ReviewSheet::fromJson(fromWire(*data));
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository[createReviewSheetFromOther] -> exception: ", e,
         "sheet_created_from_other_error");
    co_return std::nullopt;
  }
}

tk::Future<std::optional<ReviewSheetShareInfos>> ReviewSheetRepository::getSheetShareInfos(std::int64_t sheetId) const {
  auto client = _client;
  try {
    auto response = co_await client->functions().invoke("get-sheet-share-infos", jsonBody({{"sheet_id", sheetId}}));
    const auto* data = response.json();
    // Here a missing JSON body is an error: throwing sends it to the catch below, so it is logged
    // and reported like a failed call. createReviewSheetFromOther treats the same case as a quiet
    // nullopt.
    if (data == nullptr) throw std::runtime_error("unexpected answer of get-sheet-share-infos");
    co_return ReviewSheetShareInfos::fromJson(fromWire(*data));
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository[getSheetShareInfos] -> exception: ", e, "sheet_share_infos_fetched_error");
    co_return std::nullopt;
  }
}

tk::Future<bool> ReviewSheetRepository::generateMemoCards(std::int64_t sheetId) const {
  auto client = _client;
  try {
    auto response = co_await client->functions().invoke("create-memo-cards", jsonBody({{"sheet_id", sheetId}}));
    const auto* data = response.json();
    // Two forms of "nothing" must be told apart from a real answer: no body at all (monostate) and
    // a body holding JSON null. Both give false. Anything else gives true, even an empty JSON
    // array, since the content is not examined.
    const bool isNull = std::holds_alternative<std::monostate>(response.data) || (data != nullptr && data->is_null());
    co_return !isNull;
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository[getMemoCardGroups] -> exception: ", e);
    co_return false;
  }
}

tk::Future<bool> ReviewSheetRepository::importPredefinedSheets(std::vector<std::int64_t> subjectIds) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return false;
  try {
    co_await client->functions().invoke("import-predefined-sheets",
                                        jsonBody({{"user_id", *userId}, {"subject_ids", subjectIds}}));
    // The function's answer is not looked at; reaching this line without an exception is the
    // success signal.
    co_return true;
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository[importPredefinedSheets] -> exception: ", e);
    co_return false;
  }
}

tk::Future<std::optional<ReviewSheet>> ReviewSheetRepository::deleteVoiceRecording(std::string path,
                                                                                 std::int64_t sheetId) const {
  auto client = _client;
  // Kept outside both try blocks so that the updated sheet can still be returned when the storage
  // step fails.
  std::optional<ReviewSheet> sheet;
  try {
    // The row first: a row that names a removed object would be worse than
    // an object no row names.
    auto response = co_await client->from("review_sheets")
                        .update({{"voice_recorder_path", nullptr}})
                        .eq("id", sheetId)
                        .select()
                        .single()
                        .execute();
    sheet = ReviewSheet::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    fail("(([ERROR] ReviewSheetRepository->deleteVoiceRecording : ", e);
    co_return std::nullopt;
  }
  // Without a path there is no object to remove, but the column has already been cleared, so the
  // updated sheet is returned.
  if (path.empty()) co_return sheet;
  try {
    auto removed = co_await client->storage().from(std::string(bucketName(ApiStorageBucket::sheetPodcasts))).remove({path});
    // Storage can answer without an error and still have removed nothing; the empty list is the
    // only sign of it.
    if (removed.empty()) tk::Log::debug("[ReviewSheetRepository] no voice recording at {}", path);
  } catch (const std::exception& e) {
    tk::Log::console("(([ERROR] ReviewSheetRepository->deleteVoiceRecording : {}", e.what());
  }
  co_return sheet;
}

}  // namespace quorvel
