/*
 * Declares three widgets that draw progress: a ring, a bar and a small spinner. Each pairs an
 * options struct, compared field by field, with a Primitive that hands the options to its base and
 * overrides the same four hooks: the node's kind, its props, its layout and its paint. The options
 * are fixed at construction, so showing another value takes a new widget.
 */
#pragma once

#include <optional>

#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Progress indicators. Without a value they spin; the host animates them, so
// they never keep a test from settling.
namespace tk {

struct CircularProgressOptions {
  std::optional<double> value;  // 0..1; none: indeterminate
  double strokeWidth = 4;
  std::optional<Color> color;
  std::optional<Color> backgroundColor;
  bool roundCap = false;
  // Being defaulted, it compares the doubles exactly, and a field added to the struct joins the
  // comparison by itself.
  friend bool operator==(const CircularProgressOptions&, const CircularProgressOptions&) = default;
};

class CircularProgressIndicator final : public Primitive<CircularProgressIndicator, CircularProgressOptions> {
 public:
  // With no arguments the options hold no value, which makes the indicator indeterminate.
  explicit CircularProgressIndicator(CircularProgressOptions options = {}) : Primitive(options) {}
  std::string_view kind() const override { return "circularProgress"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
};

struct LinearProgressOptions {
  std::optional<double> value;
  double minHeight = 4;
  std::optional<Color> color;
  std::optional<Color> backgroundColor;
  BorderRadius borderRadius;
  friend bool operator==(const LinearProgressOptions&, const LinearProgressOptions&) = default;
};

class LinearProgressIndicator final : public Primitive<LinearProgressIndicator, LinearProgressOptions> {
 public:
  explicit LinearProgressIndicator(LinearProgressOptions options = {}) : Primitive(options) {}
  std::string_view kind() const override { return "linearProgress"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
};

// There is no value field here, so this spinner has no determinate form.
struct ActivityIndicatorOptions {
  double radius = 10;
  std::optional<Color> color;
  friend bool operator==(const ActivityIndicatorOptions&, const ActivityIndicatorOptions&) = default;
};

// The small spinner of the platform.
class ActivityIndicator final : public Primitive<ActivityIndicator, ActivityIndicatorOptions> {
 public:
  explicit ActivityIndicator(ActivityIndicatorOptions options = {}) : Primitive(options) {}
  // The kind does not follow the class name; code that looks nodes up by kind must use "spinner".
  std::string_view kind() const override { return "spinner"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
};

}  // namespace tk
