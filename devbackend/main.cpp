// quorvel-devbackend: the hosted backend's protocols over SQLite, on loopback.
#include <iostream>
#include <string>
#include <vector>

#include "devbackend/seed_loader.hpp"
#include "devbackend/server.hpp"
#include "devbackend/settings.hpp"
#include "toolkit/base/logger.hpp"

// Exits with 2 for a command line that does not parse, with 1 when resolving keys, seeding or
// running the server fails, and with 0 after the help text or a normal stop.
int main(int argc, char** argv) {
  using namespace devbackend;
  auto settings = Settings::fromCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!settings) {
    std::cerr << settings.error() << "\n" << Settings::usage();
    return 2;
  }
  if (settings->showHelp) {
    std::cout << Settings::usage();
    return 0;
  }
  if (auto keys = settings->resolveKeys(); !keys) {
    std::cerr << keys.error() << "\n";
    return 1;
  }
  try {
    // Declared before the server, so it is destroyed after it.
    tk::SystemClock clock;
    BackendSettings backendSettings;
    backendSettings.dataDir = settings->dataDir;
    backendSettings.auth.anonKey = settings->anonKey;
    backendSettings.auth.jwtSecret = settings->jwtSecret;
    backendSettings.auth.idTokenKey = settings->idTokenKey;
    ServerSettings serverSettings;
    serverSettings.port = settings->port;
    serverSettings.logRequests = settings->logRequests;
    serverSettings.handleSignals = true;
    Server server(serverSettings, backendSettings, clock);
    // Seeding goes straight to the backend and comes before listen(), so the seeded users exist by
    // the time a client can connect.
    if (settings->seed) {
      auto users = SeedLoader::load(server.backend(), *settings->seed);
      if (!users) {
        std::cerr << "seed: " << users.error() << "\n";
        return 1;
      }
      for (const auto& user : *users) {
        tk::Log::console("seed: user {} {}", user.email, user.created ? "created" : "already there");
      }
    }
    const auto port = server.listen();
    tk::Log::console("data in {}", settings->dataDir.string());
    // Prints the port that listen() returned rather than the one in the settings; std::endl
    // flushes, so a process reading through a pipe sees the line at once.
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;
    server.run();
    tk::Log::console("stopped");
  } catch (const std::exception& error) {
    std::cerr << "quorvel-devbackend: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
