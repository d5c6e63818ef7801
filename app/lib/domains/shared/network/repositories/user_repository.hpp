#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/account_role.hpp"
#include "app/lib/domains/shared/models/advertising_ids.hpp"
#include "app/lib/domains/shared/models/learning_days.hpp"
#include "app/lib/domains/shared/models/notifs_config.hpp"
#include "app/lib/domains/shared/models/time_spent_week.hpp"
#include "app/lib/domains/shared/models/user_profile.hpp"
#include "app/lib/domains/shared/network/failures/failure.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// The `user_profiles` row of the signed-in auth user and the two user procedures.
class UserRepository {
 public:
  explicit UserRepository(std::shared_ptr<platform::supabase::SupabaseClient> client) : _client(std::move(client)) {}

  struct NewProfile {
    std::vector<std::string> advices;
    std::int64_t coachRef = 1;
    std::string firstName;
    std::int64_t gender = 0;
    std::string lang;
    std::int64_t learningTimeGoal = 0;
    std::optional<std::string> schoolClass;
    std::optional<std::string> schoolCursus;
    std::optional<std::string> schoolStudyLevel;
    std::optional<AccountRole> accountRole;
    std::optional<std::string> country;
    std::optional<std::string> fcmToken;
    std::optional<std::string> schoolRegion;
    std::optional<std::int64_t> studyFieldTopicId;
  };

  // Only the fields given are written; none can be set to null.
  struct ProfileUpdate {
    std::optional<AdvertisingIds> advertisingIds;
    std::optional<std::int64_t> coachRef;
    std::optional<std::string> country;
    std::optional<std::string> email;
    std::optional<std::string> fcmToken;
    std::optional<std::string> firstName;
    std::optional<std::int64_t> followingLearningDays;
    std::optional<std::string> lang;
    std::optional<std::string> lastOpenedAt;  // ISO-8601 text
    std::optional<LearningDays> learningDays;
    std::optional<std::int64_t> learningTimeGoal;
    std::optional<NotifsConfig> notifsConfig;
    std::optional<std::string> schoolClass;
    std::optional<std::string> schoolCursus;
    std::optional<std::string> schoolRegion;
    std::optional<std::string> schoolStudyLevel;
    std::optional<bool> shareSheetsWithCommunity;
    std::optional<bool> sheetsDemoCompleted;
    std::optional<std::int64_t> studyFieldTopicId;
  };

  // A read of one profile row: the row, none when the backend answered that
  // there is no such row, or the failure (no network, a refused request, an
  // unreadable row), so that a returning user is not taken for a new one.
  using ProfileRead = FailureOr<std::optional<UserProfile>>;

  tk::Future<ProfileRead> readCurrentUserProfile() const;
  // Moves the profile `profileId` to the auth user `uuid`; none when no row
  // the caller may write has that id.
  tk::Future<ProfileRead> relinkUserProfileUuid(std::int64_t profileId, std::string uuid) const;

  // The two reads above with any failure given as none.
  tk::Future<std::optional<UserProfile>> getCurrentUserProfile() const;
  tk::Future<std::optional<UserProfile>> createUserProfile(NewProfile profile) const;
  tk::Future<std::optional<UserProfile>> updateUser(ProfileUpdate update) const;
  tk::Future<std::optional<UserProfile>> updateUserProfileUuid(std::int64_t profileId, std::string uuid) const;
  // Backend errors reach the caller.
  tk::Future<bool> existByEmail(std::string email) const;
  // Adds minutes to the local calendar day of `day`; a failed call reaches the
  // caller, an unreadable answer gives nothing.
  tk::Future<std::optional<TimeSpentWeek>> addTimeSpentMinutes(tk::DateTime day, std::int64_t minutes) const;

  static Json newProfileRow(const NewProfile& profile, const std::string& uuid);
  static Json updateRow(const ProfileUpdate& update);
  // "2025-01-06": the local calendar date of `day`.
  static std::string localDayText(const tk::DateTime& day);

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
