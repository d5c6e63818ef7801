/*
 * Converts a profile between its JSON row and an immutable value, and derives school and goal
 * information from it. Changes go through copyWith, which builds a new profile and leaves the
 * current one as it was. The school methods turn stored text into typed values, then look these up
 * in the program chosen by country and region. Reading and writing are not mirror images: some
 * keys are left out on writing, and one flag is only read.
 */
#include "app/lib/domains/shared/models/user_profile.hpp"

#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"

namespace quorvel {

namespace {


// Overwrites the field only if a change is present. For a nullable field T is itself an optional,
// so a change holding an empty optional replaces the old value with null, while an absent change
// keeps it. The change is moved from, hence the non-const reference.
template <class T>
void apply(T& field, std::optional<T>& change) {
  if (change) field = std::move(*change);
}

}  // namespace

UserProfile UserProfile::fromJson(const Json& json) {
  Fields fields;
  fields.id = PlainJson::optionalInteger(json, "id");
  fields.createdAt = PlainJson::optionalDate(json, "created_at");
  fields.firstName = PlainJson::string(json, "first_name");
  fields.email = PlainJson::optionalString(json, "email");
  fields.lang = PlainJson::optionalString(json, "lang");
  fields.gender = PlainJson::integer(json, "gender");
  fields.country = PlainJson::optionalString(json, "country");
  fields.schoolRegion = PlainJson::optionalString(json, "school_region");
  fields.schoolStudyLevel = PlainJson::optionalString(json, "school_study_level");
  fields.schoolCursus = PlainJson::optionalString(json, "school_cursus");
  fields.schoolClass = PlainJson::optionalString(json, "school_class");
  fields.studyFieldTopicId = PlainJson::optionalInteger(json, "study_field_topic_id");
  fields.followingLearningDays = PlainJson::integer(json, "following_learning_days");
  fields.learningTimeGoal = PlainJson::integer(json, "learning_time_goal");
  for (const Json& advice : PlainJson::list(json, "advices")) {
    // One entry that is not a string fails the whole profile; entries are not skipped.
    if (!advice.is_string()) PlainJson::fail("advices", "String", advice);
    fields.advices.push_back(advice.get<std::string>());
  }
  fields.coachRef = PlainJson::integer(json, "coach_ref");
  fields.lastOpenedAt = PlainJson::optionalDate(json, "last_opened_at");
  if (const Json* notifs = PlainJson::optionalObject(json, "notifs_config")) {
    fields.notifsConfig = NotifsConfig::fromJson(*notifs);
  }
  fields.uuid = PlainJson::string(json, "uuid");
  fields.isAdmin = PlainJson::boolean(json, "is_admin");
  // Rows without an origin were created by the web app.
  const Json& origin = PlainJson::field(json, "creation_origin");
  // Null or the whole number 1 means the web app. Any other value, even one of another type,
  // counts as mobile instead of failing the read.
  fields.creationOrigin =
      origin.is_null() || (PlainJson::isWholeNumber(origin) && PlainJson::asWholeNumber(origin) == 1)
          ? CreationOrigin::web_app
          : CreationOrigin::mobile;
  if (const Json* days = PlainJson::optionalObject(json, "learning_days")) {
    fields.learningDays = LearningDays::fromJson(*days);
  }
  if (const Json* week = PlainJson::optionalObject(json, "time_spent_by_day")) {
    fields.timeSpentByDay = TimeSpentWeek::fromJson(*week);
  }
  // A missing flag counts as false, unlike is_admin above, which is a required read.
  fields.shareSheetsWithCommunity = PlainJson::optionalBoolean(json, "share_sheets_with_community").value_or(false);
  fields.sheetsDemoCompleted = PlainJson::optionalBoolean(json, "sheets_demo_completed").value_or(false);
  fields.accountRole = accountRoleFromJson(PlainJson::field(json, "account_role"));
  return UserProfile(std::move(fields));
}

Json UserProfile::toJson() const {
  Json json = Json::object();
  // An unset id or creation date leaves its key out, while the optional texts below are passed
  // through orNull and keep their key.
  if (_fields.id) json["id"] = *_fields.id;
  if (_fields.createdAt) json["created_at"] = _fields.createdAt->toUtc().toIso8601String();
  json["first_name"] = _fields.firstName;
  json["email"] = orNull(_fields.email);
  json["lang"] = orNull(_fields.lang);
  json["gender"] = _fields.gender;
  json["country"] = orNull(_fields.country);
  json["school_region"] = orNull(_fields.schoolRegion);
  json["school_study_level"] = orNull(_fields.schoolStudyLevel);
  json["school_cursus"] = orNull(_fields.schoolCursus);
  json["school_class"] = orNull(_fields.schoolClass);
  json["study_field_topic_id"] = orNull(_fields.studyFieldTopicId);
  json["following_learning_days"] = _fields.followingLearningDays;
  json["learning_time_goal"] = _fields.learningTimeGoal;
  json["advices"] = _fields.advices;
  json["coach_ref"] = _fields.coachRef;
  if (_fields.notifsConfig) json["notifs_config"] = _fields.notifsConfig->toJson();
  if (_fields.lastOpenedAt) json["last_opened_at"] = _fields.lastOpenedAt->toUtc().toIso8601String();
  json["uuid"] = _fields.uuid;
  json["creation_origin"] = code(_fields.creationOrigin);
  json["is_admin"] = _fields.isAdmin;
  if (_fields.learningDays) json["learning_days"] = _fields.learningDays->toJson();
  if (_fields.timeSpentByDay) json["time_spent_by_day"] = _fields.timeSpentByDay->toJson();
  json["sheets_demo_completed"] = _fields.sheetsDemoCompleted;
  json["account_role"] = enumName(_fields.accountRole);
  return json;
}

// `changes` is taken by value so that its texts and lists can be moved into the copied fields. A
// new field needs an entry in Changes and an apply line here, or copies will silently keep its old
// value.
UserProfile UserProfile::copyWith(Changes changes) const {
  Fields fields = _fields;
  apply(fields.id, changes.id);
  apply(fields.createdAt, changes.createdAt);
  apply(fields.firstName, changes.firstName);
  apply(fields.email, changes.email);
  apply(fields.lang, changes.lang);
  apply(fields.gender, changes.gender);
  apply(fields.country, changes.country);
  apply(fields.schoolRegion, changes.schoolRegion);
  apply(fields.schoolStudyLevel, changes.schoolStudyLevel);
  apply(fields.schoolCursus, changes.schoolCursus);
  apply(fields.schoolClass, changes.schoolClass);
  apply(fields.studyFieldTopicId, changes.studyFieldTopicId);
  apply(fields.followingLearningDays, changes.followingLearningDays);
  apply(fields.learningTimeGoal, changes.learningTimeGoal);
  apply(fields.advices, changes.advices);
  apply(fields.coachRef, changes.coachRef);
  apply(fields.lastOpenedAt, changes.lastOpenedAt);
  apply(fields.notifsConfig, changes.notifsConfig);
  apply(fields.uuid, changes.uuid);
  apply(fields.isAdmin, changes.isAdmin);
  apply(fields.creationOrigin, changes.creationOrigin);
  apply(fields.learningDays, changes.learningDays);
  apply(fields.timeSpentByDay, changes.timeSpentByDay);
  apply(fields.shareSheetsWithCommunity, changes.shareSheetsWithCommunity);
  apply(fields.sheetsDemoCompleted, changes.sheetsDemoCompleted);
  apply(fields.accountRole, changes.accountRole);
  return UserProfile(std::move(fields));
}

// Looked up on each call, so a copy with another country or region gets its own program without
// any cached state to refresh.
const SchoolProgram& UserProfile::schoolProgram() const {
  return SchoolProgram::resolve(_fields.country, _fields.schoolRegion);
}

std::optional<SchoolStudyLevel> UserProfile::schoolStudyLevelData() const {
  if (!_fields.schoolStudyLevel) return std::nullopt;
  return enumByName<SchoolStudyLevel>(*_fields.schoolStudyLevel);
}

std::optional<SchoolCursus> UserProfile::schoolCursusData() const {
  if (!_fields.schoolCursus) return std::nullopt;
  return enumByName<SchoolCursus>(*_fields.schoolCursus);
}

RevisionTimeStep UserProfile::learningTimeGoalData() const {
  return revisionTimeStepFromMinutes(_fields.learningTimeGoal).value_or(RevisionTimeStep::step1);
}

std::string UserProfile::learningTimeGoalLabel() const {
  // Zero is answered before the step lookup, because a goal that matches no step falls back to
  // step1 and would read "10min".
  if (_fields.learningTimeGoal == 0) return "0min";
  switch (learningTimeGoalData()) {
    case RevisionTimeStep::step1:
      return "10min";
    case RevisionTimeStep::step2:
      return "20min";
    case RevisionTimeStep::step3:
      return "30min";
    case RevisionTimeStep::step4:
      return "40min";
    case RevisionTimeStep::step5:
      return "1h";
    case RevisionTimeStep::step6:
      return "+2h";
  }
  // Reached only if the enum holds a value without a case above.
  return "10min";
}

// Collects whichever labels the program knows, then picks the most specific line they allow.
// Without a study level the answer is the unknown text, even if a cursus or class is stored.
std::string UserProfile::schoolString(std::string_view languageCode, const Translator& translate) const {
  const std::string unknown = translate("profile_settings_unknown");
  if (!_fields.schoolStudyLevel) return unknown;
  const SchoolProgram& program = schoolProgram();
  std::optional<std::string> level;
  // The level stays empty both when the stored name gives no enum value and when the program has
  // no option for it.
  if (auto data = schoolStudyLevelData()) {
    if (const auto* option = program.studyLevelOption(*data)) level = std::string(option->label.of(languageCode));
  }
  std::optional<std::string> cursus;
  if (const auto* option = program.cursusOption(schoolCursusData())) {
    cursus = std::string(option->label.of(languageCode));
  }
  std::optional<std::string> schoolClass;
  if (const auto* option = program.classOption(_fields.schoolClass)) {
    schoolClass = std::string(option->label.of(languageCode));
  }
  // Cursus and class together win. A class alone is paired with the level, or with the unknown
  // text if the level has no label. A cursus without a class is not shown: the line falls back to
  // the level, which keeps its own letter case.
  if (cursus && schoolClass) return StringUtil::toLowerCase(*cursus) + ", " + StringUtil::toLowerCase(*schoolClass);
  if (schoolClass)
    return StringUtil::toLowerCase(level.value_or(unknown)) + ", " + StringUtil::toLowerCase(*schoolClass);
  if (level) return *level;
  return unknown;
}

// Checks from the widest choice to the narrowest, since each step depends on the one before: the
// country and region select the program, and the level selects its cursus and class lists. The
// first gap ends the check with false.
bool UserProfile::isCommunityProfileComplete() const {
  if (!_fields.country) return false;
  // A region is demanded only where the country has regions. "other" is accepted without a lookup;
  // an unset region compares unequal to "other" and so goes on to the lookup.
  if (SchoolProgram::hasRegions(_fields.country) && _fields.schoolRegion != "other" &&
      SchoolProgram::regionByCode(_fields.country, _fields.schoolRegion) == nullptr) {
    return false;
  }
  const auto level = schoolStudyLevelData();
  if (!level) return false;
  const SchoolProgram& program = SchoolProgram::resolve(_fields.country, _fields.schoolRegion);
  // An empty list means the level offers no such choice, so nothing is asked for. Otherwise the
  // stored value must be "other" or an option valid for this very level, which rejects a cursus
  // left over from another level. The class check below follows the same rule.
  if (!program.cursusFor(*level).empty() && _fields.schoolCursus != "other" &&
      program.cursusOptionFor(level, schoolCursusData()) == nullptr) {
    return false;
  }
  if (!program.classesFor(*level).empty() && _fields.schoolClass != "other" &&
      program.classOptionFor(level, _fields.schoolClass) == nullptr) {
    return false;
  }
  // These two levels additionally need a study field topic.
  if ((*level == SchoolStudyLevel::student || *level == SchoolStudyLevel::other) && !_fields.studyFieldTopicId) {
    return false;
  }
  return true;
}

}  // namespace quorvel
