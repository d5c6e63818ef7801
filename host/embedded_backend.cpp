/*
 * Runs the development backend inside this process. start resolves the keys, builds the server,
 * loads the seed if one is given, and only then binds and serves on a separate thread. Failures
 * before serving begins come back as an error string; destroying the returned object stops the
 * server and joins its thread.
 */
#include "host/embedded_backend.hpp"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "devbackend/seed_loader.hpp"
#include "devbackend/server.hpp"
#include "devbackend/settings.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/logger.hpp"

namespace host {

namespace embedded_backend_detail {

// Owns the server, its clock and its thread. _clock is declared before _server, so the clock
// passed to the server is destroyed after it.
class RunningBackend final : public EmbeddedBackend {
 public:
  RunningBackend(const devbackend::Settings& keys, const devbackend::ServerSettings& serverSettings)
      : _anonKey(keys.anonKey) {
    devbackend::BackendSettings backendSettings;
    backendSettings.dataDir = keys.dataDir;
    backendSettings.auth.anonKey = keys.anonKey;
    backendSettings.auth.jwtSecret = keys.jwtSecret;
    backendSettings.auth.idTokenKey = keys.idTokenKey;
    _server = std::make_unique<devbackend::Server>(serverSettings, std::move(backendSettings), _clock);
  }

  ~RunningBackend() override {
    // The thread is not joinable if serve never got that far, for example after a failed seed.
    // Otherwise it must be joined here, as destroying a joinable std::thread terminates the
    // process.
    if (_thread.joinable()) {
      _server->stop();
      _thread.join();
    }
  }

  RunningBackend(const RunningBackend&) = delete;
  RunningBackend& operator=(const RunningBackend&) = delete;

  devbackend::Server& server() { return *_server; }

  // Binds, then serves on a thread of its own.
  void serve() {
    _port = _server->listen();
    _thread = std::thread([server = _server.get()] {
      // An exception leaving a thread's function would terminate the process, so it is logged
      // here.
      try {
        server->run();
      } catch (const std::exception& error) {
        tk::Log::console("embedded backend stopped: {}", error.what());
      }
    });
  }

  [[nodiscard]] std::string url() const override { return "http://127.0.0.1:" + std::to_string(_port); }
  [[nodiscard]] std::string anonKey() const override { return _anonKey; }

 private:
  tk::SystemClock _clock;
  std::string _anonKey;
  std::unique_ptr<devbackend::Server> _server;
  std::uint16_t _port = 0;
  std::thread _thread;
};

}  // namespace embedded_backend_detail

tl::expected<std::unique_ptr<EmbeddedBackend>, std::string> EmbeddedBackend::start(std::filesystem::path dataDirectory,
                                                                                 std::filesystem::path seed) {
  // The keys are made once and kept with the data (owner-only), as the
  // standalone backend keeps them, so sessions survive a restart.
  devbackend::Settings keys;
  keys.dataDir = std::move(dataDirectory);
  if (auto resolved = keys.resolveKeys(); !resolved) return tl::unexpected(resolved.error());

  devbackend::ServerSettings serverSettings;
  serverSettings.address = "127.0.0.1";
  // Port 0 lets the system pick a free one, which listen returns.
  serverSettings.port = 0;
  serverSettings.logRequests = false;
  serverSettings.handleSignals = false;
  try {
    auto backend = std::make_unique<embedded_backend_detail::RunningBackend>(keys, serverSettings);
    // Seeding comes before serve, so no request meets half-loaded data. An empty path skips it.
    if (!seed.empty()) {
      auto users = devbackend::SeedLoader::load(backend->server().backend(), seed);
      if (!users) return tl::unexpected("seed " + seed.string() + ": " + users.error());
    }
    backend->serve();
    return std::unique_ptr<EmbeddedBackend>(std::move(backend));
  } catch (const std::exception& error) {
    return tl::unexpected(std::string("the embedded backend did not start: ") + error.what());
  }
}

}  // namespace host
