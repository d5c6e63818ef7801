/*
 * Turns JSON text into message values by going down from message to content to button, each step
 * handing on a path that grows with the keys, so that an error names its spot. The single decoders
 * parse through fromText and return the first failure they meet. The list decoder parses for
 * itself and drops a failed element instead of giving up. The enumeration parsers know no path and
 * fail with an empty one, which the decoders here replace with the path of the field.
 */
#include "frameworks/vorlix_notifications/in_app_message.hpp"

#include <fmt/format.h>

#include "frameworks/vorlix_notifications/in_app_message_list.hpp"
#include "platform/sdk_core/client_api.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace vorlix::native {

namespace in_app_message_detail {

using Json = nlohmann::json;
using Kind = InAppDecodingError::Kind;

tl::unexpected<InAppDecodingError> failure(Kind kind, std::string path, std::string description) {
  return tl::unexpected(InAppDecodingError{kind, std::move(path), std::move(description)});
}

std::string typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "a dictionary";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a bool";
    // The library keeps signed, unsigned and floating numbers as separate types; they all end
    // here.
    default: return "a number";
  }
}

// The root path is empty, so paths start with a dot: "" and "content" give ".content", and adding
// "buttons" gives ".content.buttons".
std::string keyPath(const std::string& path, const char* key) { return path + "." + key; }

// A JSON value of the expected kind, or the standard error for it.
InAppDecoded<const Json*> expectKind(const Json& value, Json::value_t kind, const char* kindName,
                                     const std::string& path) {
  // The pointer leads into the caller's document, so it must not be used after that document is
  // gone.
  if (value.type() == kind) return &value;
  // Null gets a kind of its own, so that a value sent as null can be told from one of the wrong
  // type.
  if (value.is_null()) {
    return failure(Kind::valueNotFound, path, fmt::format("Expected {} value but found null instead.", kindName));
  }
  return failure(Kind::typeMismatch, path,
                 fmt::format("Expected to decode {} but found {} instead.", kindName, typeName(value)));
}

InAppDecoded<std::string> requiredString(const Json& object, const char* key, const std::string& path) {
  const auto found = object.find(key);
  if (found == object.end()) {
    // A missing key is reported at the path of the object that lacks it, a wrong value at the path
    // of the key: a message without "id" fails at "", one with the number 5 as "id" fails at
    // ".id".
    return failure(Kind::keyNotFound, path, fmt::format("No value associated with key \"{}\".", key));
  }
  auto value = expectKind(*found, Json::value_t::string, "String", keyPath(path, key));
  if (!value) return tl::unexpected(value.error());
  return (*value)->get<std::string>();
}

// Absent and null are both "none"; any other kind than text is an error.
InAppDecoded<std::optional<std::string>> optionalString(const Json& object, const char* key,
                                                        const std::string& path) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  auto value = expectKind(*found, Json::value_t::string, "String", keyPath(path, key));
  if (!value) return tl::unexpected(value.error());
  return std::optional<std::string>((*value)->get<std::string>());
}

// Like requiredString, but the object is not copied: the result points into the document being
// decoded.
InAppDecoded<const Json*> requiredObject(const Json& object, const char* key, const std::string& path) {
  const auto found = object.find(key);
  if (found == object.end()) {
    return failure(Kind::keyNotFound, path, fmt::format("No value associated with key \"{}\".", key));
  }
  return expectKind(*found, Json::value_t::object, "Dictionary", keyPath(path, key));
}

InAppDecoded<InAppButton> button(const Json& json, const std::string& path) {
  // Must come before the lookups: find on a value that is no object simply gives the end, and the
  // error would name a missing key instead of the wrong kind.
  auto object = expectKind(json, Json::value_t::object, "Dictionary", path);
  if (!object) return tl::unexpected(object.error());
  InAppButton out;
  auto label = requiredString(json, "label", path);
  if (!label) return tl::unexpected(label.error());
  out.label = std::move(*label);
  auto actionText = requiredString(json, "action", path);
  if (!actionText) return tl::unexpected(actionText.error());
  auto action = inAppButtonActionFrom(*actionText);
  // Only the description of the parser's error is kept. Its empty path gives way to that of the
  // field, such as ".content.buttons[0].action".
  if (!action) return failure(Kind::dataCorrupted, keyPath(path, "action"), action.error().description);
  out.action = *action;
  // The url is not tied to the action, so a deeplink button without one still decodes.
  auto url = optionalString(json, "url", path);
  if (!url) return tl::unexpected(url.error());
  out.url = std::move(*url);
  return out;
}

InAppDecoded<InAppContent> content(const Json& json, const std::string& path) {
  auto object = expectKind(json, Json::value_t::object, "Dictionary", path);
  if (!object) return tl::unexpected(object.error());
  InAppContent out;
  // Each key is paired with the address of its field, so one loop fills all four. An absent or
  // null key leaves its field empty, while another kind than text ends the decoding.
  for (auto [key, field] : {std::pair{"title", &out.title}, std::pair{"body", &out.body},
                            std::pair{"imageUrl", &out.imageUrl}, std::pair{"deeplink", &out.deeplink}}) {
    auto value = optionalString(json, key, path);
    if (!value) return tl::unexpected(value.error());
    *field = std::move(*value);
  }
  const auto buttons = json.find("buttons");
  if (buttons != json.end() && !buttons->is_null()) {
    const auto buttonsPath = keyPath(path, "buttons");
    auto list = expectKind(*buttons, Json::value_t::array, "Array<Any>", buttonsPath);
    if (!list) return tl::unexpected(list.error());
    // Made before the loop so that "[]" gives an empty list, while an absent or null key leaves no
    // list at all.
    out.buttons.emplace();
    for (std::size_t i = 0; i < buttons->size(); ++i) {
      auto decoded = button((*buttons)[i], fmt::format("{}[{}]", buttonsPath, i));
      // One bad button fails the whole content, and through it the message.
      if (!decoded) return tl::unexpected(decoded.error());
      out.buttons->push_back(std::move(*decoded));
    }
  }
  return out;
}

// The fields are read in a fixed order, ids, channel, content and then format, and the first
// failure returns. With several faults only the earliest in that order is reported.
InAppDecoded<InAppMessage> message(const Json& json, const std::string& path) {
  auto object = expectKind(json, Json::value_t::object, "Dictionary", path);
  if (!object) return tl::unexpected(object.error());
  InAppMessage out;
  for (auto [key, field] : {std::pair{"id", &out.id}, std::pair{"campaignId", &out.campaignId},
                            std::pair{"deliveryId", &out.deliveryId}}) {
    auto value = requiredString(json, key, path);
    if (!value) return tl::unexpected(value.error());
    *field = std::move(*value);
  }
  auto channelText = requiredString(json, "channel", path);
  if (!channelText) return tl::unexpected(channelText.error());
  auto channel = inAppChannelFrom(*channelText);
  if (!channel) return failure(Kind::dataCorrupted, keyPath(path, "channel"), channel.error().description);
  out.channel = *channel;
  auto contentJson = requiredObject(json, "content", path);
  if (!contentJson) return tl::unexpected(contentJson.error());
  // The pointer leads into json, which the caller keeps for the whole call, and content copies
  // what it needs.
  auto decodedContent = content(**contentJson, keyPath(path, "content"));
  if (!decodedContent) return tl::unexpected(decodedContent.error());
  out.content = std::move(*decodedContent);
  // The key must be there and hold text, though its value is free: a message without "format"
  // fails, one with an unknown format is shown as a modal.
  auto format = requiredString(json, "format", path);
  if (!format) return tl::unexpected(format.error());
  out.format = inAppFormatFrom(*format);
  return out;
}

template <class T>
InAppDecoded<T> fromText(std::string_view text, InAppDecoded<T> (*decode)(const Json&, const std::string&)) {
  // With false as the last argument bad text does not throw but gives a discarded value, which the
  // next line tests.
  const auto json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) return failure(Kind::dataCorrupted, "", "The given data was not valid JSON.");
  // The decoded values own copies of their strings, so nothing in them refers to json once it ends
  // here.
  return decode(json, "");
}

}  // namespace in_app_message_detail

namespace iamd = in_app_message_detail;

InAppDecoded<InAppButton> InAppButton::decode(std::string_view json) { return iamd::fromText(json, &iamd::button); }

InAppDecoded<InAppContent> InAppContent::decode(std::string_view json) {
  return iamd::fromText(json, &iamd::content);
}

InAppDecoded<InAppMessage> InAppMessage::decode(std::string_view json) {
  return iamd::fromText(json, &iamd::message);
}

InAppDecoded<InAppChannel> inAppChannelFrom(std::string_view text) {
  if (text == "in_app") return InAppChannel::inApp;
  if (text == "mobile_landing") return InAppChannel::mobileLanding;
  return iamd::failure(iamd::Kind::dataCorrupted, "", fmt::format("Unknown channel: {}", text));
}

// Since unknown texts fall back, toString need not give back the text received: "popup" becomes
// modal and is written as "modal".
InAppFormat inAppFormatFrom(std::string_view text) {
  if (text == "banner") return InAppFormat::banner;
  if (text == "fullscreen") return InAppFormat::fullscreen;
  if (text == "image_only") return InAppFormat::imageOnly;
  return InAppFormat::modal;
}

InAppDecoded<InAppButtonAction> inAppButtonActionFrom(std::string_view text) {
  if (text == "deeplink") return InAppButtonAction::deeplink;
  if (text == "dismiss") return InAppButtonAction::dismiss;
  if (text == "opt_in_push") return InAppButtonAction::optInPush;
  if (text == "open_settings") return InAppButtonAction::openSettings;
  return iamd::failure(iamd::Kind::dataCorrupted, "",
                       fmt::format("Cannot initialize InAppButtonAction from invalid String value {}", text));
}

std::string_view toString(InAppChannel channel) {
  // Whatever is not inApp is written as "mobile_landing", so a further channel would need its own
  // case here.
  return channel == InAppChannel::inApp ? "in_app" : "mobile_landing";
}

std::string_view toString(InAppFormat format) {
  switch (format) {
    case InAppFormat::banner: return "banner";
    case InAppFormat::fullscreen: return "fullscreen";
    case InAppFormat::imageOnly: return "image_only";
    // The default value leaves the switch and shares the return below, which also covers a value
    // outside the enumeration.
    case InAppFormat::modal: break;
  }
  return "modal";
}

std::string_view toString(InAppButtonAction action) {
  switch (action) {
    case InAppButtonAction::deeplink: return "deeplink";
    case InAppButtonAction::optInPush: return "opt_in_push";
    case InAppButtonAction::openSettings: return "open_settings";
    case InAppButtonAction::dismiss: break;
  }
  return "dismiss";
}

std::vector<InAppMessage> decodeInAppMessageList(std::string_view json) {
  const auto list = iamd::Json::parse(json, nullptr, false);
  if (list.is_discarded()) throw ClientApiError(0, "The in-app messages answer is not valid JSON.");
  // The answer as a whole must be an array, or nothing is returned; from here on a failure costs
  // only its own element.
  if (!list.is_array()) {
    throw ClientApiError(0, "Expected to decode Array<Any> but found " + iamd::typeName(list) + " instead.");
  }
  std::vector<InAppMessage> messages;
  messages.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The index starts the path, so an unknown channel in the third element is reported at
    // "[2].channel".
    auto decoded = iamd::message(list[i], fmt::format("[{}]", i));
    if (decoded) {
      messages.push_back(std::move(*decoded));
      continue;
    }
    const auto& element = list[i];
    // A const value must not be indexed with a key it lacks, so contains is asked first. An
    // element that is no object, or has no text as its id, is logged with "?".
    const auto id = element.is_object() && element.contains("id") && element["id"].is_string()
                        ? element["id"].dump()  // quoted and escaped: the text comes from outside
                        : std::string("?");
    tk::Log::console("VorlixNotifications: in-app message {} (id {}) skipped: {}: {}", i, id,
                     decoded.error().codingPath, decoded.error().description);
  }
  return messages;
}

}  // namespace vorlix::native
