#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

struct SemanticsOptions {
  std::string label;
  std::optional<std::string> hint;
  bool button = false;
  bool header = false;
  friend bool operator==(const SemanticsOptions&, const SemanticsOptions&) = default;
};

// What assistive technologies read for its subtree; tests find widgets by it.
class Semantics final : public Primitive<Semantics, SemanticsOptions> {
 public:
  Semantics(SemanticsOptions options, WidgetPtr child) : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return "semantics"; }
  void writeProps(nlohmann::ordered_json& props) const override {
    props["label"] = options().label;
    if (options().hint) props["hint"] = *options().hint;
    if (options().button) props["button"] = true;
    if (options().header) props["header"] = true;
  }
};

}  // namespace tk

namespace tk {

struct ExcludeSemanticsOptions {
  bool excluding = true;
  friend bool operator==(const ExcludeSemanticsOptions&, const ExcludeSemanticsOptions&) = default;
};

// Hides its subtree from assistive technologies (a decorative picture, a
// duplicate label); layout, paint and touches pass through.
class ExcludeSemantics final : public Primitive<ExcludeSemantics, ExcludeSemanticsOptions> {
 public:
  explicit ExcludeSemantics(WidgetPtr child, ExcludeSemanticsOptions options = {})
      : Primitive(options, std::move(child)) {}
  std::string_view kind() const override { return "excludeSemantics"; }
  void writeProps(nlohmann::ordered_json& props) const override { props["excluding"] = options().excluding; }
};

}  // namespace tk
