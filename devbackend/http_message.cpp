/*
 * Builds and takes apart the plain values that stand for an HTTP exchange, apart from any socket
 * code. parseQueryString splits raw query text before decoding it through percentDecode, and
 * queryValue later searches pairs of that form. Lookups return views into the request's own
 * strings, so a result must not outlive the request or a change to its lists. Responses start from
 * a status, with or without a JSON body, and gain headers by chained calls.
 */
#include "devbackend/http_message.hpp"

#include <cctype>

namespace devbackend {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The first matching header wins; later values of a repeated name are reached only through the
// headers list.
std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoreCase(key, name)) return std::string_view{value};
  }
  return std::nullopt;
}

std::optional<std::string_view> HttpRequest::queryValue(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return std::string_view{value};
  }
  return std::nullopt;
}

HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json& body) {
  HttpResponse response;
  response.status = status;
  response.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  // The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw while the
  // answer is being built.
  response.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

HttpResponse HttpResponse::empty(int status) {
  HttpResponse response;
  response.status = status;
  return response;
}

HttpResponse& HttpResponse::withHeader(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both hex digits must exist: "%41" passes with i = 0 since 2 < 3 and gives 4 * 16 + 1 = 65,
      // 'A', while "%4" is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> parseQueryString(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (part.empty()) continue;
    // Only the first '=' separates: "a=b=c" gives key a and value b=c, and a part without '='
    // becomes a key with an empty value.
    const auto eq = part.find('=');
    const std::string_view rawKey = part.substr(0, eq);
    const std::string_view rawValue = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
    auto key = percentDecode(rawKey, true);
    auto value = percentDecode(rawValue, true);
    // A malformed escape keeps its raw text: the strict parsers downstream refuse it.
    pairs.emplace_back(key ? std::move(*key) : std::string{rawKey}, value ? std::move(*value) : std::string{rawValue});
  }
  return pairs;
}

}  // namespace devbackend
