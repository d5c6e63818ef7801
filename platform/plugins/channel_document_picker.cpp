/*
 * Asks the host to let the user pick one document and turns its answer into a PickedDocument. A
 * null answer means no document. Missing details are filled in from the path where there is one,
 * and an answer of the wrong shape throws, which fails the returned future.
 */
#include "platform/plugins/channel_document_picker.hpp"

#include <filesystem>
#include <stdexcept>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

// Builds the exception without throwing it; the message carries the whole answer along with the
// reason.
std::runtime_error malformedPick(const tk::EncodableValue& answer, const std::string& why) {
  return std::runtime_error("document picker answered " + answer.debugString() + ": " + why);
}

// A missing key and a null value both count as absent. An empty text is returned as it is, and the
// caller decides what it means.
std::optional<std::string> optionalText(const tk::EncodableMap& map, const char* key, const tk::EncodableValue& answer) {
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  auto text = value->asString();
  if (!text) throw malformedPick(answer, std::string(key) + " is not a text");
  return text;
}

// The host's answer as a document; throws for one that is not.
std::optional<PickedDocument> pickedDocumentOf(const tk::EncodableValue& answer) {
  if (answer.isNull()) return std::nullopt;
  const auto* map = answer.getIf<tk::EncodableMap>();
  if (map == nullptr) throw malformedPick(answer, "not a map");

  PickedDocument document;
  document.path = optionalText(*map, "path", answer);
  // An empty path is treated as none, so the steps below have only one case to test for.
  if (document.path && document.path->empty()) document.path.reset();
  auto name = optionalText(*map, "name", answer);
  if (!name || name->empty()) {
    if (!document.path) throw malformedPick(answer, "no name and no path");
    // The last part of the path stands in for the name: "/docs/a.pdf" gives "a.pdf".
    name = std::filesystem::path(*document.path).filename().string();
  }
  document.name = std::move(*name);

  const auto* size = map->find("size");
  if (size != nullptr && !size->isNull()) {
    const auto bytes = size->asInt();
    // Negative sizes are refused before the cast, which would turn -1 into a huge unsigned number.
    if (!bytes || *bytes < 0) throw malformedPick(answer, "size is not a whole number of bytes");
    document.size = static_cast<std::uint64_t>(*bytes);
  } else if (document.path) {
    // Some hosts leave the size out: the file itself knows it (throws when it cannot be read).
    document.size = std::filesystem::file_size(*document.path);
  }
  // Without size and path the document cannot be used anyway; its size stays 0.
  return document;
}

// Both parameters are taken by value, so they live in the coroutine while the host's answer is
// pending.
tk::Future<std::optional<PickedDocument>> pick(tk::MethodChannel channel, std::vector<std::string> extensions) {
  tk::EncodableList list;
  for (auto& extension : extensions) list.emplace_back(std::move(extension));
  auto answer = co_await channel.invokeMethod("pickSingle", tk::EncodableMap{{"extensions", std::move(list)}});
  co_return pickedDocumentOf(answer);
}

}  // namespace

tk::Future<std::optional<PickedDocument>> ChannelDocumentPicker::pickSingle(std::vector<std::string> extensions) {
  return pick(_channel, std::move(extensions));
}

}  // namespace platform::plugins
