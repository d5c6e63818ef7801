#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tk::editor {

using MetadataValue = std::variant<bool, std::int64_t, std::string>;
// String-keyed metadata of a node; a program may add keys of its own.
using NodeMetadata = std::map<std::string, MetadataValue, std::less<>>;

namespace metadata_keys {
inline constexpr std::string_view blockType = "blockType";
inline constexpr std::string_view textAlign = "textAlign";
inline constexpr std::string_view quoteAuthor = "quoteAuthor";
inline constexpr std::string_view createdAt = "createdAt";  // milliseconds since the epoch
inline constexpr std::string_view isDeletable = "isDeletable";
}  // namespace metadata_keys

// Values of the standard block types and alignments. Programs add their own
// block types (a quote, a table) as further strings.
namespace block_types {
inline constexpr std::string_view paragraph = "paragraph";
inline constexpr std::string_view header1 = "header1";
inline constexpr std::string_view header2 = "header2";
inline constexpr std::string_view header3 = "header3";
inline constexpr std::string_view header4 = "header4";
inline constexpr std::string_view header5 = "header5";
inline constexpr std::string_view header6 = "header6";
inline constexpr std::string_view blockquote = "blockquote";
inline constexpr std::string_view code = "code";
// The heading level (1 to 6) of a block type, 0 for none.
int headingLevel(std::string_view blockType);
std::string_view headingBlockType(int level);
}  // namespace block_types

namespace text_aligns {
inline constexpr std::string_view left = "left";
inline constexpr std::string_view center = "center";
inline constexpr std::string_view right = "right";
inline constexpr std::string_view justify = "justify";
}  // namespace text_aligns

std::optional<std::string> metadataString(const NodeMetadata& metadata, std::string_view key);
// The same without a copy, valid while `metadata` lives.
std::optional<std::string_view> metadataStringView(const NodeMetadata& metadata, std::string_view key);
std::optional<std::int64_t> metadataInt(const NodeMetadata& metadata, std::string_view key);
std::optional<bool> metadataBool(const NodeMetadata& metadata, std::string_view key);

}  // namespace tk::editor
