/*
 * Loads, creates and patches the signed-in user's profile and keeps its learning streak and weekly
 * minutes current. A profile that comes back from the repository is held in _userProfile, then
 * saved to the offline cache, then announced to listeners; the cached copy stands in when the
 * backend gives none at launch. The launch load binds the cache to the profile's owner before it
 * refreshes the streak, because the refresh works on the held profile. Since that profile can
 * change while a call is suspended, the slower paths remember the uuid they started with and
 * compare it before they write.
 */
#include "app/lib/domains/shared/managers/user_manager.hpp"

#include <algorithm>

#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/shared/services/auth_session_recovery.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/async/when_all.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// Local midnight of the day, as a local value.
tk::DateTime localMidnight(const tk::CalendarDay& day) { return day.startInstant().toLocal(); }

}  // namespace

// Builds the manager inside a shared_ptr, which its coroutines need: shared_from_this() throws
// std::bad_weak_ptr on an object no shared_ptr owns.
std::shared_ptr<UserManager> UserManager::create(Dependencies dependencies) {
  return std::make_shared<UserManager>(std::move(dependencies));
}

UserManager::UserManager(Dependencies dependencies) : _deps(std::move(dependencies)) {
  if (!_deps.recoverSession) {
    // The default captures the client itself rather than this manager, so the stored function
    // neither depends on the manager's address nor keeps the manager alive in a cycle.
    _deps.recoverSession = [client = _deps.client] {
      return AuthSessionRecovery::clearInvalidLocalSessionIfNeeded(client->authClient());
    };
  }
}

AnalyticsManager& UserManager::_analytics() const {
  return _deps.analytics != nullptr ? *_deps.analytics : AnalyticsManager::instance();
}

std::optional<platform::supabase::User> UserManager::user() const { return _deps.client->auth().currentUser(); }

// Falls to true whenever the answer is unclear: no user, no flag, or a flag that is not a JSON
// boolean. The text "false" therefore still counts as anonymous; a real false is needed to count
// as a full account.
bool UserManager::isAnonymous() const {
  const auto current = user();
  if (!current) return true;
  const auto flag = current->raw.find("is_anonymous");
  if (flag == current->raw.end() || !flag->is_boolean()) return true;
  return flag->get<bool>();
}

LearningDays UserManager::learningDays() const {
  if (_userProfile && _userProfile->learningDays()) return *_userProfile->learningDays();
  return LearningDays::emptyLearningDays(_deps.translate);
}

std::vector<std::int64_t> UserManager::currentWeekTimeSpent() const {
  if (!_userProfile || !_userProfile->timeSpentByDay()) return std::vector<std::int64_t>(7, 0);
  // The rollover is applied to the returned value and not stored, so reading a stale week leaves
  // the held profile as it was.
  return _userProfile->timeSpentByDay()->rolledOverIfNeeded(ClockUtil::nowLocal()).minutes();
}

void UserManager::_setProfile(std::optional<UserProfile> profile) { _userProfile = std::move(profile); }

void UserManager::updateAppLaunchCount(tk::PreferencesStore& preferences) {
  // A missing counter counts as 0, so the first counted launch stores 1. The launch load calls
  // this after a profile was loaded, so launches that end without one are not counted.
  preferences.setInt(kAppLaunchCountKey, preferences.getInt(kAppLaunchCountKey).value_or(0) + 1);
}

// Keeps just the profile of the fuller result, so a failed load and a missing profile look the
// same to this caller.
tk::Future<std::optional<UserProfile>> UserManager::initUserProfile(std::shared_ptr<AuthManager> authManager) {
  auto load = co_await initUserProfileResult(std::move(authManager));
  co_return std::move(load.profile);
}

// Two paths lead to a profile. With an auth user, its row is read, relinked from the saved id if
// absent, or replaced by the cached copy. With just a saved id, a new anonymous user is signed up
// and the profile is moved to it. Both end in the same binding, streak refresh and launch count.
tk::Future<UserManager::ProfileLoad> UserManager::initUserProfileResult(std::shared_ptr<AuthManager> authManager) {
  // Holds the manager for the life of the coroutine; otherwise it could be destroyed during an
  // await and the code after it would touch dead members. The other coroutines here do the same.
  auto self = shared_from_this();
  using Kind = ProfileLoad::Kind;
  // Known: an auth user or a saved profile id. A failure for such a user is
  // not "no profile".
  bool known = false;
  try {
    const auto savedId = _deps.preferences->getInt(kUserProfileIdKey);
    known = savedId.has_value();
    // Must come before user() is read: recovery may drop the stored session, and a user taken
    // earlier would then belong to a session that is gone.
    co_await _deps.recoverSession();
    const auto authUser = user();
    const std::optional<std::string> currentUserId = authUser ? std::optional(authUser->id) : std::nullopt;
    known = known || currentUserId.has_value();
    tk::Log::debug("initUserProfile: currentUserId={}, userProfileId={}", currentUserId.value_or("null"),
                   savedId ? std::to_string(*savedId) : "null");

    if (!currentUserId && !savedId) co_return ProfileLoad{};

    bool failed = false;
    if (currentUserId) {
      auto read = co_await _deps.userRepository->readCurrentUserProfile();
      // The outer result tells whether the read worked, the inner optional whether a row exists. A
      // failed read sets failed; a successful read without a row does not.
      failed = !read;
      std::optional<UserProfile> profile = read ? *read : std::nullopt;
      // Relinks after a read that worked and found nothing. A failed read says nothing about the
      // row, so it must not move the saved profile to this uuid.
      if (read && !profile && savedId) {
        tk::Log::debug("No profile for uuid {} — relinking profile id {}", *currentUserId, *savedId);
        auto relinked = co_await _deps.userRepository->relinkUserProfileUuid(*savedId, *currentUserId);
        failed = !relinked;
        if (relinked) profile = *relinked;
      }
      if (profile) {
        _setProfile(profile);
        co_await _deps.offlineCache->saveUserProfile(*profile);
        _needsRefreshWhenOnline = false;
      } else if (auto cached = co_await _deps.offlineCache->loadUserProfileForUuid(*currentUserId)) {
        // The cached copy turns a failed read into a loaded profile, so failed is cleared, and the
        // refresh flag records that the data still has to be fetched.
        _setProfile(std::move(cached));
        _needsRefreshWhenOnline = true;
        failed = false;
      }
      notifyListeners();
    } else {
      tk::Log::debug("Recreating anonymous user for profile id {}", *savedId);
      if (!authManager) co_return ProfileLoad{.kind = Kind::failed};
      // Taken before the sign-up, because the migration below needs the uuid that owned the cache
      // under the former user.
      const auto oldOwner = co_await _deps.offlineCache->readCachedOwnerUuid();
      const auto signUp = co_await authManager->signUpAnonymously();
      if (!signUp) {
        tk::Log::debug("Anonymous recovery failed: {}", signUp.error().message());
        co_return ProfileLoad{.kind = Kind::failed};
      }
      const std::string newUserId = signUp->id();
      (void)co_await _deps.authService->updateUserMetadata(Json{{"user_profile_id", *savedId}});
      try {
        // An exception here is caught on the spot so that the relink still runs; it is logged
        // unless the refresh token was simply not found.
        co_await _deps.authService->refreshSession();
      } catch (const std::exception& e) {
        if (!AuthSessionRecovery::isRefreshTokenNotFoundError(e)) {
          tk::Log::debug("initUserProfile recovery refresh: {}", e.what());
        }
      }
      auto relinked = co_await _deps.userRepository->relinkUserProfileUuid(*savedId, newUserId);
      const std::optional<UserProfile> profile = relinked ? *relinked : std::nullopt;
      if (profile && oldOwner) co_await _deps.offlineCache->migrateCacheOwner(*oldOwner, newUserId);
      // An answered relink without a row means there is no profile, while a relink error means the
      // load failed and can be tried again.
      if (!profile) co_return ProfileLoad{.kind = relinked ? Kind::noProfile : Kind::failed};
      _setProfile(profile);
      co_await _deps.offlineCache->saveUserProfile(*profile);
      // Set when the cache had an owner other than the profile's present uuid: an owner A with a
      // profile now under B asks for a reload, while an empty cache or the same owner does not.
      _needsRefreshWhenOnline = oldOwner && *oldOwner != profile->uuid();
      notifyListeners();
    }

    // Without a profile, failed decides the kind: a read error with nothing cached gives failed, a
    // read that found no row and had no saved id to relink gives noProfile.
    if (!_userProfile) co_return ProfileLoad{.kind = failed ? Kind::failed : Kind::noProfile};
    co_await _bindOfflineCacheToProfile(*_userProfile);
    co_await _refreshStreakAndWeek();
    updateAppLaunchCount(*_deps.preferences);
    // Read again from the member after the refresh, so the caller receives the new streak and week
    // rather than the profile as first loaded.
    co_return ProfileLoad{.kind = Kind::loaded, .profile = _userProfile};
  } catch (const std::exception& e) {
    tk::Log::debug("Exception in initUserProfile: {}", e.what());
  }
  co_return ProfileLoad{.kind = known ? Kind::failed : Kind::noProfile};
}

// Takes the profile by value because the held one may be replaced while the cache calls are
// suspended.
tk::Future<void> UserManager::_bindOfflineCacheToProfile(UserProfile profile) {
  auto self = shared_from_this();
  if (profile.id()) _deps.preferences->setInt(kUserProfileIdKey, *profile.id());
  co_await _deps.offlineCache->discardIfOwnerChanged(profile.uuid());
  // The discard of another owner's data removes the cached profile too; the
  // profile just bound is this user's and must stay for an offline launch.
  co_await _deps.offlineCache->saveUserProfile(std::move(profile));
}

tk::Future<void> UserManager::_refreshStreakAndWeek() {
  auto self = shared_from_this();
  if (!_userProfile) co_return;
  const tk::DateTime now = ClockUtil::nowLocal();
  const tk::CalendarDay today = tk::CalendarDay::ofLocal(now);
  const tk::DateTime todayMidnight = localMidnight(today);

  // Remembered before the write is awaited, so that the offline patch below can tell whether the
  // held profile still belongs to the same account.
  const std::string uuid = _userProfile->uuid();
  const std::int64_t streak = _userProfile->followingLearningDays();
  std::optional<std::int64_t> newStreak;
  if (const auto& lastOpenedAt = _userProfile->lastOpenedAt()) {
    // Calendar days in the device's zone, whatever zone the value was written in.
    const int days = tk::CalendarDay::ofLocal(*lastOpenedAt).daysUntil(today);
    // Opened yesterday with a streak of 4 gives 5. Three days ago gives 1, and so does a last
    // opening dated after today. Opened earlier today leaves newStreak empty and the 4 stands,
    // unless the streak was below 1, which becomes 1.
    if (days == 1) {
      newStreak = streak + 1;
    } else if (days != 0 || streak < 1) {
      newStreak = 1;
    }
  } else {
    newStreak = 1;
  }

  // The grid is synced with the streak as it will be after this launch: the new value if there is
  // one, else the present one, and at least 1 since today counts.
  const LearningDays days = _userProfile->learningDays().value_or(LearningDays::emptyLearningDays(_deps.translate))
                                .syncWeekGridWithStreak(std::max<std::int64_t>(1, newStreak.value_or(streak)), now);
  // Used by the offline patch alone; the update sent to the backend does not carry the week.
  const TimeSpentWeek week =
      _userProfile->timeSpentByDay().value_or(TimeSpentWeek::emptyForWeek(now)).rolledOverIfNeeded(now);

  // The day is stored as the UTC instant of local midnight. At UTC+2, 2 May is written as 1 May
  // 22:00Z, which reads back as 2 May in the same zone. A successful update has already been held,
  // cached and announced by _update.
  auto updated = co_await _update({.followingLearningDays = newStreak,
                                   .lastOpenedAt = todayMidnight.toUtc().toIso8601String(),
                                   .learningDays = days},
                                  false);
  // Offline: patch the profile held, unless another account's replaced it meanwhile.
  if (updated || !_userProfile || _userProfile->uuid() != uuid) co_return;
  UserProfile::Changes changes{.lastOpenedAt = std::optional(todayMidnight),
                               .learningDays = std::optional(days),
                               .timeSpentByDay = std::optional(week)};
  if (newStreak) changes.followingLearningDays = *newStreak;
  _setProfile(_userProfile->copyWith(std::move(changes)));
  co_await _deps.offlineCache->saveUserProfile(*_userProfile);
  notifyListeners();
}

tk::Future<void> UserManager::incrementTodayMinutes() {
  auto self = shared_from_this();
  if (!_userProfile) co_return;
  const tk::DateTime now = ClockUtil::nowLocal();
  const tk::CalendarDay today = tk::CalendarDay::ofLocal(now);
  const TimeSpentWeek week =
      _userProfile->timeSpentByDay().value_or(TimeSpentWeek::emptyForWeek(now)).rolledOverIfNeeded(now);
  // Weekdays count from 1 for Monday and the list starts at 0, so Wednesday, 3, is index 2. A list
  // too short for that index ends the call before anything is changed or sent.
  const auto index = static_cast<std::size_t>(today.weekday() - 1);
  if (index >= week.minutes().size()) co_return;

  auto minutes = week.minutes();
  minutes[index] += 1;
  _setProfile(_userProfile->copyWith({.timeSpentByDay = std::optional(TimeSpentWeek(week.weekStart(), minutes))}));
  notifyListeners();

  const std::string uuid = _userProfile->uuid();
  // Minutes left over from another day or account are dropped, since the send below books
  // everything on today for the current user.
  if (_pendingMinutesDay != today || _pendingMinutesUuid != uuid) _pendingMinutes = 0;
  const std::int64_t amount = std::min(_pendingMinutes + 1, kMaxMinutesPerSend);
  // Emptied before the await, so that a second call made while this send is under way does not
  // send the same minutes again.
  _pendingMinutes = 0;
  // Numbers the sends, so that a slow answer to an older one cannot overwrite the week shown after
  // a newer one.
  const std::int64_t seq = ++_minutesRequestSeq;

  std::optional<TimeSpentWeek> answer;
  try {
    answer = co_await _deps.userRepository->addTimeSpentMinutes(localMidnight(today), amount);
  } catch (const std::exception& e) {
    // Puts the failed amount back for the next call. With 2 minutes waiting, a call sends 3; if
    // that fails, 3 wait again and the next call sends 4. Adding rather than assigning keeps what
    // another failed send returned meanwhile, up to the cap.
    if (_pendingMinutesDay == today && _pendingMinutesUuid == uuid) {
      _pendingMinutes = std::min(_pendingMinutes + amount, kMaxMinutesPerSend);
    } else if (!_pendingMinutesDay || *_pendingMinutesDay < today || _pendingMinutesUuid != uuid) {
      // Starts a new record when there is none, or when it is for an earlier day or another
      // account. If the same account already has minutes waiting for a later day, those stay and
      // this amount is dropped.
      _pendingMinutes = amount;
      _pendingMinutesDay = today;
      _pendingMinutesUuid = uuid;
    }
    tk::Log::debug("incrementTodayMinutes persist failed: {}", e.what());
    co_return;
  }
  // Only the latest send's answer, and only for the profile it was sent for.
  if (!answer || seq != _minutesRequestSeq || !_userProfile || _userProfile->uuid() != uuid) co_return;
  _setProfile(_userProfile->copyWith({.timeSpentByDay = std::optional(*answer)}));
  notifyListeners();
}

tk::Future<std::optional<UserProfile>> UserManager::fetchUserProfile() {
  auto self = shared_from_this();
  auto profile = co_await _deps.userRepository->getCurrentUserProfile();
  if (profile) {
    _setProfile(profile);
    co_await _bindOfflineCacheToProfile(*profile);
    _needsRefreshWhenOnline = false;
  } else {
    const auto authUser = user();
    // Without a fetched row, the held profile survives if its uuid matches the auth user, so a
    // passing failure does not blank the app. Any other held profile is dropped. The return value
    // can thus be the older profile, and the refresh flag keeps its value.
    if (!(authUser && _userProfile && _userProfile->uuid() == authUser->id)) _setProfile(std::nullopt);
  }
  notifyListeners();
  co_return _userProfile;
}

tk::Future<std::optional<UserProfile>> UserManager::markSheetsDemoCompleted() {
  return updateUser({.sheetsDemoCompleted = true});
}

tk::Future<std::optional<UserProfile>> UserManager::createUserProfile(NewProfileRequest request) {
  auto self = shared_from_this();
  if (!request.fcmToken) _analytics().logEvent("fcm_token_missing", Json{{"platform", "ios"}});
  auto profile = co_await _deps.userRepository->createUserProfile({
      .advices = request.advices.value_or(std::vector<std::string>{}),
      .coachRef = request.coachRef.value_or(1),
      .firstName = request.firstName.value_or("Inconnu"),
      .gender = request.gender.value_or(1),
      .lang = request.lang,
      .learningTimeGoal = request.learningTimeGoal,
      .schoolClass = request.schoolClass,
      .schoolCursus = request.schoolCursus,
      .schoolStudyLevel = request.schoolStudyLevel,
      .accountRole = request.accountRole,
      .country = request.country,
      .fcmToken = request.fcmToken,
      .schoolRegion = request.schoolRegion,
      .studyFieldTopicId = request.studyFieldTopicId,
  });
  // Runs beside the rest without being awaited, so creating the profile does not wait for the
  // advertising ids.
  _fetchAndUpdateAdvertisingIds().ignore();
  if (profile && profile->id()) _deps.preferences->setInt(kUserProfileIdKey, *profile->id());
  // Also runs with no profile: a creation that gave none clears the held one and listeners are
  // told.
  _setProfile(profile);
  if (profile) {
    co_await _deps.offlineCache->saveUserProfile(*profile);
    _needsRefreshWhenOnline = false;
  }
  notifyListeners();
  co_return profile;
}

tk::Future<void> UserManager::_fetchAndUpdateAdvertisingIds() {
  auto self = shared_from_this();
  if (!_deps.adsTracking) co_return;
  try {
    auto ads = _deps.adsTracking;
    auto [idfa, idfv, adid] = co_await tk::whenAll(ads->getIdfa(), ads->getIdfv(), ads->getAdid());
    // Ids that could not be had are sent as empty strings; androidId is always sent empty.
    AdvertisingIds ids{.idfa = idfa.value_or(""), .idfv = idfv.value_or(""), .gpsAdId = adid.value_or(""),
                       .androidId = ""};
    co_await updateUser({.advertisingIds = ids});
  } catch (const std::exception& e) {
    tk::Log::debug("Error getting advertising ids: {}", e.what());
  }
}

tk::Future<std::optional<UserProfile>> UserManager::updateUser(UserRepository::ProfileUpdate update) {
  return _update(std::move(update), true);
}

tk::Future<std::optional<UserProfile>> UserManager::_update(UserRepository::ProfileUpdate update, bool settlesRefresh) {
  auto self = shared_from_this();
  auto profile = co_await _deps.userRepository->updateUser(std::move(update));
  // A failed write leaves early: the held profile, the cache and the refresh flag stay as they
  // were and listeners hear nothing.
  if (!profile) co_return std::nullopt;
  _setProfile(profile);
  co_await _deps.offlineCache->saveUserProfile(*profile);
  if (settlesRefresh) _needsRefreshWhenOnline = false;
  notifyListeners();
  co_return profile;
}

tk::Future<void> UserManager::clearUserProfileAndCache() {
  auto self = shared_from_this();
  // Memory is cleared and listeners are told before the cache is awaited, so the old profile
  // disappears from view at once.
  _setProfile(std::nullopt);
  _needsRefreshWhenOnline = false;
  notifyListeners();
  co_await _deps.offlineCache->clearAllForLogout();
}

}  // namespace quorvel
