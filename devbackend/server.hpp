#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "devbackend/backend.hpp"

namespace devbackend {

struct ServerSettings {
  std::string address = "127.0.0.1";
  std::uint16_t port = 54321;
  bool logRequests = true;
  bool handleSignals = false;
};

class Session;

// The HTTP and WebSocket front of the backend (Boost.Beast): one thread runs
// every connection and the backend; stop() or SIGINT/SIGTERM ends it cleanly.
class Server {
 public:
  Server(ServerSettings settings, BackendSettings backendSettings, const tk::Clock& clock);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; returns the port (the chosen one when asked for 0).
  std::uint16_t listen();
  // Serves until stop() or a signal.
  void run();
  // Safe from any thread.
  void stop();

  [[nodiscard]] Backend& backend() { return *_backend; }
  [[nodiscard]] boost::asio::io_context& io() { return _io; }

  void track(const std::shared_ptr<Session>& session);
  [[nodiscard]] bool logRequests() const { return _settings.logRequests; }

 private:
  void accept();
  void shutdown();

  ServerSettings _settings;
  std::unique_ptr<Backend> _backend;
  boost::asio::io_context _io;
  boost::asio::ip::tcp::acceptor _acceptor;
  boost::asio::signal_set _signals;
  std::set<std::weak_ptr<Session>, std::owner_less<std::weak_ptr<Session>>> _sessions;
  bool _stopping = false;
};

}  // namespace devbackend
