/*
 * Sets up the sign-in service over a client whose HTTP answers are scripted by the test. A test
 * queues answers on `http`, calls the service or client, lets await() run the loop, and then reads
 * what was sent through paths() and body(). The JSON builders shape those answers, deriving tokens
 * and emails from the user id so that a test can tell whose session it sees.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"
#include "platform/signin/recording_apple_sign_in.hpp"
#include "platform/signin/recording_google_sign_in.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"

namespace quorvel::testing {

using Answer = platform::testing::FakeHttpClient::Answer;

// Has no trailing slash, so cutting its length off a request's address in paths() leaves the path
// with its leading slash.
inline constexpr const char* kBackendUrl = "https://project.test";
inline constexpr const char* kSessionKey = "supabase.auth.session";

// Translations that show which key was used.
inline std::string markKey(std::string_view key) { return "tr:" + std::string(key); }

inline nlohmann::json authUserJson(const std::string& id, bool anonymous = false) {
  return {{"id", id}, {"email", anonymous ? "" : id + "@b.test"}, {"is_anonymous", anonymous}};
}

// The auth service's answer to a sign-in.
inline nlohmann::json sessionJson(const std::string& userId, bool anonymous = false,
                                  const std::string& refresh = "refresh-token") {
  // For user "u1" the tokens are "access-u1" and "refresh-token-u1"; `refresh` is thus a prefix,
  // not the whole token.
  return {{"access_token", "access-" + userId}, {"token_type", "bearer"}, {"expires_in", 3600},
          {"refresh_token", refresh + "-" + userId}, {"user", authUserJson(userId, anonymous)}};
}

// The numeric status appears both as the HTTP status and as "code" in the body, while the textual
// code goes under "error_code".
inline Answer authError(int status, const std::string& code, const std::string& message = "refused") {
  return Answer::json(status, {{"code", status}, {"error_code", code}, {"msg", message}});
}

// The backend client over a scripted transport, the sign-in fakes and the
// auth service over them, on a fake clock.
struct AuthFixture : ::testing::Test {
  // The loop keeps time by this clock, so the clock is declared first. The client and service
  // further down likewise depend on the fakes above them.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  std::shared_ptr<platform::testing::FakeWebSocketConnector> sockets =
      std::make_shared<platform::testing::FakeWebSocketConnector>();
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make(kBackendUrl, "anon-key", false), http, sockets, prefs);
  std::shared_ptr<platform::signin::RecordingAppleSignIn> apple =
      std::make_shared<platform::signin::RecordingAppleSignIn>();
  std::shared_ptr<platform::signin::RecordingGoogleSignIn> google =
      std::make_shared<platform::signin::RecordingGoogleSignIn>();
  // With markKey as translator, a translated message reads "tr:" plus its key, so tests don't
  // depend on wording.
  std::shared_ptr<SupabaseAuthService> service = SupabaseAuthService::create(
      {.client = client, .apple = apple, .google = google,
       .googleSettings = {"app-client-id", "server-client-id"}, .translate = markKey});

  // Signs the client in as `userId` (one scripted answer).
  void signInAs(const std::string& userId, bool anonymous) {
    // The answer is queued before the call that uses it. The user comes from this answer, not from
    // the fixed email and password. Clearing the log afterwards makes body(0) the first request
    // after the sign-in.
    http->enqueue(Answer::json(200, sessionJson(userId, anonymous)));
    auto f = anonymous ? client->auth().signInAnonymously() : client->auth().signInWithPassword("x@b.test", "pw");
    loop.runUntilIdle();
    ASSERT_FALSE(f.hasError());
    http->clearLog();
  }

  template <class T>
  T await(const tk::Future<T>& f) {
    loop.runUntilIdle();
    EXPECT_TRUE(f.isDone());
    if constexpr (std::is_void_v<T>) {
      f.get();
    } else {
      return f.get();
    }
  }

  // The path and query of each request, after the base address.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : http->requests()) out.push_back(r.method + " " + r.url.substr(std::string(kBackendUrl).size()));
    return out;
  }
  // Throws if there is no request `i` or its body isn't JSON, which includes an empty body.
  nlohmann::json body(std::size_t i) const { return nlohmann::json::parse(http->requests().at(i).body); }
};

}  // namespace quorvel::testing
