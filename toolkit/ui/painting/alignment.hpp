/*
 * Holds the placement choices of layout and painting as plain values: a relative point in a box,
 * and enums for arranging, fitting and clipping. The name functions in props_json.cpp turn the
 * enums into strings, so a new enumerator needs its own string there or it is written under a
 * fallback name.
 */
#pragma once

namespace tk {

// A point in a box: (-1, -1) top-left, (0, 0) centre, (1, 1) bottom-right.
struct Alignment {
  // The zero defaults make a default-constructed Alignment equal to center(). Y grows downwards,
  // so -1 is the top edge.
  double x = 0;
  double y = 0;

  static constexpr Alignment topLeft() { return {-1, -1}; }
  static constexpr Alignment topCenter() { return {0, -1}; }
  static constexpr Alignment topRight() { return {1, -1}; }
  static constexpr Alignment centerLeft() { return {-1, 0}; }
  static constexpr Alignment center() { return {0, 0}; }
  static constexpr Alignment centerRight() { return {1, 0}; }
  static constexpr Alignment bottomLeft() { return {-1, 1}; }
  static constexpr Alignment bottomCenter() { return {0, 1}; }
  static constexpr Alignment bottomRight() { return {1, 1}; }

  friend constexpr bool operator==(const Alignment&, const Alignment&) = default;
};

enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAxisAlignment { start, end, center, stretch, baseline };
enum class MainAxisSize { min, max };
enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };
enum class StackFit { loose, expand, passthrough };
enum class FlexFit { tight, loose };
enum class WrapAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class WrapCrossAlignment { start, end, center };
enum class ClipBehavior { none, hardEdge, antiAlias };

}  // namespace tk
