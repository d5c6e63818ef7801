/*
 * Finds the backend's address and anonymous key in the environment or a JSON file and checks them.
 * load picks the source, fromEnvironment and fromFile read the two texts, and both end in make, so
 * the same checks apply wherever the values came from. Failures come back as text in the
 * expected's error.
 */
#include "platform/supabase/supabase_settings.hpp"

#include <cstdlib>
#include <fstream>

#include "platform/http/url.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

namespace {
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Exact text comparison: other names or addresses of this machine count as remote and need https
// or the explicit permission.
bool isLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }
}  // namespace

tl::expected<SupabaseSettings, std::string> SupabaseSettings::make(std::string url, std::string anonKey,
                                                                   bool allowInsecureHttp) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // The trailing slashes are gone by now; request paths are appended starting with "/", and one
  // left here would be doubled.
  auto parsed = Url::parse(url);
  if (!parsed) return tl::make_unexpected("backend address: " + parsed.error());
  if (parsed->scheme != "http" && parsed->scheme != "https") {
    return tl::make_unexpected(std::string("backend address: not an http(s) address"));
  }
  // Paths are added to the end of this text, so they would land inside a query or fragment.
  if (!parsed->query.empty() || url.find('#') != std::string::npos) {
    return tl::make_unexpected(std::string("backend address: no query or fragment expected"));
  }
  if (parsed->scheme == "http" && !isLoopback(parsed->host) && !allowInsecureHttp) {
    return tl::make_unexpected("backend address: plain http to " + parsed->host +
                               " would send tokens in the clear; use https");
  }
  if (anonKey.empty()) return tl::make_unexpected(std::string("anonymous key missing"));
  return SupabaseSettings{std::move(url), std::move(anonKey)};
}

tl::expected<SupabaseSettings, std::string> SupabaseSettings::fromEnvironment() {
  auto url = env("QUORVEL_BACKEND_URL");
  auto key = env("QUORVEL_ANON_KEY");
  if (!url || !key) return tl::make_unexpected(std::string("QUORVEL_BACKEND_URL and QUORVEL_ANON_KEY are not both set"));
  // Only the exact value "1" permits plain http; unset, "true" or "yes" do not.
  return make(*url, *key, env("QUORVEL_BACKEND_ALLOW_INSECURE") == "1");
}

tl::expected<SupabaseSettings, std::string> SupabaseSettings::fromFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return tl::make_unexpected("cannot read settings file " + path.string());
  // Malformed JSON gives a discarded value instead of an exception, and the object test below
  // catches it along with arrays and plain values.
  auto json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) return tl::make_unexpected("settings file " + path.string() + " is not a JSON object");
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto url = text("backend_url");
  auto key = text("anon_key");
  if (!url || !key) return tl::make_unexpected("settings file " + path.string() + " lacks backend_url or anon_key");
  const bool insecure = json.value("allow_insecure_http", false);
  return make(*url, *key, insecure);
}

tl::expected<SupabaseSettings, std::string> SupabaseSettings::load(const std::optional<std::filesystem::path>& file) {
  // The environment wins only when both variables are set; with just one, the files are tried.
  // Once a source is chosen its error is final: a bad address in the environment does not lead on
  // to a file. A file passed by the caller goes before the one named by the environment.
  if (env("QUORVEL_BACKEND_URL") && env("QUORVEL_ANON_KEY")) return fromEnvironment();
  if (file) return fromFile(*file);
  if (auto named = env("QUORVEL_SETTINGS_FILE")) return fromFile(*named);
  return tl::make_unexpected(
      std::string("no backend settings: set QUORVEL_BACKEND_URL and QUORVEL_ANON_KEY, or QUORVEL_SETTINGS_FILE"));
}

}  // namespace platform::supabase
