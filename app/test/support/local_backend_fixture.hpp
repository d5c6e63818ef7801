#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/test/support/local_backend_client.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/http/web_socket_connector.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel::testing {

// The local backend on a free loopback port, with a test clock that starts at
// the server's time; `advance` moves both so tokens expire for both at once.
template <class Base = ::testing::Test>
class LocalBackendFixture : public Base {
 protected:
  devbackend::testing::TestServer server;
  tk::FakeClock clock{std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now())};
  tk::EventLoop loop{clock};
  AnalyticsTestScope analytics;
  std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::CurlHttpClient>();

  // A request still in flight holds the coroutines awaiting it, and through
  // them the managers and the client that started it: let every one land
  // before the loop goes. Tests close the sockets they open.
  ~LocalBackendFixture() override { loop.runUntil([] { return false; }); }

  // A client of its own device (preferences), on the fixture's HTTP client.
  std::shared_ptr<platform::supabase::SupabaseClient> makeClient(
      std::shared_ptr<tk::PreferencesStore> prefs,
      std::shared_ptr<platform::WebSocketConnector> sockets =
          std::make_shared<platform::testing::FakeWebSocketConnector>()) {
    return localBackendClient(server, std::move(prefs), http, std::move(sockets));
  }

  template <class T>
  T await(const tk::Future<T>& future) {
    return tk::testing::awaitDone(loop, future);
  }

  void advance(std::chrono::nanoseconds by) {
    clock.advance(by);
    server.clock().advance(by);
  }
};

}  // namespace quorvel::testing
