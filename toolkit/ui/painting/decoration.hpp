#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/paint/matrix.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/painting/tile_mode.hpp"

namespace tk {

struct BorderSide {
  Color color = colors::black;
  double width = 1;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

// Per-side border; a side left empty draws nothing.
struct Border {
  std::optional<BorderSide> top;
  std::optional<BorderSide> right;
  std::optional<BorderSide> bottom;
  std::optional<BorderSide> left;

  static Border all(Color color, double width = 1) {
    BorderSide s{color, width};
    return {s, s, s, s};
  }
  static Border symmetric(std::optional<BorderSide> vertical, std::optional<BorderSide> horizontal) {
    return {horizontal, vertical, horizontal, vertical};
  }
  friend bool operator==(const Border&, const Border&) = default;
};

// A dashed line around the box, following its corner radius.
struct DashedOutline {
  Color color = colors::black;
  double strokeWidth = 1;
  double dashLength = 4;
  double gapLength = 4;
  friend bool operator==(const DashedOutline&, const DashedOutline&) = default;
};

struct BoxShadow {
  Color color = colors::black;
  Offset offset;
  double blurRadius = 0;
  double spreadRadius = 0;
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

struct LinearGradient {
  Alignment begin = Alignment::centerLeft();
  Alignment end = Alignment::centerRight();
  std::vector<Color> colors;
  std::vector<double> stops;  // empty: evenly spread
  TileMode tileMode = TileMode::clamp;
  // Applied to the gradient about the centre of the box it fills, so
  // `Matrix::rotation(a)` turns it around that centre.
  std::optional<Matrix> transform;
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

enum class BoxShape { rectangle, circle };

// An image painted behind the box's child, filling the box.
struct DecorationImage {
  std::string asset;
  BoxFit fit = BoxFit::cover;
  Alignment alignment = Alignment::center();
  double opacity = 1;
  // Nine-patch stretching (image coordinates): the corners outside this
  // rectangle keep their size, the edges stretch along one axis and the centre
  // along both; `fit` and `alignment` are then unused. Corners wider or taller
  // than the box shrink together.
  std::optional<Rect> centerSlice;
  friend bool operator==(const DecorationImage&, const DecorationImage&) = default;
};

}  // namespace tk
