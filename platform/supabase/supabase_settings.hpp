#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tl/expected.hpp"

namespace platform::supabase {

// Where the backend is and its anonymous key: run settings, never literals.
// From the environment (QUORVEL_BACKEND_URL, QUORVEL_ANON_KEY) or from a JSON
// settings file {"backend_url": "...", "anon_key": "..."}. Plain http is taken
// only for a loopback host (the local backend) unless the settings allow it
// (QUORVEL_BACKEND_ALLOW_INSECURE=1, or "allow_insecure_http": true), since
// tokens travel with every request.
struct SupabaseSettings {
  std::string url;  // without a trailing "/"
  std::string anonKey;

  static tl::expected<SupabaseSettings, std::string> fromEnvironment();
  static tl::expected<SupabaseSettings, std::string> fromFile(const std::filesystem::path& path);
  // The environment when it names both; else the file given, else the one
  // QUORVEL_SETTINGS_FILE names.
  static tl::expected<SupabaseSettings, std::string> load(const std::optional<std::filesystem::path>& file = std::nullopt);
  // Checks and normalizes the two values.
  static tl::expected<SupabaseSettings, std::string> make(std::string url, std::string anonKey, bool allowInsecureHttp);
};

}  // namespace platform::supabase
