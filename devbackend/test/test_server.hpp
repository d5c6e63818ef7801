#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devbackend/backend.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {
class Server;
}  // namespace devbackend

// Asio stays behind the server's own header: the tests that start a server only hold it.
namespace devbackend::testing {

// A wall clock the test moves by hand; safe to read from the server's thread.
class ManualClock final : public tk::Clock {
 public:
  // Starts at the real time so that clients with a real clock agree about expiries.
  WallTime now() const override { return _start + std::chrono::nanoseconds{_offset.load()}; }
  Monotonic monotonic() const override { return Monotonic{_offset.load()}; }
  bool isRealTime() const override { return false; }
  void advance(std::chrono::nanoseconds by) { _offset += by.count(); }

 private:
  const WallTime _start = std::chrono::time_point_cast<WallTime::duration>(std::chrono::system_clock::now());
  std::atomic<std::int64_t> _offset{0};
};

struct Reply {
  long status = 0;
  std::string body;
  std::map<std::string, std::string> headers;
  [[nodiscard]] nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

struct Session {
  std::string accessToken;
  std::string refreshToken;
  std::string userId;
};

inline constexpr const char* kAnonKey = "test-anon-key";
inline constexpr const char* kIdTokenKey = "test-id-token-key";

// The backend on 127.0.0.1 with a free port, on its own thread, over a fresh data dir.
class TestServer {
 public:
  // `setup` runs on the test's thread before the server starts serving (seeding tables).
  explicit TestServer(std::function<void(Backend&)> setup = {}, std::size_t maxObjectBytes = 1024 * 1024);
  ~TestServer();

  [[nodiscard]] std::uint16_t port() const { return _port; }
  [[nodiscard]] std::string url(const std::string& path) const;
  [[nodiscard]] const std::filesystem::path& dataDir() const { return _dir; }
  ManualClock& clock() { return _clock; }

  // One request with the anonymous key, and the bearer token when given.
  Reply request(const std::string& method, const std::string& path, const std::string& body = {},
                const std::string& token = {}, std::vector<std::string> headers = {}) const;
  Reply rest(const std::string& method, const std::string& path, const nlohmann::json& body, const Session& session,
             std::vector<std::string> headers = {}) const;

  // Runs `work` on the server's thread and waits for it (what an operator does beside the requests).
  void onServerThread(const std::function<void(Backend&)>& work);

  Session signUpAnonymously() const;
  Session signUp(const std::string& email, const std::string& password) const;
  static Session sessionOf(const Reply& reply);

 private:
  ManualClock _clock;
  std::filesystem::path _dir;
  std::unique_ptr<Server> _server;
  std::thread _thread;
  std::uint16_t _port = 0;
};

}  // namespace devbackend::testing
