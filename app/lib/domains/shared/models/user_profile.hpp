#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"
#include "app/lib/domains/shared/enums/account_role.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/enums/creation_origin.hpp"
#include "app/lib/domains/shared/enums/revision_time_step.hpp"
#include "app/lib/domains/shared/enums/school_cursus.hpp"
#include "app/lib/domains/shared/enums/school_study_level.hpp"
#include "app/lib/domains/shared/models/country.hpp"
#include "app/lib/domains/shared/models/learning_days.hpp"
#include "app/lib/domains/shared/models/notifs_config.hpp"
#include "app/lib/domains/shared/models/school_program.hpp"
#include "app/lib/domains/shared/models/time_spent_week.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// The signed-in user's profile: one `user_profiles` row, keyed by the auth
// user id. The same JSON is the row, the answer of every profile write and
// the offline cache's copy. Plain reads: there is no partial profile.
class UserProfile {
 public:
  struct Fields {
    std::optional<std::int64_t> id;
    std::optional<tk::DateTime> createdAt;
    std::string firstName;
    std::optional<std::string> email;
    // Language code of generated content.
    std::optional<std::string> lang;
    // 1 male, 2 female, 3 nonbinary.
    std::int64_t gender = 0;
    std::optional<std::string> country;
    std::optional<std::string> schoolRegion;
    std::optional<std::string> schoolStudyLevel;
    std::optional<std::string> schoolCursus;
    std::optional<std::string> schoolClass;
    std::optional<std::int64_t> studyFieldTopicId;
    // Current streak of consecutive days with a launch.
    std::int64_t followingLearningDays = 0;
    // Daily goal in minutes.
    std::int64_t learningTimeGoal = 0;
    // Stored identifiers of CoachAdviceType.
    std::vector<std::string> advices;
    std::int64_t coachRef = 1;
    // Local midnight of the day of the last launch.
    std::optional<tk::DateTime> lastOpenedAt;
    std::optional<NotifsConfig> notifsConfig;
    std::string uuid;
    bool isAdmin = false;
    CreationOrigin creationOrigin = CreationOrigin::mobile;
    std::optional<LearningDays> learningDays;
    std::optional<TimeSpentWeek> timeSpentByDay;
    // Read, never written.
    bool shareSheetsWithCommunity = false;
    bool sheetsDemoCompleted = false;
    AccountRole accountRole = AccountRole::student;
  };

  explicit UserProfile(Fields fields) : _fields(std::move(fields)) {}

  // Throws JsonReadError on a missing or mistyped required key or a broken
  // date; keys not listed are ignored.
  static UserProfile fromJson(const Json& json);
  // Dates in UTC; id, created_at, notifs_config, last_opened_at,
  // learning_days and time_spent_by_day only when set;
  // share_sheets_with_community never.
  [[nodiscard]] Json toJson() const;

  template <class T>
  using Nullable = std::optional<std::optional<T>>;

  // Absent keeps the field; for nullable fields an empty inner value sets null.
  struct Changes {
    Nullable<std::int64_t> id;
    Nullable<tk::DateTime> createdAt;
    std::optional<std::string> firstName;
    Nullable<std::string> email;
    Nullable<std::string> lang;
    std::optional<std::int64_t> gender;
    Nullable<std::string> country;
    Nullable<std::string> schoolRegion;
    Nullable<std::string> schoolStudyLevel;
    Nullable<std::string> schoolCursus;
    Nullable<std::string> schoolClass;
    Nullable<std::int64_t> studyFieldTopicId;
    std::optional<std::int64_t> followingLearningDays;
    std::optional<std::int64_t> learningTimeGoal;
    std::optional<std::vector<std::string>> advices;
    std::optional<std::int64_t> coachRef;
    Nullable<tk::DateTime> lastOpenedAt;
    Nullable<NotifsConfig> notifsConfig;
    std::optional<std::string> uuid;
    std::optional<bool> isAdmin;
    std::optional<CreationOrigin> creationOrigin;
    Nullable<LearningDays> learningDays;
    Nullable<TimeSpentWeek> timeSpentByDay;
    std::optional<bool> shareSheetsWithCommunity;
    std::optional<bool> sheetsDemoCompleted;
    std::optional<AccountRole> accountRole;
  };
  [[nodiscard]] UserProfile copyWith(Changes changes) const;

  [[nodiscard]] const Fields& fields() const { return _fields; }
  [[nodiscard]] const std::optional<std::int64_t>& id() const { return _fields.id; }
  [[nodiscard]] const std::optional<tk::DateTime>& createdAt() const { return _fields.createdAt; }
  [[nodiscard]] const std::string& firstName() const { return _fields.firstName; }
  [[nodiscard]] const std::optional<std::string>& email() const { return _fields.email; }
  [[nodiscard]] const std::optional<std::string>& lang() const { return _fields.lang; }
  [[nodiscard]] std::int64_t gender() const { return _fields.gender; }
  [[nodiscard]] const std::optional<std::string>& country() const { return _fields.country; }
  [[nodiscard]] const std::optional<std::string>& schoolRegion() const { return _fields.schoolRegion; }
  [[nodiscard]] const std::optional<std::string>& schoolStudyLevel() const { return _fields.schoolStudyLevel; }
  [[nodiscard]] const std::optional<std::string>& schoolCursus() const { return _fields.schoolCursus; }
  [[nodiscard]] const std::optional<std::string>& schoolClass() const { return _fields.schoolClass; }
  [[nodiscard]] const std::optional<std::int64_t>& studyFieldTopicId() const { return _fields.studyFieldTopicId; }
  [[nodiscard]] std::int64_t followingLearningDays() const { return _fields.followingLearningDays; }
  [[nodiscard]] std::int64_t learningTimeGoal() const { return _fields.learningTimeGoal; }
  [[nodiscard]] const std::vector<std::string>& advices() const { return _fields.advices; }
  [[nodiscard]] std::int64_t coachRef() const { return _fields.coachRef; }
  [[nodiscard]] const std::optional<tk::DateTime>& lastOpenedAt() const { return _fields.lastOpenedAt; }
  [[nodiscard]] const std::optional<NotifsConfig>& notifsConfig() const { return _fields.notifsConfig; }
  [[nodiscard]] const std::string& uuid() const { return _fields.uuid; }
  [[nodiscard]] bool isAdmin() const { return _fields.isAdmin; }
  [[nodiscard]] CreationOrigin creationOrigin() const { return _fields.creationOrigin; }
  [[nodiscard]] const std::optional<LearningDays>& learningDays() const { return _fields.learningDays; }
  [[nodiscard]] const std::optional<TimeSpentWeek>& timeSpentByDay() const { return _fields.timeSpentByDay; }
  [[nodiscard]] bool shareSheetsWithCommunity() const { return _fields.shareSheetsWithCommunity; }
  [[nodiscard]] bool sheetsDemoCompleted() const { return _fields.sheetsDemoCompleted; }
  [[nodiscard]] AccountRole accountRole() const { return _fields.accountRole; }

  // The persona of `coachRef`; velina when it names none.
  [[nodiscard]] Coach coach() const { return coachFromRef(_fields.coachRef).value_or(Coach::velina); }
  [[nodiscard]] const SchoolProgram& schoolProgram() const;
  [[nodiscard]] std::optional<SchoolStudyLevel> schoolStudyLevelData() const;
  [[nodiscard]] std::optional<SchoolCursus> schoolCursusData() const;
  [[nodiscard]] const Country* countryData() const { return Country::fromCode(_fields.country); }
  // step1 when no step has the goal's minutes.
  [[nodiscard]] RevisionTimeStep learningTimeGoalData() const;
  // "0min", "10min" ... "1h", "+2h".
  [[nodiscard]] std::string learningTimeGoalLabel() const;

  // One line about the schooling in the interface language, such as
  // "général, seconde"; the text of profile_settings_unknown when unknown.
  [[nodiscard]] std::string schoolString(std::string_view languageCode, const Translator& translate = keyAsText) const;
  // Whether the school data is complete enough for the community features.
  [[nodiscard]] bool isCommunityProfileComplete() const;

 private:
  Fields _fields;
};

}  // namespace quorvel
