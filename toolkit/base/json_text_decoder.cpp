/*
 * Parses text with simdjson and copies the resulting tree into an nlohmann value through the
 * recursive toJson. decode owns the parser and falls back to nlohmann when simdjson refuses a
 * text, while fromElement converts an element the caller already has and uses no decoder state.
 * The returned values own their strings, so they outlive the parser's buffers.
 */
#include "toolkit/base/json_text_decoder.hpp"

#include <simdjson.h>

#include <cstdint>
#include <string>

namespace tk {

namespace {

// Each case has checked the type already, so value_unsafe() needs no error handling.
template <class BasicJson>
BasicJson toJson(simdjson::dom::element element, std::string_view nulledText = {}) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      BasicJson list = BasicJson::array();
      const simdjson::dom::array array = element.get_array().value_unsafe();
      auto& items = list.template get_ref<typename BasicJson::array_t&>();
      items.reserve(array.size());
      // nulledText is not passed down, here or for members below, so it affects only the object
      // given to the outermost call; with an array at the root it has no effect.
      for (simdjson::dom::element item : array) items.push_back(toJson<BasicJson>(item));
      return list;
    }
    case Type::OBJECT: {
      BasicJson object = BasicJson::object();
      const simdjson::dom::object fields = element.get_object().value_unsafe();
      for (simdjson::dom::key_value_pair field : fields) {
        // Assignment, not insertion: a repeated key keeps its last value.
        if (!nulledText.empty() && field.key == nulledText && field.value.is_string()) {
          object[std::string(field.key)] = nullptr;
        } else {
          object[std::string(field.key)] = toJson<BasicJson>(field.value);
        }
      }
      return object;
    }
    case Type::INT64: {
      const std::int64_t value = element.get_int64().value_unsafe();
      // simdjson reports 7 and -7 both as INT64; the cast makes 7 unsigned, and -7 stays signed.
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

JsonTextDecoder::JsonTextDecoder(std::size_t retainedCapacity)
    : _retainedCapacity(retainedCapacity), _parser(std::make_unique<simdjson::dom::parser>()) {}
// Defaulted here, where simdjson's parser is a complete type; the header only declares it, and
// unique_ptr must be able to delete it.
JsonTextDecoder::~JsonTextDecoder() = default;
JsonTextDecoder::JsonTextDecoder(JsonTextDecoder&&) noexcept = default;
JsonTextDecoder& JsonTextDecoder::operator=(JsonTextDecoder&&) noexcept = default;

template <class BasicJson>
BasicJson JsonTextDecoder::decode(std::string_view text) {
  if (text.empty()) return BasicJson::parse(text);  // nlohmann's error for it
  if (!_parser) _parser = std::make_unique<simdjson::dom::parser>();  // moved from
  simdjson::dom::element root;
  const bool parsed = _parser->parse(text.data(), text.size()).get(root) == simdjson::SUCCESS;
  // The value is copied out before the buffers may go: it does not point into them.
  BasicJson value = parsed ? toJson<BasicJson>(root) : BasicJson{};
  // The size of the text decides, not that of the buffers: with the default limit of 65536 bytes,
  // a 100000-byte text gets the parser replaced. This happens before the fallback below, so it
  // holds even if that throws.
  if (text.size() > _retainedCapacity) _parser = std::make_unique<simdjson::dom::parser>();
  if (!parsed) return BasicJson::parse(text);
  return value;
}

template <class BasicJson>
BasicJson JsonTextDecoder::fromElement(const simdjson::dom::element& element, std::string_view nulledText) {
  return toJson<BasicJson>(element, nulledText);
}

// The template bodies are visible only in this unit, so these two value types are the ones other
// units can link against.
template nlohmann::json JsonTextDecoder::decode<nlohmann::json>(std::string_view);
template nlohmann::ordered_json JsonTextDecoder::decode<nlohmann::ordered_json>(std::string_view);
template nlohmann::json JsonTextDecoder::fromElement<nlohmann::json>(const simdjson::dom::element&, std::string_view);
template nlohmann::ordered_json JsonTextDecoder::fromElement<nlohmann::ordered_json>(const simdjson::dom::element&,
                                                                                     std::string_view);

}  // namespace tk
