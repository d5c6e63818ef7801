/*
 * Copies a simdjson tree into a Json by recursion, with one branch for each element type. decode
 * parses the text itself and turns to nlohmann's parser when simdjson reports an error, so the
 * exception for a bad text comes from there. fromElement offers the same copying to a caller that
 * already holds a simdjson document.
 */
#include "app/lib/domains/shared/utils/json_text_decoder.hpp"

#include <simdjson.h>

#include <cstdint>
#include <string>

namespace quorvel {

namespace {

Json toJson(simdjson::dom::element element, std::string_view nulledText = {}) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      Json list = Json::array();
      // value_unsafe leaves out the error check; the switch has already settled the type.
      const simdjson::dom::array array = element.get_array().value_unsafe();
      list.get_ref<Json::array_t&>().reserve(array.size());
      for (simdjson::dom::element item : array) list.push_back(toJson(item));
      return list;
    }
    case Type::OBJECT: {
      Json object = Json::object();
      const simdjson::dom::object fields = element.get_object().value_unsafe();
      for (simdjson::dom::key_value_pair field : fields) {
        if (!nulledText.empty() && field.key == nulledText && field.value.is_string()) {
          object[std::string(field.key)] = nullptr;
        } else {
          // nulledText is not passed down, so a member of that name in a nested object keeps its
          // text.
          object[std::string(field.key)] = toJson(field.value);
        }
      }
      return object;
    }
    case Type::INT64: {
      const std::int64_t value = element.get_int64().value_unsafe();
      // 3 arrives as INT64 and leaves unsigned, while -3 stays signed.
      if (value >= 0) return static_cast<std::uint64_t>(value);
      return value;
    }
    case Type::UINT64:
      return element.get_uint64().value_unsafe();
    case Type::DOUBLE:
      return element.get_double().value_unsafe();
    case Type::STRING:
      return std::string(element.get_string().value_unsafe());
    case Type::BOOL:
      return element.get_bool().value_unsafe();
    case Type::NULL_VALUE:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

Json JsonTextDecoder::fromElement(const simdjson::dom::element& element, std::string_view nulledText) {
  return toJson(element, nulledText);
}

Json JsonTextDecoder::decode(std::string_view text) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // root points into memory the parser owns, so the copy is made before the parser goes out of
  // scope.
  if (parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS) return toJson(root);
  return Json::parse(text);
}

}  // namespace quorvel
