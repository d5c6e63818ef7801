/*
 * Turns segment metas and session states into JSON text and back, keeps the session state in the
 * standard defaults, and holds the timestamp and text-length helpers. Decoding is all or nothing:
 * one missing or mistyped field gives none instead of a half-filled value. Encoding gives none for
 * strings that are not valid UTF-8; text that went through cutToUtf16Units() is valid.
 */
#include "frameworks/vorlix_analytics/replay_segment_meta.hpp"

#include <date/date.h>

#include <sstream>

#include "platform/uikit/standard_defaults.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {

namespace replay_segment_meta_detail {

using nlohmann::json;

// Reads `key` of the object as T; none when missing or of another JSON type.
template <class T>
bool read(const json& object, const char* key, T& out) {
  // `out` is untouched on failure. An integer field takes 3 but not 3.0, while a double takes
  // both.
  auto it = object.find(key);
  if (it == object.end()) return false;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return false;
    out = it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    if (!it->is_number_integer()) return false;
    out = it->template get<std::int64_t>();
  } else {
    if (!it->is_number()) return false;
    out = it->template get<double>();
  }
  return true;
}

// The `false` turns parse exceptions off, so bad text comes back as a discarded value. Valid JSON
// that is no object, such as [1], is refused too.
std::optional<json> parse(std::string_view text) {
  auto value = json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// dump() throws on a string that is not valid UTF-8.
std::optional<std::string> dump(const json& value) {
  try {
    return value.dump();
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace replay_segment_meta_detail

namespace rsm = replay_segment_meta_detail;

std::optional<std::string> ReplaySegmentMeta::encode() const {
  // Starting from json::array() writes an empty list as [], not as null, which decode() would
  // refuse.
  rsm::json screensJson = rsm::json::array();
  for (const auto& s : screens) screensJson.push_back({{"t", s.t}, {"name", s.name}});
  rsm::json touchesJson = rsm::json::array();
  for (const auto& t : touches) touchesJson.push_back({{"t", t.t}, {"x", t.x}, {"y", t.y}});
  return rsm::dump({{"sessionId", sessionId},
                    {"seq", seq},
                    {"kind", kind},
                    {"runtime", runtime},
                    {"startedAt", startedAt},
                    {"endedAt", endedAt},
                    {"sentAt", sentAt},
                    {"width", width},
                    {"height", height},
                    {"screens", std::move(screensJson)},
                    {"touches", std::move(touchesJson)}});
}

// Checks presence and type, not ranges; unknown keys are ignored.
std::optional<ReplaySegmentMeta> ReplaySegmentMeta::decode(std::string_view text) {
  const auto object = rsm::parse(text);
  if (!object) return std::nullopt;
  ReplaySegmentMeta meta;
  if (!rsm::read(*object, "sessionId", meta.sessionId) || !rsm::read(*object, "seq", meta.seq) ||
      !rsm::read(*object, "kind", meta.kind) || !rsm::read(*object, "runtime", meta.runtime) ||
      !rsm::read(*object, "startedAt", meta.startedAt) || !rsm::read(*object, "endedAt", meta.endedAt) ||
      !rsm::read(*object, "sentAt", meta.sentAt) || !rsm::read(*object, "width", meta.width) ||
      !rsm::read(*object, "height", meta.height)) {
    return std::nullopt;
  }
  const auto screens = object->find("screens");
  const auto touches = object->find("touches");
  if (screens == object->end() || !screens->is_array() || touches == object->end() || !touches->is_array()) {
    return std::nullopt;
  }
  // One bad entry refuses the whole meta, not just that entry.
  for (const auto& entry : *screens) {
    Screen screen;
    if (!entry.is_object() || !rsm::read(entry, "t", screen.t) || !rsm::read(entry, "name", screen.name)) {
      return std::nullopt;
    }
    meta.screens.push_back(std::move(screen));
  }
  for (const auto& entry : *touches) {
    Touch touch;
    if (!entry.is_object() || !rsm::read(entry, "t", touch.t) || !rsm::read(entry, "x", touch.x) ||
        !rsm::read(entry, "y", touch.y)) {
      return std::nullopt;
    }
    meta.touches.push_back(touch);
  }
  return meta;
}

std::optional<std::string> ReplaySessionState::encode() const {
  return rsm::dump({{"sessionId", sessionId}, {"nextSeq", nextSeq}, {"recordedSeconds", recordedSeconds}});
}

std::optional<ReplaySessionState> ReplaySessionState::decode(std::string_view text) {
  const auto object = rsm::parse(text);
  if (!object) return std::nullopt;
  ReplaySessionState state;
  if (!rsm::read(*object, "sessionId", state.sessionId) || !rsm::read(*object, "nextSeq", state.nextSeq) ||
      !rsm::read(*object, "recordedSeconds", state.recordedSeconds)) {
    return std::nullopt;
  }
  return state;
}

// A missing key and unreadable data look the same to the caller.
std::optional<ReplaySessionState> loadSessionState(std::string_view key) {
  const auto data = ios::StandardDefaults::standard().data(key);
  if (!data) return std::nullopt;
  return ReplaySessionState::decode(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

// If encoding fails, the value stored before stays in place.
void saveSessionState(std::string_view key, const ReplaySessionState& state) {
  const auto text = state.encode();
  if (!text) return;
  ios::StandardDefaults::standard().setData(key, ios::StandardDefaults::Data(text->begin(), text->end()));
}

// The millisecond precision is what makes %T print three fraction digits: 1.2349 s after the epoch
// gives 1970-01-01T00:00:01.234Z.
std::string formatReplayTimestamp(std::chrono::system_clock::time_point at) {
  return date::format("%FT%TZ", std::chrono::floor<std::chrono::milliseconds>(at));
}

std::optional<std::chrono::system_clock::time_point> parseReplayTimestamp(std::string_view text) {
  // The exact shape only: 24 characters, three fraction digits, "Z".
  if (text.size() != 24 || text[19] != '.' || text[23] != 'Z') return std::nullopt;
  for (std::size_t i : {20u, 21u, 22u}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  std::istringstream in{std::string(text)};
  date::sys_time<std::chrono::milliseconds> at;
  in >> date::parse("%FT%TZ", at);
  if (in.fail()) return std::nullopt;
  // Formatting back leaves only the one spelling formatReplayTimestamp() writes, whatever else the
  // stream parser accepts.
  if (formatReplayTimestamp(at) != text) return std::nullopt;
  return at;
}

// Copies whole code points while they fit, counting two units above U+FFFF and one otherwise, so a
// surrogate pair is never split. For "a", U+1F600, "b" and a limit of 2 the result is "a", as the
// second character would bring the count to 3.
std::string cutToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::string out;
  std::size_t units = 0;
  std::size_t i = 0;
  // The bounds check makes a sequence cut off by the end of the text invalid instead of reading
  // past it.
  auto cont = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      length = 1;
      cp = b;
    } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      length = 2;
      // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      // Well-formed bytes can still be invalid: E0 80 80 is an overlong 0 and ED A0 80 the
      // surrogate 0xD800. Length 0 marks both.
      length = (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ? 3 : 0;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      // Refuses overlong forms and values past the last code point, such as F4 90 80 80, which
      // gives 0x110000.
      length = (cp >= 0x10000 && cp <= 0x10FFFF) ? 4 : 0;
    }
    // The length matters as well: a refused F4 90 80 80 leaves a large `cp`, but its replacement
    // takes one unit.
    const std::size_t need = cp >= 0x10000 && length == 4 ? 2 : 1;
    if (units + need > maxUnits) break;
    units += need;
    if (length == 0) {
      // Writes U+FFFD and skips a single byte, so a valid character after a bad lead byte
      // survives. E0 80 80 becomes three replacements, and the output can have more bytes than the
      // input.
      out += "\xEF\xBF\xBD";
      i += 1;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace vorlix::native
