#pragma once

#include <compare>
#include <string>

namespace tk::editor {

enum class AttributionKind { bold, italics, underline, strikethrough, code, link };

// A text style; a link carries its address, so links to two addresses are two
// attributions.
struct Attribution {
  AttributionKind kind = AttributionKind::bold;
  std::string url;

  static Attribution bold() { return {AttributionKind::bold, {}}; }
  static Attribution italics() { return {AttributionKind::italics, {}}; }
  static Attribution underline() { return {AttributionKind::underline, {}}; }
  static Attribution strikethrough() { return {AttributionKind::strikethrough, {}}; }
  static Attribution code() { return {AttributionKind::code, {}}; }
  static Attribution link(std::string url) { return {AttributionKind::link, std::move(url)}; }

  friend auto operator<=>(const Attribution&, const Attribution&) = default;
  friend bool operator==(const Attribution&, const Attribution&) = default;
};

// One attribution over [start, end), offsets in UTF-16 units.
struct AttributionSpan {
  Attribution attribution;
  int start = 0;
  int end = 0;

  friend bool operator==(const AttributionSpan&, const AttributionSpan&) = default;
};

}  // namespace tk::editor
