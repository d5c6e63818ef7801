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
