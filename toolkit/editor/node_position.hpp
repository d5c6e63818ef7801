/*
 * Value types for a place or a range inside a single node, in two forms: a character offset for
 * text, a side for blocks without text. The variants carry either form, so code that reads one
 * must first ask which it holds. No offset is checked against a text here.
 */
#pragma once

#include <variant>

namespace tk::editor {

enum class TextAffinity { upstream, downstream };

// A caret position inside a text node.
struct TextNodePosition {
  int offset = 0;
  // Takes part in equality: offset 3 upstream and offset 3 downstream are different positions.
  TextAffinity affinity = TextAffinity::downstream;
  friend bool operator==(const TextNodePosition&, const TextNodePosition&) = default;
};

// Before (upstream) or after (downstream) a block without text.
struct UpstreamDownstreamNodePosition {
  TextAffinity affinity = TextAffinity::downstream;
  static UpstreamDownstreamNodePosition upstream() { return {TextAffinity::upstream}; }
  static UpstreamDownstreamNodePosition downstream() { return {TextAffinity::downstream}; }
  friend bool operator==(const UpstreamDownstreamNodePosition&, const UpstreamDownstreamNodePosition&) = default;
};

using NodePosition = std::variant<TextNodePosition, UpstreamDownstreamNodePosition>;

// A selection within one node.
struct TextNodeSelection {
  // Nothing orders the two offsets: a selection made backwards may have base 5 and extent 2.
  int baseOffset = 0;
  int extentOffset = 0;
  bool isCollapsed() const { return baseOffset == extentOffset; }
  friend bool operator==(const TextNodeSelection&, const TextNodeSelection&) = default;
};

struct UpstreamDownstreamNodeSelection {
  UpstreamDownstreamNodePosition base;
  UpstreamDownstreamNodePosition extent;
  // Runs from before the block to after it, so the block itself is selected.
  static UpstreamDownstreamNodeSelection all() {
    return {UpstreamDownstreamNodePosition::upstream(), UpstreamDownstreamNodePosition::downstream()};
  }
  static UpstreamDownstreamNodeSelection collapsed(UpstreamDownstreamNodePosition at) { return {at, at}; }
  bool isCollapsed() const { return base == extent; }
  friend bool operator==(const UpstreamDownstreamNodeSelection&, const UpstreamDownstreamNodeSelection&) = default;
};

using NodeSelection = std::variant<TextNodeSelection, UpstreamDownstreamNodeSelection>;

}  // namespace tk::editor
