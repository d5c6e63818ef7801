/*
 * Gathers the program's settings in two steps. fromCommandLine() starts from the environment and
 * lets options overwrite it, then picks a data dir if none was given. resolveKeys() needs that
 * directory: it reads or creates the keys file there and fills only the keys that are still empty.
 */
#include "devbackend/settings.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

#include "devbackend/jwt.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

namespace {

// An unset variable and an empty one look the same to callers.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string{value} : std::string{};
}

}  // namespace

// With no XDG_DATA_HOME and HOME=/home/sam this gives /home/sam/.local/share/quorvel-devbackend;
// with neither set, the data lands under the working directory.
std::filesystem::path Settings::defaultDataDir() {
  if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty()) return std::filesystem::path{xdg} / "quorvel-devbackend";
  if (auto home = environment("HOME"); !home.empty()) {
    return std::filesystem::path{home} / ".local" / "share" / "quorvel-devbackend";
  }
  return std::filesystem::current_path() / "quorvel-devbackend-data";
}

std::string Settings::usage() {
  return "usage: quorvel-devbackend [--port N] [--data-dir DIR] [--seed FILE] [--anon-key KEY]\n"
         "                          [--jwt-secret SECRET] [--id-token-key KEY] [--quiet]\n"
         "  --port N           port on 127.0.0.1 (default 54321; 0 picks a free one)\n"
         "  --data-dir DIR     where the database, objects and keys live\n"
         "  --seed FILE        loads a fixture data set (skips what is already there)\n"
         "  --anon-key KEY     anonymous key (env QUORVEL_ANON_KEY)\n"
         "  --jwt-secret S     token signing secret (env QUORVEL_JWT_SECRET)\n"
         "  --id-token-key K   key test identity providers sign ID tokens with (env QUORVEL_ID_TOKEN_KEY)\n"
         "  --quiet            no request log\n";
}

// A repeated option keeps its last value. Parsing goes on after --help, so an unknown option
// behind it still yields an error.
tl::expected<Settings, std::string> Settings::fromCommandLine(const std::vector<std::string>& args) {
  Settings settings;
  settings.anonKey = environment("QUORVEL_ANON_KEY");
  settings.jwtSecret = environment("QUORVEL_JWT_SECRET");
  settings.idTokenKey = environment("QUORVEL_ID_TOKEN_KEY");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Advances the loop's own index, so the value is not read again as an option. It takes
    // whatever comes next: `--seed --quiet` sets the seed file to "--quiet". `arg` still refers to
    // the option, which the error text relies on.
    const auto value = [&]() -> tl::expected<std::string, std::string> {
      if (i + 1 >= args.size()) return tl::unexpected(fmt::format("{} needs a value", arg));
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      settings.showHelp = true;
    } else if (arg == "--quiet") {
      settings.logRequests = false;
    } else if (arg == "--port") {
      auto text = value();
      if (!text) return tl::unexpected(text.error());
      unsigned port = 0;
      auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), port);
      // from_chars stops at the first character that is no digit, so "80x" parses as 80 and is
      // caught by the pointer check. "-1" and an empty text fail outright, and 65536 is refused
      // before the cast could wrap it to 0.
      if (ec != std::errc{} || ptr != text->data() + text->size() || port > 65535) {
        return tl::unexpected(fmt::format("invalid port: {}", *text));
      }
      settings.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--data-dir") {
      auto text = value();
      if (!text) return tl::unexpected(text.error());
      settings.dataDir = *text;
    } else if (arg == "--seed") {
      auto text = value();
      if (!text) return tl::unexpected(text.error());
      settings.seed = *text;
    } else if (arg == "--anon-key") {
      auto text = value();
      if (!text) return tl::unexpected(text.error());
      settings.anonKey = *text;
    } else if (arg == "--jwt-secret") {
      auto text = value();
      if (!text) return tl::unexpected(text.error());
      settings.jwtSecret = *text;
    } else if (arg == "--id-token-key") {
      auto text = value();
      if (!text) return tl::unexpected(text.error());
      settings.idTokenKey = *text;
    } else {
      return tl::unexpected(fmt::format("unknown option: {}", arg));
    }
  }
  if (settings.dataDir.empty()) settings.dataDir = defaultDataDir();
  return settings;
}

// Keys set by option or environment are kept as they are and not written to the file, which holds
// a pair of its own.
tl::expected<void, std::string> Settings::resolveKeys() {
  std::error_code error;
  std::filesystem::create_directories(dataDir, error);
  if (error) return tl::unexpected(fmt::format("cannot create {}: {}", dataDir.string(), error.message()));
  ::chmod(dataDir.c_str(), 0700);
  const auto path = dataDir / "keys.json";
  nlohmann::json stored = nlohmann::json::object();
  if (std::filesystem::exists(path)) {
    std::ifstream in(path);
    stored = nlohmann::json::parse(in, nullptr, false);
    // A damaged file is an error rather than a reason to start afresh, since a new secret would
    // invalidate tokens signed with the old one.
    if (stored.is_discarded() || !stored.is_object()) return tl::unexpected(fmt::format("{} is not valid JSON", path.string()));
  }
  bool changed = false;
  // Only a missing or non-text entry is replaced; other entries of the file survive the rewrite.
  if (!stored.contains("jwt_secret") || !stored["jwt_secret"].is_string()) {
    // 48 random bytes encode to 64 base64url characters without padding.
    const auto bytes = tk::randomBytes(48);
    stored["jwt_secret"] = tk::base64UrlEncode(std::span<const std::uint8_t>{bytes});
    changed = true;
  }
  if (jwtSecret.empty()) jwtSecret = stored["jwt_secret"].get<std::string>();
  if (!stored.contains("anon_key") || !stored["anon_key"].is_string()) {
    // Shaped like the hosted backend's anonymous key: a token of the "anon" role.
    stored["anon_key"] = Jwt::sign({{"iss", "quorvel-devbackend"}, {"role", "anon"}, {"ref", tk::uuidV4()}},
                                   stored["jwt_secret"].get<std::string>());
    changed = true;
  }
  if (anonKey.empty()) anonKey = stored["anon_key"].get<std::string>();
  if (changed) {
    // Written beside the real file and then renamed over it, so an interrupted write cannot leave
    // half a keys.json.
    const auto temporary = dataDir / "keys.json.part";
    {
      // The inner scope closes the stream before the rename.
      std::ofstream out(temporary, std::ios::trunc);
      ::chmod(temporary.c_str(), 0600);
      out << stored.dump(2) << "\n";
      if (!out.flush()) return tl::unexpected(fmt::format("cannot write {}", temporary.string()));
    }
    std::filesystem::rename(temporary, path, error);
    if (error) return tl::unexpected(fmt::format("cannot write {}: {}", path.string(), error.message()));
  }
  ::chmod(path.c_str(), 0600);
  return {};
}

}  // namespace devbackend
