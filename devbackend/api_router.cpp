/*
 * Unwraps a request that arrives as a JSON envelope and hands it to the first registered route
 * that fits its path and method. Patterns are split into segments once in add, and proxy splits
 * each incoming path the same way, so the two compare piece by piece. Envelope faults give 400, a
 * path known only under other methods 405, and an unknown path 404.
 */
#include "devbackend/api_router.hpp"

#include <fmt/format.h>

namespace devbackend {

namespace {

// Empty pieces are dropped, so /v2/items/ and /v2//items both give the segments v2 and items.
std::vector<std::string> splitPath(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start < path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

FunctionAnswer refusal(int status, std::string error, std::string message) {
  return FunctionAnswer{status, {{"error", std::move(error)}, {"message", std::move(message)}}};
}

}  // namespace

void ApiRouter::add(std::string method, std::string pattern, Handler handler) {
  _routes.push_back(Route{std::move(method), splitPath(pattern), std::move(handler)});
}

FunctionAnswer ApiRouter::proxy(const nlohmann::json& envelope, const AuthContext& auth) const {
  if (!envelope.is_object() || !envelope.contains("proxy_path") || !envelope["proxy_path"].is_string() ||
      !envelope.contains("proxy_method") || !envelope["proxy_method"].is_string()) {
    return refusal(400, "invalid_envelope", "proxy_path and proxy_method are required");
  }
  const std::string target = envelope["proxy_path"].get<std::string>();
  const std::string method = envelope["proxy_method"].get<std::string>();
  if (!target.starts_with("/v2/") || target.size() > 2048) return refusal(400, "invalid_envelope", "proxy_path must start with /v2/");
  if (method != "GET" && method != "POST" && method != "DELETE" && method != "PUT" && method != "PATCH") {
    return refusal(400, "invalid_envelope", "unsupported proxy_method");
  }
  ApiCall call;
  call.method = method;
  // This points at the caller's object, so a handler must not keep the ApiCall beyond the life of
  // that object.
  call.auth = &auth;
  const auto question = target.find('?');
  // Without a question mark find returns npos, and substr then takes the whole target as the path.
  call.path = target.substr(0, question);
  if (question != std::string::npos) call.query = parseQueryString(std::string_view{target}.substr(question + 1));
  if (envelope.contains("proxy_body")) {
    if (!envelope["proxy_body"].is_object() && !envelope["proxy_body"].is_null()) {
      return refusal(400, "invalid_envelope", "proxy_body must be an object");
    }
    call.body = envelope["proxy_body"];
  }
  // Handlers can rely on an object here, whether the body was left out or sent as null.
  if (call.body.is_null()) call.body = nlohmann::json::object();
  const auto segments = splitPath(call.path);
  bool pathKnown = false;
  // Registration order decides between overlapping patterns: /v2/items/new has to be added before
  // /v2/items/:id, or the second one takes its calls.
  for (const auto& route : _routes) {
    if (route.segments.size() != segments.size()) continue;
    std::map<std::string, std::string> params;
    bool matches = true;
    for (std::size_t i = 0; i < segments.size() && matches; ++i) {
      if (route.segments[i].starts_with(':')) {
        // Decoding comes after splitting, so an encoded slash stays inside its value instead of
        // starting a new segment. A segment that cannot be decoded makes the route not match.
        auto value = percentDecode(segments[i], false);
        if (!value) matches = false;
        else params[route.segments[i].substr(1)] = *value;
      } else {
        matches = route.segments[i] == segments[i];
      }
    }
    if (!matches) continue;
    // Set before the method is compared, which is how the end of the function tells 405 from 404.
    pathKnown = true;
    if (route.method != method) continue;
    call.params = std::move(params);
    return route.handler(call);
  }
  if (pathKnown) return refusal(405, "method_not_allowed", fmt::format("{} is not allowed on {}", method, call.path));
  return refusal(404, "not_found", fmt::format("No API route for {} {}", method, call.path.substr(0, 200)));
}

}  // namespace devbackend
