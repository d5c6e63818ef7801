#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"

// Formulas: TeX typeset by the pipeline's maths typesetter and drawn as SVG.
namespace tk {

// Where a formula node stands after its last layout.
enum class MathStatus {
  empty,    // no source: nothing shown
  pending,  // asked, not answered yet
  typeset,  // drawn from the typesetter's SVG
  failed,   // refused, or no answer: the source shows as text
};

struct MathOptions {
  bool display = false;  // display style (limits under sums, larger fractions) rather than inline
  TextStyle style;       // size and colour; merged into the default text style
  double scale = 1;      // the formula's em is the style's font size times this
  // The text shown when the typesetter refuses the source; the source itself
  // when not given (a caller that cleaned a formula up shows it as written).
  std::optional<std::string> fallback;
  friend bool operator==(const MathOptions&, const MathOptions&) = default;
};

struct RawMathOptions {
  std::string source;
  MathOptions math;
  double textScaleFactor = 1;
  friend bool operator==(const RawMathOptions&, const RawMathOptions&) = default;
};

// The formula node ("math"). An inline formula takes at least the line box of
// its style and centres its baseline on that line's, so that a row or wrap of
// text and formulas aligned on their centres shares one baseline. Build with
// `Math`, which applies the default style and the user's text scale.
class RawMath final : public Primitive<RawMath, RawMathOptions> {
 public:
  explicit RawMath(RawMathOptions options) : Primitive(std::move(options)) {}
  const std::string& source() const noexcept { return options().source; }
  std::string_view kind() const override { return "math"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  std::string describe() const override { return "$" + source() + "$"; }
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
  void paint(PaintContext& context) const override;

  static MathStatus statusOf(const RenderObjectElement& node);
};

// A formula: `tk::Math("\\frac{a}{b}", {.display = true, .scale = 1.2})`.
class Math final : public StatelessWidget {
 public:
  explicit Math(std::string source, MathOptions options = {})
      : _source(std::move(source)), _options(std::move(options)) {}
  const std::string& source() const noexcept { return _source; }
  const MathOptions& options() const noexcept { return _options; }
  WidgetPtr build(BuildContext& context) const override;
  std::string describe() const override { return "$" + _source + "$"; }

 private:
  std::string _source;
  MathOptions _options;
};

}  // namespace tk
