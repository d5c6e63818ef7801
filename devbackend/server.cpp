/*
 * Runs the accept loop, the signal wait and the shutdown on one io_context. listen() must come
 * before run(), as it binds the port and queues the first accept. stop() only posts shutdown() to
 * that context, so the session set and the stopping flag are changed by its handlers and need no
 * lock.
 */
#include "devbackend/server.hpp"

#include <boost/asio/post.hpp>

#include <csignal>

#include "devbackend/session.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Server::Server(ServerSettings settings, BackendSettings backendSettings, const tk::Clock& clock)
    : _settings(std::move(settings)), _acceptor(_io), _signals(_io) {
  // Built in the body because _backend is declared before _io, whose executor it needs.
  _backend = std::make_unique<Backend>(std::move(backendSettings), clock, _io.get_executor());
}

Server::~Server() {
  // Members are destroyed in reverse order, _io before _backend, so the workers have to end here.
  _backend->stopWorkers();
  _sessions.clear();
}

std::uint16_t Server::listen() {
  const tcp::endpoint endpoint{asio::ip::make_address(_settings.address), _settings.port};
  _acceptor.open(endpoint.protocol());
  _acceptor.set_option(asio::socket_base::reuse_address(true));
  _acceptor.bind(endpoint);
  _acceptor.listen(asio::socket_base::max_listen_connections);
  accept();
  return _acceptor.local_endpoint().port();
}

void Server::accept() {
  _acceptor.async_accept(_io, [this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      // Queues the next accept after a failed one; otherwise a single error would end accepting
      // for good.
      if (!_stopping && ec != asio::error::operation_aborted) accept();
      return;
    }
    startHttpSession(std::move(socket), *this);
    accept();
  });
}

void Server::track(const std::shared_ptr<Session>& session) {
  // Entries of ended sessions are swept whenever a new one arrives.
  for (auto it = _sessions.begin(); it != _sessions.end();) {
    if (it->expired()) it = _sessions.erase(it);
    else ++it;
  }
  _sessions.insert(session);
}

void Server::run() {
  if (_settings.handleSignals) {
    _signals.add(SIGINT);
    _signals.add(SIGTERM);
    _signals.async_wait([this](boost::system::error_code ec, int) {
      if (!ec) {
        tk::Log::console("stopping");
        shutdown();
      }
    });
  }
  // A handler that throws must not take the whole server down.
  while (true) {
    try {
      _io.run();
      // A normal return means no work is left; after an exception the loop simply calls run()
      // again.
      return;
    } catch (const std::exception& error) {
      tk::Log::console("[server] handler failed: {}", error.what());
    }
  }
}

void Server::stop() {
  asio::post(_io, [this] { shutdown(); });
}

void Server::shutdown() {
  if (_stopping) return;
  _stopping = true;
  boost::system::error_code ignored;
  _acceptor.close(ignored);
  _signals.cancel(ignored);
  for (const auto& weak : _sessions) {
    if (auto session = weak.lock()) session->close();
  }
  _sessions.clear();
}

}  // namespace devbackend
