#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/base/date_time.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/render_node.hpp"

namespace tk {
class TextMeasurer;
}  // namespace tk

namespace host {

// Lays out and paints the widgets extension's views (see extension/view_nodes.hpp
// for the kinds) as the system lays out its stacks: a stack offers its
// children the room left, spacers and bars share what the others leave, and a
// frame of "infinity" takes all it is offered. Text goes through the
// toolkit's text measurer (the page draws it with the same fonts), named text
// styles get the system's sizes, timer texts read what they show at `now`,
// and system symbols are drawn from the icon set, with a dashed placeholder
// for a symbol the set lacks.
class ExtensionLayout {
 public:
  // The drawing of a system symbol, or null when the set has none.
  using Symbols = std::function<std::shared_ptr<const tk::ImageData>(std::string_view systemName)>;

  struct Options {
    tk::TextMeasurer* text = nullptr;
    tk::DateTime now = tk::DateTime::utc(1970);
    Symbols symbols;
  };

  // Where each node landed, in the view's coordinates.
  struct Box {
    std::string kind;
    tk::Rect rect;
    // A text's or timer's content as drawn.
    std::string text;
    std::vector<Box> children;
  };

  struct Result {
    Box root;
    tk::DisplayList list;
    // The symbols drawn as placeholders.
    std::vector<std::string> missingSymbols;
  };

  explicit ExtensionLayout(Options options);

  // `view` laid out in `size` (a height of 0: as tall as the view needs) and painted.
  [[nodiscard]] Result render(const tk::RenderNode& view, tk::Size size) const;

  // The point size and weight of a named text style ("caption2", "headline", ...); 17 for an unknown one.
  static double styleSize(std::string_view style);
  static int styleWeight(std::string_view style);

 private:
  Options _options;
};

}  // namespace host
