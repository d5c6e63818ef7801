#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/managers/user_manager.hpp"
#include "app/lib/domains/shared/network/repositories/user_repository.hpp"
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel::testing {

// A user manager over the real repository and backend client, whose transport
// signs in and answers the profile row with `coachRef` (no row without one).
// Make it after the widget tester and load it on the tester's loop: requests
// post to the loop current when they run, which is the tester's.
struct ScriptedProfileBackend {
  using Http = platform::testing::FakeHttpClient;

  const std::optional<std::int64_t> coachRef;
  std::shared_ptr<Http> http = std::make_shared<Http>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("https://project.test", "anon-key", false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(), prefs);
  std::shared_ptr<UserManager> manager =
      UserManager::create({.userRepository = std::make_shared<UserRepository>(client),
                           .client = client,
                           .preferences = prefs,
                           .offlineCache = std::make_shared<OfflineLaunchCache>(prefs)});

  explicit ScriptedProfileBackend(std::optional<std::int64_t> ref) : coachRef(ref) {
    // By value: the transport may outlive this struct, held by the manager.
    http->setHandler([coachRef = ref](const platform::HttpRequest& request) -> std::optional<Http::Answer> {
      if (request.url.find("/auth/v1/token") != std::string::npos) {
        return Http::Answer::json(
            200, {{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                  {"refresh_token", "refresh"},
                  {"user", {{"id", "user-1"}, {"email", "lea@b.test"}, {"is_anonymous", false}}}});
      }
      if (request.url.find("/rest/v1/user_profiles") != std::string::npos) {
        if (!coachRef) return Http::Answer::json(200, nlohmann::json::array());
        return Http::Answer::json(200, nlohmann::json::array({{{"id", 42},
                                                               {"created_at", "2025-01-01T10:00:00Z"},
                                                               {"first_name", "Léa"},
                                                               {"lang", "fr"},
                                                               {"gender", 2},
                                                               {"following_learning_days", 0},
                                                               {"learning_time_goal", 30},
                                                               {"advices", nlohmann::json::array()},
                                                               {"coach_ref", *coachRef},
                                                               {"uuid", "user-1"},
                                                               {"is_admin", false},
                                                               {"creation_origin", 0},
                                                               {"sheets_demo_completed", false},
                                                               {"account_role", "student"}}}));
      }
      return std::nullopt;
    });
  }

  // Signs in and loads the profile, as the app does at launch; `loop` is the
  // tester's. Call under ASSERT_NO_FATAL_FAILURE.
  void load(tk::EventLoop& loop) {
    auto signIn = client->auth().signInWithPassword("lea@b.test", "pw");
    loop.runUntilIdle();
    ASSERT_TRUE(signIn.isDone());
    ASSERT_FALSE(signIn.hasError());
    auto fetched = manager->fetchUserProfile();
    loop.runUntilIdle();
    ASSERT_TRUE(fetched.isDone());
    ASSERT_EQ(fetched.get().has_value(), coachRef.has_value());
  }
};

}  // namespace quorvel::testing
