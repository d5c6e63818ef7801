#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace devbackend {

// The program's settings: command line first, then the environment, then the
// data dir's keys file; keys still missing are generated and kept there (0600).
struct Settings {
  std::uint16_t port = 54321;
  std::filesystem::path dataDir;
  std::optional<std::filesystem::path> seed;
  std::string anonKey;
  std::string jwtSecret;
  std::string idTokenKey;
  bool logRequests = true;
  bool showHelp = false;

  static tl::expected<Settings, std::string> fromCommandLine(const std::vector<std::string>& args);
  // Fills anonKey and jwtSecret from the keys file, generating and saving what is missing.
  tl::expected<void, std::string> resolveKeys();

  static std::filesystem::path defaultDataDir();
  static std::string usage();
};

}  // namespace devbackend
