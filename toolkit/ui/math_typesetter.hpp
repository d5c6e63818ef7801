#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

// One formula to typeset: its TeX source, display or inline, at a size (one em,
// in logical pixels: the style's font size times the formula's scale) and a colour.
struct MathRequest {
  std::string source;
  bool display = false;
  double fontSize = 14;
  Color color = colors::black;
  friend bool operator==(const MathRequest&, const MathRequest&) = default;
};

// A typeset formula: an SVG document sized in logical pixels, and where its
// baseline lies (from the top), so that inline formulas sit on the text's line.
struct TypesetMath {
  std::shared_ptr<const ImageData> image;
  Size size;
  double baseline = 0;
};

// Why a formula was not typeset: the source was refused, or the typesetter
// could not answer (it died or took too long). Either way the source shows as text.
class MathTypesetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The app's maths typesetter, installed on the render pipeline
// (`RenderPipeline::setMathTypesetter`); the `math` primitive asks it during
// layout. A result it already holds comes back as a completed future.
class MathTypesetter {
 public:
  virtual ~MathTypesetter() = default;
  virtual Future<TypesetMath> typeset(const MathRequest& request) = 0;

 protected:
  MathTypesetter() = default;
  MathTypesetter(const MathTypesetter&) = default;
  MathTypesetter& operator=(const MathTypesetter&) = default;
};

}  // namespace tk
