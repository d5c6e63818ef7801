/*
 * Gives service tests common ground: a token source set by hand, a fixture that wires it and a
 * scripted HTTP client into a service context, and two ways to read futures. await() runs the loop
 * and returns the value, while errorOf() only inspects a future, so the loop must have run before
 * it.
 */
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/supabase/service_context.hpp"
#include "platform/testing/fake_http_client.hpp"

namespace platform::supabase::testing {

inline constexpr const char* kBaseUrl = "https://project.test";

// An access-token source the test sets by hand.
class FixedToken final : public AccessTokenProvider {
 public:
  // Read afresh at each call, so a test can change it between requests.
  std::optional<std::string> token;
  tk::Future<std::optional<std::string>> accessToken() override {
    return tk::Future<std::optional<std::string>>::value(token);
  }
  Now accessTokenNow() const override { return {true, token}; }
};

// The error of a failed future, as type E (a test failure if it is not).
template <class E, class T>
std::optional<E> errorOf(const tk::Future<T>& f) {
  if (!f.isDone()) {
    ADD_FAILURE() << "future not done";
    return std::nullopt;
  }
  try {
    f.get();
    ADD_FAILURE() << "future succeeded";
  } catch (const E& e) {
    // Returned by value as E: an error of a derived type loses its extra part.
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "other error: " << e.what();
  }
  return std::nullopt;
}

struct ServiceTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  std::shared_ptr<FixedToken> tokens = std::make_shared<FixedToken>();
  std::shared_ptr<ServiceContext> context = std::make_shared<ServiceContext>(
      ServiceContext{.url = kBaseUrl, .apiKey = "anon-key", .http = http, .tokens = tokens});

  template <class T>
  T await(const tk::Future<T>& f) {
    loop.runUntilIdle();
    // Does not stop the test, so get() below still runs on a future that is not done.
    EXPECT_TRUE(f.isDone());
    if constexpr (std::is_void_v<T>) {
      f.get();
    } else {
      return f.get();
    }
  }
};

}  // namespace platform::supabase::testing
