/*
 * Gives document nodes their value behaviour: typed reads from the metadata map, fresh ids,
 * comparison by value and the text a node hands to the clipboard. Comparison enters through
 * DocumentNode::equals, which settles dynamic type, id and metadata before it calls the virtual
 * sameContent, so the overrides can downcast without a check. List items and tasks compare their
 * own fields, then fall back on the text comparison they inherit. The metadata readers answer a
 * missing key and a value of another type alike, with none.
 */
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <typeinfo>
#include <variant>

#include "toolkit/base/crypto.hpp"
#include "toolkit/editor/block_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/editor/text_node.hpp"

namespace tk::editor {

namespace block_types {
// Matches the whole name, so "header3" gives '3' - '0' = 3, while "header7", "Header1" and
// "header12" give 0. The size test comes first and keeps index 6 in range.
int headingLevel(std::string_view blockType) {
  if (blockType.size() == 7 && blockType.substr(0, 6) == "header" && blockType[6] >= '1' && blockType[6] <= '6') {
    return blockType[6] - '0';
  }
  return 0;
}

std::string_view headingBlockType(int level) {
  switch (level) {
    case 1: return header1;
    case 2: return header2;
    case 3: return header3;
    case 4: return header4;
    case 5: return header5;
    case 6: return header6;
    default: return {};
  }
}
}  // namespace block_types

// The view points into the string stored in the map, so it lasts only until that entry is changed
// or erased.
std::optional<std::string_view> metadataStringView(const NodeMetadata& metadata, std::string_view key) {
  const auto it = metadata.find(key);
  if (it == metadata.end()) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&it->second)) return std::string_view(*s);
  return std::nullopt;
}

std::optional<std::string> metadataString(const NodeMetadata& metadata, std::string_view key) {
  if (const auto view = metadataStringView(metadata, key)) return std::string(*view);
  return std::nullopt;
}

// Nothing is converted: a bool or the text "3" under the key reads as none.
std::optional<std::int64_t> metadataInt(const NodeMetadata& metadata, std::string_view key) {
  const auto it = metadata.find(key);
  if (it == metadata.end()) return std::nullopt;
  if (const auto* v = std::get_if<std::int64_t>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<bool> metadataBool(const NodeMetadata& metadata, std::string_view key) {
  const auto it = metadata.find(key);
  if (it == metadata.end()) return std::nullopt;
  if (const auto* v = std::get_if<bool>(&it->second)) return *v;
  return std::nullopt;
}

// A version 4 UUID from a generator seeded once per thread from the system's
// random source: ids need to be unique, not secret, and a document load makes
// thousands of them.
std::string newNodeId() {
  // Each thread seeds its own generator on its first call, so no lock is needed.
  thread_local std::mt19937_64 generator = [] {
    const auto seed = tk::randomBytes(32);
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
  }();
  std::array<std::uint8_t, 16> bytes{};
  // Two 64-bit draws fill the 16 bytes, the low byte of each draw first.
  for (std::size_t i = 0; i < 16; i += 8) {
    const auto value = generator();
    for (std::size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  // The high four bits of byte 6 hold the version (0xAB becomes 0x4B), the top two of byte 8 the
  // variant (0xFF becomes 0xBF).
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  // Written in place, two digits a byte from a table: a document read from
  // a long text takes thousands of ids.
  static constexpr auto pairs = [] {
    constexpr char hex[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) t[b] = {hex[b >> 4], hex[b & 0x0F]};
    return t;
  }();
  // The text column of each byte. Columns 8, 13, 18 and 23 are left out and keep the hyphens the
  // string is filled with.
  static constexpr std::array<std::size_t, 16> columns = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
  std::string out(36, '-');
  char* text = out.data();
  for (std::size_t i = 0; i < 16; ++i) std::memcpy(text + columns[i], pairs[bytes[i]].data(), 2);
  return out;
}

std::optional<std::string> DocumentNode::metadataString(std::string_view key) const {
  return editor::metadataString(_metadata, key);
}

std::optional<std::string_view> DocumentNode::metadataStringView(std::string_view key) const {
  return editor::metadataStringView(_metadata, key);
}

// Only a stored bool false protects a node; a missing key or a value of another type leaves it
// deletable.
bool DocumentNode::isDeletable() const { return metadataBool(_metadata, metadata_keys::isDeletable).value_or(true); }

bool DocumentNode::equals(const DocumentNode& other) const {
  if (this == &other) return true;
  // The type test must stay ahead of sameContent, whose casts depend on it. It also makes a
  // TextNode and a ListItemNode with the same id, metadata and text unequal.
  return typeid(*this) == typeid(other) && _id == other._id && _metadata == other._metadata && sameContent(other);
}

bool TextNode::sameContent(const DocumentNode& other) const {
  return _text == static_cast<const TextNode&>(other)._text;
}

tl::expected<std::optional<std::string>, std::string> TextNode::copyContent(const NodeSelection& selection) const {
  const auto* text = std::get_if<TextNodeSelection>(&selection);
  if (text == nullptr) return tl::make_unexpected("a text node copies content only from a text selection");
  // A caret succeeds with none, which callers can tell from the error above.
  if (text->isCollapsed()) return std::optional<std::string>{};
  // A selection may run backwards: base 7 and extent 3 still read from 3 to 7.
  const int start = std::min(text->baseOffset, text->extentOffset);
  const int end = std::max(text->baseOffset, text->extentOffset);
  return std::optional<std::string>{_text.substring(start, end).text()};
}

bool ListItemNode::sameContent(const DocumentNode& other) const {
  const auto& o = static_cast<const ListItemNode&>(other);
  return _type == o._type && _indent == o._indent && TextNode::sameContent(other);
}

bool TaskNode::sameContent(const DocumentNode& other) const {
  return _isComplete == static_cast<const TaskNode&>(other)._isComplete && TextNode::sameContent(other);
}

bool ImageNode::sameContent(const DocumentNode& other) const {
  const auto& o = static_cast<const ImageNode&>(other);
  return _imageUrl == o._imageUrl && _altText == o._altText && _expectedSize == o._expectedSize;
}

tl::expected<std::optional<std::string>, std::string> BlockNode::copyContent(const NodeSelection& selection) const {
  if (!std::holds_alternative<UpstreamDownstreamNodeSelection>(selection)) {
    return tl::make_unexpected("a block node copies content only from an upstream/downstream node selection");
  }
  // The right kind of selection is no error, but a block has no text to give here.
  return std::optional<std::string>{};
}

}  // namespace tk::editor
