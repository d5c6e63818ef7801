#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "toolkit/base/json.hpp"

namespace simdjson::dom {
class element;
class parser;
}  // namespace simdjson::dom

namespace tk {

// Decodes JSON text into nlohmann values about twice as fast as nlohmann's own
// parser, giving the same value: the text is parsed with simdjson and copied
// into the value; non-negative integers become unsigned numbers and a repeated
// key keeps its last value, as nlohmann's parser does. A text simdjson refuses
// (an integer beyond 64 bits, nesting deeper than 1024) is handed to nlohmann's
// parser, so what one accepts the other does too.
//
// One decoder keeps its buffers between texts (up to a retained capacity), so a
// caller that decodes many small answers keeps one; it is not thread-safe.
class JsonTextDecoder {
 public:
  // Buffers grown past this for one large text are released after it: they
  // take about fifteen times the text's size.
  static constexpr std::size_t kRetainedCapacity = std::size_t{64} << 10;

  explicit JsonTextDecoder(std::size_t retainedCapacity = kRetainedCapacity);
  ~JsonTextDecoder();
  JsonTextDecoder(JsonTextDecoder&&) noexcept;
  JsonTextDecoder& operator=(JsonTextDecoder&&) noexcept;

  // Throws nlohmann's parse_error when the text is not JSON.
  template <class BasicJson = nlohmann::json>
  BasicJson decode(std::string_view text);

  // One value of a simdjson document. With `nulledText`, a member of that name
  // holding a text becomes null in the outermost object (a reader that does
  // not need a large text is spared its copy).
  template <class BasicJson = nlohmann::json>
  static BasicJson fromElement(const simdjson::dom::element& element, std::string_view nulledText = {});

 private:
  std::size_t _retainedCapacity;
  std::unique_ptr<simdjson::dom::parser> _parser;
};

extern template nlohmann::json JsonTextDecoder::decode<nlohmann::json>(std::string_view);
extern template nlohmann::ordered_json JsonTextDecoder::decode<nlohmann::ordered_json>(std::string_view);
extern template nlohmann::json JsonTextDecoder::fromElement<nlohmann::json>(const simdjson::dom::element&,
                                                                           std::string_view);
extern template nlohmann::ordered_json JsonTextDecoder::fromElement<nlohmann::ordered_json>(
    const simdjson::dom::element&, std::string_view);

}  // namespace tk
