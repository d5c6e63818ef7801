/*
 * Picks a font size at which the code fits the column, then lays the text out unwrapped in a
 * horizontal scroll view. Build merges the styles and supplies a measuring callback; the fitting
 * loop calls it with trial sizes and returns the scale for the drawn text.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_code_block.hpp"

#include <algorithm>

#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/rendering/resolve_text_style.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

// Shrinks by the ratio of room to width, then measures again, since text width need not follow
// font size exactly. With 300 of room and a width of 400, the scale becomes 0.75 and is checked
// once more. A width of 600 would give 0.5, which is raised to 0.6 and ends the loop after one
// measure.
SheetContentCodeBlock::Fit SheetContentCodeBlock::fit(const std::function<double(double)>& naturalWidthAt, double fontSize,
                                                      double availableWidth) {
  Fit result;
  while (result.measures < kMaximumMeasures && result.scale > kMinimumScale) {
    const double width = naturalWidthAt(fontSize * result.scale);
    ++result.measures;
    // Empty text can measure zero; stopping here also keeps the division below from getting a zero
    // divisor.
    if (width <= availableWidth || width <= 0) break;
    result.scale = std::max(result.scale * availableWidth / width, kMinimumScale);
  }
  return result;
}

tk::WidgetPtr SheetContentCodeBlock::build(tk::BuildContext& context) const {
  auto style = _style;
  if (const auto* ambient = tk::DefaultTextStyle::maybeOf(context)) style = ambient->style().merge(_style);
  const double textScale = tk::MediaQuery::textScaleFactorOf(context);
  const std::string text = _text;
  return tk::LayoutBuilder([style, textScale, text](tk::BuildContext&, const tk::BoxConstraints& c) -> tk::WidgetPtr {
    const double fontSize = style.fontSize.value_or(15);
    double scale = 1;
    // An unbounded column leaves nothing to fit, so the scale stays 1. A bounded one of 316 leaves
    // 300 for the text once both insets are taken off.
    if (std::isfinite(c.maxWidth)) {
      const auto resolved = tk::resolveTextStyle(tk::ResolvedTextStyle{}, style);
      auto& measurer = tk::WidgetsBinding::instance().pipeline().text();
      scale = fit(
                  [&](double size) {
                    auto at = resolved;
                    at.fontSize = size;
                    tk::TextLayoutRequest request;
                    request.segments.push_back({text, at});
                    // Must match the drawn text, which does not wrap either; otherwise the
                    // measured width would not be the one shown.
                    request.softWrap = false;
                    request.textScale = textScale;
                    return measurer.layout(request)->maxIntrinsicWidth;
                  },
                  fontSize, c.maxWidth - 2 * kInset)
                  .scale;
    }
    return tk::SingleChildScrollView(
        {.scrollDirection = tk::Axis::horizontal, .padding = tk::EdgeInsets::all(kInset), .shrinkWrap = true},
        tk::Text(text, style.copyWith({.fontSize = fontSize * scale}), {.softWrap = false}));
  });
}

}  // namespace quorvel
