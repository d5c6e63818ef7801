/*
 * Lets tests drive the user and auth managers against a tiny profile backend held in memory. Each
 * request enters `answer`, which routes it by method and path, reads or changes `serverRow`, and
 * returns nothing for a request it leaves to the scripted queue. Tests steer it through `online`,
 * `serverRow` and `minuteAnswers`, then read `sentMinutes`, `recoveries`, `notifications` and the
 * sent patches. The managers are built with the fixture, while the transport handler is set in
 * `SetUp`, before the test body runs.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"
#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "app/test/support/auth_fixture.hpp"

namespace quorvel::testing {

// A `user_profiles` row as the backend gives it.
inline nlohmann::json profileRow(const std::string& uuid, std::int64_t id = 42) {
  // Each call gives a fresh object, so a test may change fields before it stores the row in
  // `serverRow`.
  return {{"id", id},
          {"created_at", "2025-01-01T10:00:00Z"},
          {"first_name", "Inès"},
          {"lang", "fr"},
          {"gender", 2},
          {"following_learning_days", 0},
          {"learning_time_goal", 30},
          {"advices", nlohmann::json::array()},
          {"coach_ref", 1},
          {"uuid", uuid},
          {"is_admin", false},
          {"creation_origin", 0},
          {"sheets_demo_completed", false},
          {"account_role", "student"}};
}

// A user manager over the real backend client and auth service, whose
// transport is a small profile backend: one `user_profiles` row that GET
// finds by uuid and PATCH updates, anonymous sign-up, metadata and refresh.
// `online = false` makes every request fail as without network; requests
// the backend does not know fall to the scripted queue (deferred answers).
struct ProfileBackendFixture : AuthFixture {
  struct NoAppState final : AppLaunchState {
    void setOnboarding(bool) override {}
    void setInitialized(bool) override {}
  };
  struct NoAds final : AdsEventTracker {
    void trackEvent(AdsTrackingEvent) override {}
  };

  // Declared ahead of the managers, so it exists before they are built and is destroyed after
  // them.
  AnalyticsTestScope analytics;
  bool online = true;
  // Empty plays an account without a profile: GET then answers an empty list and PATCH a 406.
  std::optional<nlohmann::json> serverRow;
  // Answers to add_time_spent_minutes; none left means the queue answers.
  std::vector<std::function<std::optional<Answer>(const platform::HttpRequest&)>> minuteAnswers;
  // Minutes of each request that got through while online, including those left for the queue to
  // answer.
  std::vector<std::int64_t> sentMinutes;
  int recoveries = 0;

  // The order of these members matters: `makeManager` reads `cache`, the auth manager takes
  // `manager`, and the listener needs both `manager` and `notifications`. Moving one above what it
  // uses would read it before it is initialised.
  std::shared_ptr<OfflineLaunchCache> cache = std::make_shared<OfflineLaunchCache>(prefs);
  std::shared_ptr<UserManager> manager = makeManager();
  std::shared_ptr<AuthManager> authManager = AuthManager::create({.appState = std::make_shared<NoAppState>(),
                                                                  .userManager = manager,
                                                                  .authService = service,
                                                                  .client = client,
                                                                  .preferences = prefs,
                                                                  .adsTracking = std::make_shared<NoAds>()});
  int notifications = 0;
  // Counts changes of the first manager only; one made later with `makeManager` needs its own
  // listener. As the last member it is destroyed first, while the manager still exists.
  tk::ScopedListener counter{*manager, [this] { ++notifications; }};

  // A further call gives a second manager over the same preferences, cache and auth service, which
  // plays a relaunch with the stored state kept. `authManager` stays tied to the first one.
  std::shared_ptr<UserManager> makeManager() {
    return UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                                .authService = service,
                                .client = client,
                                .preferences = prefs,
                                .offlineCache = cache,
                                .recoverSession =
                                    [this] {
                                      // Recovery is only counted and reported as done at once; the
                                      // session itself is not touched.
                                      ++recoveries;
                                      return tk::Future<void>::value();
                                    }});
  }

  void SetUp() override {
    http->setHandler([this](const platform::HttpRequest& request) { return answer(request); });
  }

  // Cuts the base URL by its length and then the query, so "/rest/v1/user_profiles?uuid=eq.u1"
  // after the base gives "/rest/v1/user_profiles". Without a query, `find` gives npos and the
  // whole rest is kept. The URL must start with `kBackendUrl`, which is not checked.
  static std::string pathOf(const platform::HttpRequest& request) {
    auto path = request.url.substr(std::string(kBackendUrl).size());
    return path.substr(0, path.find('?'));
  }

  std::optional<Answer> answer(const platform::HttpRequest& request) {
    // Tested before any route, so an offline request changes no row, records no minutes and uses
    // up no scripted answer.
    if (!online) return Answer::fail(platform::HttpError(platform::HttpError::Kind::connection, "offline"));
    const auto path = pathOf(request);
    const auto route = request.method + " " + path;
    const std::string url = request.url;
    if (route == "GET /rest/v1/user_profiles") {
      // The row is found only when the query filters by its uuid; another uuid gets status 200
      // with an empty list, not an error.
      const bool found = serverRow && url.find("uuid=eq." + (*serverRow)["uuid"].get<std::string>()) != std::string::npos;
      return Answer::json(200, found ? nlohmann::json::array({*serverRow}) : nlohmann::json::array());
    }
    if (route == "PATCH /rest/v1/user_profiles") {
      if (!serverRow) return Answer::json(406, {{"code", "PGRST116"}, {"message", "no rows"}});
      const auto changes = nlohmann::json::parse(request.body);
      // Merges by top-level key: {"lang": "en"} changes `lang` and keeps the rest, while a nested
      // value is replaced whole. The query is not looked at, as there is only one row.
      for (const auto& [key, value] : changes.items()) (*serverRow)[key] = value;
      return Answer::json(200, *serverRow);
    }
    if (route == "POST /auth/v1/signup") return Answer::json(200, sessionJson("new-anon", true));
    if (route == "PUT /auth/v1/user") return Answer::json(200, authUserJson("new-anon", true));
    if (route == "POST /auth/v1/token" && url.find("grant_type=refresh_token") != std::string::npos) {
      // A refresh keeps the account signed in.
      const auto current = client->auth().currentUser();
      // Without a current user the refresh answers with the same anonymous account as sign-up.
      return Answer::json(200, current ? sessionJson(current->id, current->isAnonymous) : sessionJson("new-anon", true));
    }
    if (route == "POST /rest/v1/rpc/add_time_spent_minutes") {
      // Recorded before an answer is chosen, so a test sees the minutes even while the request is
      // still waiting.
      sentMinutes.push_back(nlohmann::json::parse(request.body)["p_minutes"].get<std::int64_t>());
      if (minuteAnswers.empty()) return std::nullopt;
      // Copied out and erased before the call, so the function may add further answers to the list
      // without destroying itself. It may also return nothing, which passes the request to the
      // queue.
      auto next = minuteAnswers.front();
      minuteAnswers.erase(minuteAnswers.begin());
      return next(request);
    }
    return std::nullopt;
  }

  // The instant of a local wall time in the zone in force.
  void setLocalNow(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    // The zone is read at the time of the call, so a test that changes the zone must do so first,
    // or call this again.
    const auto local = tk::DateTime::local(year, month, day, hour, minute, second);
    clock.setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(local.instant()));
  }

  // Local midnight of a day, written in UTC as the profile cache writes it.
  static std::string midnightUtc(int year, int month, int day) {
    // In a zone two hours ahead of UTC, 10 July gives 22:00 on 9 July, so the expected text
    // depends on the zone in force.
    return tk::CalendarDay(year, month, day).startInstant().toUtc().toIso8601String();
  }

  // Reads the transport's request log and not `serverRow`, so successive patches stay apart, in
  // the order of the log, with just the keys that each one sent.
  std::vector<nlohmann::json> profilePatches() const {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : http->requests()) {
      if (request.method == "PATCH" && pathOf(request) == "/rest/v1/user_profiles") {
        bodies.push_back(nlohmann::json::parse(request.body));
      }
    }
    return bodies;
  }
};

}  // namespace quorvel::testing
