/*
 * Reads, creates and changes the signed-in user's profile row, and calls two backend procedures.
 * Most profile operations take the user id from the current session, while relinking finds its row
 * by profile id. Rows pass through `toWire` on the way out and `fromWire` on the way back, then
 * are decoded into models. `readCurrentUserProfile` and `relinkUserProfileUuid` keep a failure
 * apart from a missing row; their simpler counterparts merge the two.
 */
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"

#include <exception>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/network/failures/server_failure.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "platform/supabase/postgrest_exception.hpp"
#include "toolkit/base/calendar_day.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

// Optional values that are absent leave their key out of the row, which lets the database apply
// the column's default. `school_study_level` is the exception: its key is written in either case.
// The uuid is a separate argument because `NewProfile` doesn't carry one.
Json UserRepository::newProfileRow(const NewProfile& p, const std::string& uuid) {
  Json row = Json::object();
  row["uuid"] = uuid;
  row["first_name"] = p.firstName;
  row["lang"] = p.lang;
  row["gender"] = p.gender;
  row["coach_ref"] = p.coachRef;
  if (p.country) row["country"] = *p.country;
  if (p.schoolRegion) row["school_region"] = *p.schoolRegion;
  // Absence is sent as an explicit null here, which an insert treats differently from a missing
  // key: a column default isn't applied.
  row["school_study_level"] = p.schoolStudyLevel ? Json(*p.schoolStudyLevel) : Json(nullptr);
  if (p.schoolCursus) row["school_cursus"] = *p.schoolCursus;
  if (p.schoolClass) row["school_class"] = *p.schoolClass;
  if (p.studyFieldTopicId) row["study_field_topic_id"] = *p.studyFieldTopicId;
  row["advices"] = p.advices;
  row["learning_time_goal"] = p.learningTimeGoal;
  if (p.fcmToken) row["fcm_token"] = *p.fcmToken;
  if (p.accountRole) row["account_role"] = std::string(enumName(*p.accountRole));
  return row;
}

// Builds a partial row, so columns whose fields are absent keep their stored values. With only
// `lang` set to "fr", the result is {"lang": "fr"}.
Json UserRepository::updateRow(const ProfileUpdate& u) {
  Json row = Json::object();
  // Tests whether the optional holds a value, not the value itself, so false, 0 and "" are
  // written. A test of the value would make it impossible to switch `shareSheetsWithCommunity`
  // off.
  auto put = [&row](const char* key, const auto& value) {
    if (value) row[key] = *value;
  };
  put("email", u.email);
  put("lang", u.lang);
  put("first_name", u.firstName);
  put("coach_ref", u.coachRef);
  put("country", u.country);
  put("school_region", u.schoolRegion);
  put("school_study_level", u.schoolStudyLevel);
  put("school_cursus", u.schoolCursus);
  put("school_class", u.schoolClass);
  put("study_field_topic_id", u.studyFieldTopicId);
  put("following_learning_days", u.followingLearningDays);
  put("learning_time_goal", u.learningTimeGoal);
  put("last_opened_at", u.lastOpenedAt);
  // The nested models are converted with their own `toJson`, so they don't go through `put`, which
  // assigns the value directly.
  if (u.notifsConfig) row["notifs_config"] = u.notifsConfig->toJson();
  put("fcm_token", u.fcmToken);
  if (u.advertisingIds) row["advertising_ids"] = u.advertisingIds->toJson();
  if (u.learningDays) row["learning_days"] = u.learningDays->toJson();
  put("share_sheets_with_community", u.shareSheetsWithCommunity);
  put("sheets_demo_completed", u.sheetsDemoCompleted);
  return row;
}

std::string UserRepository::localDayText(const tk::DateTime& day) { return tk::CalendarDay::ofLocal(day).toIsoString(); }

tk::Future<UserRepository::ProfileRead> UserRepository::readCurrentUserProfile() const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  // Nobody being signed in is logged and answered as "no profile", not as a failure, and no
  // request is made.
  if (!userId) {
    AnalyticsManager::instance().logError("get_current_user_profile_no_user_id_error");
    co_return std::optional<UserProfile>();
  }
  try {
    auto response = co_await client->from("user_profiles").select().eq("uuid", *userId).maybeSingle().execute();
    // `maybeSingle` allows for no match, so a null answer means the backend was reached and has no
    // row. That is a successful result holding an empty optional, unlike the failure returned
    // below.
    if (response.data.is_null()) co_return std::optional<UserProfile>();
    // Decoding stays inside the `try`, so a row that can't be read is reported as a failure and
    // not mistaken for a missing profile.
    co_return std::optional(UserProfile::fromJson(fromWire(response.data)));
  } catch (const std::exception& e) {
    AnalyticsManager::instance().logError("get_current_user_profile_error");
    tk::Log::debug("getCurrentUserProfile failed: {}", e.what());
    co_return tl::unexpected<Failure>(ServerFailure(e.what()));
  }
}

tk::Future<std::optional<UserProfile>> UserRepository::getCurrentUserProfile() const {
  auto read = co_await readCurrentUserProfile();
  // Two layers are unwrapped: `read` is false for a failure, and `*read` is itself an optional
  // that may be empty. Callers who must tell these apart need `readCurrentUserProfile`.
  co_return read ? *read : std::nullopt;
}

tk::Future<std::optional<UserProfile>> UserRepository::createUserProfile(NewProfile profile) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) {
    AnalyticsManager::instance().logError("create_user_profile_no_user_id_error");
    co_return std::nullopt;
  }
  try {
    // The owner's uuid comes from the session, so the caller can't choose which user the new row
    // belongs to.
    auto row = toWire(newProfileRow(profile, *userId));
    auto response = co_await client->from("user_profiles").insert(row).select().single().execute();
    co_return UserProfile::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    AnalyticsManager::instance().logError("create_user_profile_error");
    tk::Log::console("Exception: {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<std::optional<UserProfile>> UserRepository::updateUser(ProfileUpdate update) const {
  auto client = _client;
  auto userId = currentAuthUserId(*client);
  if (!userId) co_return std::nullopt;
  try {
    auto row = toWire(updateRow(update));
    // The filter on the session's uuid limits the update to the user's own row. `single` expects
    // exactly one row back, so an update that matches nothing takes the error path and returns
    // none.
    auto response =
        co_await client->from("user_profiles").update(row).eq("uuid", *userId).select().single().execute();
    co_return UserProfile::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    tk::Log::console("Exception: {}", e.what());
    co_return std::nullopt;
  }
}

tk::Future<UserRepository::ProfileRead> UserRepository::relinkUserProfileUuid(std::int64_t profileId,
                                                                            std::string uuid) const {
  auto client = _client;
  // The backend's own exception has a handler ahead of the general one because its code is needed
  // to tell "no such row" from other errors. The first is an empty success, the others are
  // failures.
  try {
    // The row is found by its `id` because `uuid` is the column being replaced.
    auto response = co_await client->from("user_profiles")
                        .update({{"uuid", uuid}})
                        .eq("id", profileId)
                        .select()
                        .single()
                        .execute();
    co_return std::optional(UserProfile::fromJson(fromWire(response.data)));
  } catch (const platform::supabase::PostgrestException& e) {
    tk::Log::debug("updateUserProfileUuid failed: {}", e.what());
    // The backend's "no row" for a single row: nothing of the caller's has that id.
    if (e.code() == "PGRST116") co_return std::optional<UserProfile>();
    co_return tl::unexpected<Failure>(ServerFailure(e.what()));
  } catch (const std::exception& e) {
    tk::Log::debug("updateUserProfileUuid failed: {}", e.what());
    co_return tl::unexpected<Failure>(ServerFailure(e.what()));
  }
}

tk::Future<std::optional<UserProfile>> UserRepository::updateUserProfileUuid(std::int64_t profileId,
                                                                           std::string uuid) const {
  auto relinked = co_await relinkUserProfileUuid(profileId, std::move(uuid));
  co_return relinked ? *relinked : std::nullopt;
}

tk::Future<bool> UserRepository::existByEmail(std::string email) const {
  auto client = _client;
  auto response = co_await client->rpc("check_if_user_exists_by_email", {{"p_email", email}}).execute();
  // Only a JSON `true` counts as existing. The type test comes first because `get<bool>` throws on
  // a null or another type.
  co_return response.data.is_boolean() && response.data.get<bool>();
}

tk::Future<std::optional<TimeSpentWeek>> UserRepository::addTimeSpentMinutes(tk::DateTime day,
                                                                           std::int64_t minutes) const {
  auto client = _client;
  // The call stands outside the `try`, which covers decoding alone. Errors of the call therefore
  // pass to the caller, while a malformed week is logged and dropped.
  auto response =
      co_await client->rpc("add_time_spent_minutes", {{"p_day", localDayText(day)}, {"p_minutes", minutes}}).execute();
  // An answer such as null holds no week to decode, so it gives nothing without a log line.
  if (!response.data.is_object()) co_return std::nullopt;
  try {
    co_return TimeSpentWeek::fromJson(fromWire(response.data));
  } catch (const std::exception& e) {
    tk::Log::debug("addTimeSpentMinutes: unreadable week {} ({})", response.data.dump(), e.what());
    co_return std::nullopt;
  }
}

}  // namespace quorvel
