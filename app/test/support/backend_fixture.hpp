/*
 * Gives tests a backend client with scripted HTTP answers, a fake clock and recording analytics.
 * signIn() writes a session into the preferences, and the first client() call builds the client
 * over them, so the order of the two decides whether it finds a session. Tests then drive requests
 * with await() and inspect them with target() and body().
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/test/support/analytics_test_scope.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel::testing {

inline constexpr const char* kBaseUrl = "https://project.test";
inline constexpr const char* kUserId = "11111111-2222-4333-8444-555555555555";

// A backend client over the scripted transport, signed out unless a test
// calls signIn() before client().
struct BackendFixture : ::testing::Test {
  using Answer = platform::testing::FakeHttpClient::Answer;

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  std::shared_ptr<platform::testing::FakeWebSocketConnector> sockets =
      std::make_shared<platform::testing::FakeWebSocketConnector>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  AnalyticsTestScope analytics;

  // "expires_in" stays 3600 whatever lifetime is asked for; only "expires_at", in seconds since
  // the epoch, follows the caller.
  static nlohmann::json sessionJson(const std::string& access, const std::string& refresh,
                                    std::int64_t expiresAt) {
    return {{"access_token", access},
            {"token_type", "bearer"},
            {"expires_in", 3600},
            {"expires_at", expiresAt},
            {"refresh_token", refresh},
            {"user", {{"id", kUserId}, {"email", "a@b.test"}, {"is_anonymous", false}}}};
  }

  // A stored session valid `seconds` from now.
  void signIn(const std::string& access = "access-1", std::int64_t seconds = 3600) {
    // Counts from the fake clock, not the machine's: at 1000 s, `seconds` = 60 stores an expiry of
    // 1060. A negative value stores a session that has already expired.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    prefs->setString("supabase.auth.session", sessionJson(access, "refresh-1", now + seconds).dump());
  }

  // Built on first use and then kept, so later calls share one client and its state.
  std::shared_ptr<platform::supabase::SupabaseClient> client() {
    if (!_client) {
      platform::supabase::SupabaseClientOptions options;
      // Keeps the client from refreshing tokens on its own schedule, which would mix unplanned
      // requests with the scripted ones.
      options.auth.autoRefreshToken = false;
      _client = std::make_shared<platform::supabase::SupabaseClient>(
          *platform::supabase::SupabaseSettings::make(kBaseUrl, "anon-key", false), http, sockets, prefs, options);
    }
    return _client;
  }

  template <class T>
  T await(tk::Future<T> future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future.get();
  }

  // The request's address with %XX decoded, relative to the backend.
  static std::string target(const platform::HttpRequest& request) {
    std::string url = request.url.substr(std::string(kBaseUrl).size());
    std::string out;
    for (std::size_t i = 0; i < url.size(); ++i) {
      // "%2C" becomes ",", and the extra step of two plus the loop's own moves past all three
      // characters. A "%" without two characters after it is copied as it stands. Bytes are
      // decoded singly, so "%C3%A9" yields the two UTF-8 bytes of one letter. Since "%26" turns
      // into "&", the result suits comparison but not splitting into parameters.
      if (url[i] == '%' && i + 2 < url.size()) {
        out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += url[i];
      }
    }
    return out;
  }
  static nlohmann::json body(const platform::HttpRequest& request) { return nlohmann::json::parse(request.body); }

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel::testing
