#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/auth/domain/services/auth_service.hpp"
#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/user_profile_access.hpp"
#include "app/lib/domains/shared/models/learning_days.hpp"
#include "app/lib/domains/shared/models/user_profile.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/supabase/user.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/base/calendar_day.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

class AuthManager;

// The signed-in user's profile for the whole app: loaded at launch (with the
// relink of a profile to a new auth user, the re-creation of an anonymous
// account and the offline cache as fallback), created at the end of
// onboarding, patched by the settings, and kept current for the learning
// streak, the week grid and today's study minutes. Listeners are told of
// every change of the profile or of needsRefreshWhenOnline.
//
// Days are local calendar days in the device's zone: a streak counts
// calendar days (a 23- or 25-hour daylight-saving day is one day), and a
// last launch cached in UTC counts on its local day.
class UserManager final : public tk::ChangeNotifier,
                          public UserProfileAccess,
                          public std::enable_shared_from_this<UserManager> {
 public:
  struct Dependencies {
    std::shared_ptr<UserRepository> userRepository;
    std::shared_ptr<AuthService> authService;
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<tk::PreferencesStore> preferences;
    std::shared_ptr<OfflineLaunchCache> offlineCache;
    // Drops a local session whose refresh token the backend no longer knows;
    // AuthSessionRecovery over the client when empty.
    std::function<tk::Future<void>()> recoverSession;
    // Optional: without it the advertising ids are not sent.
    std::shared_ptr<AdsTrackingService> adsTracking;
    // The process-wide manager when null.
    AnalyticsManager* analytics = nullptr;
    Translator translate = keyAsText;
  };

  static constexpr const char* kUserProfileIdKey = "userProfileId";
  static constexpr const char* kAppLaunchCountKey = "appLaunchCount";
  // At most this many minutes go in one send; more are dropped.
  static constexpr std::int64_t kMaxMinutesPerSend = 60;

  static std::shared_ptr<UserManager> create(Dependencies dependencies);
  explicit UserManager(Dependencies dependencies);

  [[nodiscard]] const std::optional<UserProfile>& userProfile() const noexcept { return _userProfile; }
  // The profile shown came from the offline cache (or from a cache of an
  // earlier auth user): reload everything when the network is back.
  [[nodiscard]] bool needsRefreshWhenOnline() const noexcept { return _needsRefreshWhenOnline; }

  // The auth user of the client's session; none when signed out.
  [[nodiscard]] std::optional<platform::supabase::User> user() const;
  // True without an auth user or when it carries no flag.
  [[nodiscard]] bool isAnonymous() const;
  [[nodiscard]] LearningDays learningDays() const;
  // Minutes of the current week, Monday first; zeros without a profile.
  [[nodiscard]] std::vector<std::int64_t> currentWeekTimeSpent() const;

  // What the launch-time load came to. `failed` only for a known user (an
  // auth user or a saved profile id) whose profile could be neither read nor
  // taken from the offline cache: that user is not a new one, and must not
  // be sent to onboarding (a second profile) but asked to try again.
  struct ProfileLoad {
    enum class Kind { loaded, noProfile, failed };
    Kind kind = Kind::noProfile;
    std::optional<UserProfile> profile;  // set only when loaded
  };

  // The launch-time load. Never fails: any error gives none.
  tk::Future<std::optional<UserProfile>> initUserProfile(std::shared_ptr<AuthManager> authManager);
  // The same load, telling "no profile" from "load failed".
  tk::Future<ProfileLoad> initUserProfileResult(std::shared_ptr<AuthManager> authManager);
  tk::Future<std::optional<UserProfile>> fetchUserProfile() override;
  tk::Future<std::optional<UserProfile>> markSheetsDemoCompleted() override;

  // What onboarding asks for; absent values take their defaults.
  struct NewProfileRequest {
    std::optional<std::vector<std::string>> advices;
    std::optional<std::int64_t> coachRef;
    std::optional<std::string> country;
    std::optional<std::string> fcmToken;
    std::optional<std::string> firstName;
    std::optional<std::int64_t> gender;
    std::string lang;
    std::int64_t learningTimeGoal = 0;
    std::optional<AccountRole> accountRole;
    std::optional<std::string> schoolClass;
    std::optional<std::string> schoolCursus;
    std::optional<std::string> schoolRegion;
    std::optional<std::string> schoolStudyLevel;
    std::optional<std::int64_t> studyFieldTopicId;
  };
  tk::Future<std::optional<UserProfile>> createUserProfile(NewProfileRequest request);
  // Sends only the fields given; none when the write failed (nothing changes then).
  tk::Future<std::optional<UserProfile>> updateUser(UserRepository::ProfileUpdate update);
  // One more foreground minute for today: shown at once, then sent with any
  // minutes whose earlier send failed.
  tk::Future<void> incrementTodayMinutes();
  tk::Future<void> clearUserProfileAndCache();

  static void updateAppLaunchCount(tk::PreferencesStore& preferences);

 private:
  // Records the profile id and drops cached data of another owner.
  tk::Future<void> _bindOfflineCacheToProfile(UserProfile profile);
  tk::Future<void> _refreshStreakAndWeek();
  tk::Future<void> _fetchAndUpdateAdvertisingIds();
  // updateUser; `settlesRefresh` false keeps needsRefreshWhenOnline as it
  // is (a write of the streak is not a reload of the user's data).
  tk::Future<std::optional<UserProfile>> _update(UserRepository::ProfileUpdate update, bool settlesRefresh);
  void _setProfile(std::optional<UserProfile> profile);
  AnalyticsManager& _analytics() const;

  Dependencies _deps;
  std::optional<UserProfile> _userProfile;
  bool _needsRefreshWhenOnline = false;
  std::int64_t _pendingMinutes = 0;
  std::optional<tk::CalendarDay> _pendingMinutesDay;
  std::optional<std::string> _pendingMinutesUuid;
  std::int64_t _minutesRequestSeq = 0;
};

}  // namespace quorvel
