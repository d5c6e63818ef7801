#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http/beast_web_socket_connector.hpp"
#include "platform/http/web_socket.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/stream.hpp"

namespace host::testing {

// Runs `loop` until `done` holds, or fails after `limit` of real time: the
// page's server answers from its own thread, so the loop waits on its posts
// (and on one more, at the limit, which ends the wait).
inline bool waitFor(tk::EventLoop& loop, const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  if (done()) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::mutex mutex;
  std::condition_variable finished;
  bool over = false;
  tk::EventLoop::KeepAlive keep(loop);
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!finished.wait_until(lock, deadline, [&] { return over; })) loop.postFromAnyThread([] {});
  });
  loop.runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
  {
    std::lock_guard lock(mutex);
    over = true;
  }
  finished.notify_one();
  watchdog.join();
  return done();
}

// A page as a test drives it: a WebSocket to the host that records every message.
struct PageClient {
  std::shared_ptr<platform::WebSocket> socket;
  std::vector<nlohmann::json> received;
  std::exception_ptr error;
  bool closed = false;
  tk::StreamSubscription<std::string> subscription;

  void listen() {
    subscription = socket->messages().listen(
        [this](const std::string& text) { received.push_back(nlohmann::json::parse(text)); },
        [this](std::exception_ptr e) {
          error = e;
          closed = true;
        },
        [this] { closed = true; });
  }

  void send(const nlohmann::json& message) { socket->send(message.dump()); }

  [[nodiscard]] std::vector<nlohmann::json> ofType(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const auto& m : received) {
      if (m.value("type", "") == type) out.push_back(m);
    }
    return out;
  }
  [[nodiscard]] std::size_t count(const std::string& type) const { return ofType(type).size(); }
};

}  // namespace host::testing
