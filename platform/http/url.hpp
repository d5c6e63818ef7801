#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tl/expected.hpp"
#include "toolkit/base/percent_decoding.hpp"

namespace platform {

// The parts of an absolute http(s) or ws(s) address.
struct Url {
  std::string scheme;  // lower case
  std::string host;    // without brackets for IPv6
  std::string port;    // explicit or the scheme's default
  std::string path;    // "/" when absent
  std::string query;   // without the "?"

  // "http", "https", "ws" or "wss" with a host; anything else is refused.
  static tl::expected<Url, std::string> parse(std::string_view text);

  [[nodiscard]] bool isSecure() const noexcept { return scheme == "https" || scheme == "wss"; }
  // Path and query, as a request line carries them.
  [[nodiscard]] std::string target() const { return query.empty() ? path : path + "?" + query; }
  // Scheme, host and path: what may appear in messages (the query may hold a key).
  [[nodiscard]] std::string redacted() const;
};

// Percent-encodes every byte outside RFC 3986's unreserved set, plus those in
// `keep`.
std::string percentEncode(std::string_view text, std::string_view keep = {});
// The same, appended to `out`.
void appendPercentEncoded(std::string& out, std::string_view text, std::string_view keep = {});
// A path segment: a "/" inside it is encoded.
inline std::string encodePathSegment(std::string_view segment) { return percentEncode(segment); }
// A path of segments: each encoded, the "/" between them kept.
inline std::string encodePath(std::string_view path) { return percentEncode(path, "/"); }
// A query name or value: "&", "=", "+", "#" and the like are encoded; the
// characters "*,():" that query languages read stay literal (they cannot end
// a parameter).
inline constexpr std::string_view kQueryKeep = "*,():";
inline std::string encodeQueryComponent(std::string_view text) { return percentEncode(text, kQueryKeep); }
// Appending forms of the two above, for addresses built piece by piece.
void appendQueryComponent(std::string& out, std::string_view text);
void appendPathSegment(std::string& out, std::string_view text);

// Decodes %XX sequences ("+" stays "+"); nothing on a malformed sequence.
using tk::percentDecode;

// The standard reason phrase of a status ("Not Found"), or "" when unknown.
std::string_view reasonPhraseFor(int status) noexcept;

// The address with what a message may show (see Url::redacted); the text
// itself when it does not parse.
std::string redactUrl(std::string_view url);

}  // namespace platform
