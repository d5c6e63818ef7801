#pragma once

#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace simdjson::dom {
class element;
}

namespace quorvel {

// Decodes large JSON texts (cached sheet lists of megabytes) several times
// faster than nlohmann's parser, giving the same value: the text is parsed
// with simdjson and copied into a Json; non-negative integers become unsigned
// numbers and a repeated key keeps its last value, as nlohmann's parser does.
// A text simdjson refuses (an integer beyond 64 bits, for one) is handed to
// nlohmann's parser, so what one accepts the other does too.
class JsonTextDecoder {
 public:
  JsonTextDecoder() = delete;

  // Throws Json::parse_error when the text is not JSON.
  static Json decode(std::string_view text);

  // One value of a simdjson document as Json. With `nulledText`, a member of
  // that name holding a text becomes null in the outermost object (a reader
  // that does not need a large text is spared its copy).
  static Json fromElement(const simdjson::dom::element& element, std::string_view nulledText = {});
};

}  // namespace quorvel
