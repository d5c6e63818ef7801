/*
 * Percent-encodes text, splits absolute addresses into their parts and builds the shortened form
 * for messages. Encoding ends in appendEncoded, which looks each byte up in a table; the usual
 * sets of kept characters have tables built at compile time. Url::parse cuts from left to right,
 * first the scheme, then the authority, then path and query, and returns an error text at the
 * first thing it refuses. redactUrl goes through that parser. No state is kept between calls.
 */
#include "platform/http/url.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

std::string lowerCase(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string percentEncode(std::string_view text, std::string_view keep) {
  std::string out;
  // Each escape adds two bytes, so a quarter more is enough while at most one byte in eight is
  // escaped; beyond that the string grows.
  out.reserve(text.size() + text.size() / 4);
  appendPercentEncoded(out, text, keep);
  return out;
}

namespace {

using SafeTable = std::array<bool, 256>;

// Has an entry for each byte value, so a lookup needs no range check. Characters in keep are added
// to the unreserved ones and never remove any.
constexpr SafeTable makeSafeTable(std::string_view keep) {
  SafeTable table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                         c == '-' || c == '.' || c == '_' || c == '~';
  }
  // The cast matters where char is signed: a byte above 127 would give a negative index.
  for (char k : keep) table[static_cast<unsigned char>(k)] = true;
  return table;
}

constexpr SafeTable kUnreservedOnly = makeSafeTable("");
constexpr SafeTable kPathSafe = makeSafeTable("/");
constexpr SafeTable kQuerySafe = makeSafeTable(kQueryKeep);

// Counts first, grows the string once, then writes through a pointer. The text must not point into
// out, since growing may move its memory.
void appendEncoded(std::string& out, std::string_view text, const SafeTable& safe) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t unsafe = 0;
  for (const char c : text) unsafe += safe[static_cast<unsigned char>(c)] ? 0 : 1;
  // Names and values usually need no escaping: one copy.
  if (unsafe == 0) {
    out.append(text);
    return;
  }
  const std::size_t start = out.size();
  // An escaped byte takes three places instead of one: "a b&c" has 5 bytes and 2 escapes, so 9 are
  // added for "a%20b%26c".
  out.resize(start + text.size() + 2 * unsafe);
  char* p = out.data() + start;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (safe[c]) {
      *p++ = ch;
    } else {
      *p++ = '%';
      *p++ = kHex[c >> 4];
      *p++ = kHex[c & 0x0F];
    }
  }
}

}  // namespace

// The sets are compared by content, so a caller's own "/" also gets the ready table. Any other set
// costs building a table on each call.
void appendPercentEncoded(std::string& out, std::string_view text, std::string_view keep) {
  if (keep.empty()) return appendEncoded(out, text, kUnreservedOnly);
  if (keep == "/") return appendEncoded(out, text, kPathSafe);
  if (keep == kQueryKeep) return appendEncoded(out, text, kQuerySafe);
  appendEncoded(out, text, makeSafeTable(keep));
}

void appendQueryComponent(std::string& out, std::string_view text) { appendEncoded(out, text, kQuerySafe); }
// Keeps no extra characters, so a "/" in the segment becomes "%2F" and can't split it.
void appendPathSegment(std::string& out, std::string_view text) { appendEncoded(out, text, kUnreservedOnly); }

tl::expected<Url, std::string> Url::parse(std::string_view text) {
  Url url;
  const auto schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) return tl::make_unexpected(std::string("address without a scheme"));
  url.scheme = lowerCase(text.substr(0, schemeEnd));
  std::string_view defaultPort;
  if (url.scheme == "http" || url.scheme == "ws") {
    defaultPort = "80";
  } else if (url.scheme == "https" || url.scheme == "wss") {
    defaultPort = "443";
  } else {
    return tl::make_unexpected("unsupported scheme " + url.scheme);
  }
  auto rest = text.substr(schemeEnd + 3);
  const auto authorityEnd = rest.find_first_of("/?#");
  auto authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  // Looks at the authority only, so an "@" in the path or query is allowed.
  if (authority.find('@') != std::string_view::npos) return tl::make_unexpected(std::string("credentials in an address are refused"));
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return tl::make_unexpected(std::string("unterminated IPv6 address"));
    // For "[::1]:8080" the bracket closes at 4, so the host is the 3 characters from 1, "::1", and
    // ":8080" is left for the port.
    url.host = std::string(authority.substr(1, close - 1));
    auto after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return tl::make_unexpected(std::string("malformed authority"));
      url.port = std::string(after.substr(1));
    }
  } else {
    const auto colon = authority.rfind(':');
    // Without a colon the position is npos, and substr then takes the whole authority.
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) url.port = std::string(authority.substr(colon + 1));
  }
  if (url.host.empty()) return tl::make_unexpected(std::string("address without a host"));
  // Also covers "host:" with nothing after the colon.
  if (url.port.empty()) url.port = std::string(defaultPort);
  if (!std::all_of(url.port.begin(), url.port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return tl::make_unexpected(std::string("malformed port"));
  }
  // The fragment goes before the query is looked for, so a "?" inside it does not start one.
  const auto fragment = rest.find('#');
  if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
  const auto q = rest.find('?');
  url.path = std::string(rest.substr(0, q));
  // "/a?" and "/a" both end with an empty query.
  if (q != std::string_view::npos) url.query = std::string(rest.substr(q + 1));
  if (url.path.empty()) url.path = "/";
  return url;
}

std::string Url::redacted() const {
  const bool defaultPort = ((scheme == "http" || scheme == "ws") && port == "80") ||
                           ((scheme == "https" || scheme == "wss") && port == "443");
  // parse() took the brackets off an IPv6 host; they go back on so that its colons can't be
  // mistaken for the one before the port.
  const bool v6 = host.find(':') != std::string::npos;
  std::string out = scheme + "://" + (v6 ? "[" + host + "]" : host);
  if (!defaultPort) out += ":" + port;
  return out + path;
}

std::string redactUrl(std::string_view url) {
  auto parsed = Url::parse(url);
  if (parsed) return parsed->redacted();
  // Without a "?" the position is npos and the whole text is returned.
  const auto q = url.find('?');
  return std::string(url.substr(0, q));
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view reasonPhraseFor(int status) noexcept {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

}  // namespace platform
