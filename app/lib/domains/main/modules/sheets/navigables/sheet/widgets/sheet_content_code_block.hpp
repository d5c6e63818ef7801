#pragma once

#include <functional>
#include <string>

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A code block on one line per source line, shrunk to fit the block's width
// (down to 0.6 of its size, measured at most three times), scrolling
// sideways when it still does not fit.
class SheetContentCodeBlock final : public tk::StatelessWidget {
 public:
  static constexpr double kMinimumScale = 0.6;
  static constexpr int kMaximumMeasures = 3;
  static constexpr double kInset = 8;

  struct Fit {
    double scale = 1;
    int measures = 0;
  };
  // The scale for text whose natural width at a font size `naturalWidthAt` gives.
  static Fit fit(const std::function<double(double fontSize)>& naturalWidthAt, double fontSize, double availableWidth);

  SheetContentCodeBlock(std::string text, tk::TextStyle style) : _text(std::move(text)), _style(std::move(style)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _text;
  tk::TextStyle _style;
};

}  // namespace quorvel
