/*
 * Turns a status object's answers into the card's widget tree. Each build reads the status from
 * the current widget, gathers the blocks that exist into a column, then wraps them in the inner
 * box, the outer frame and a tap handler. The state class keeps no data of its own, so a replaced
 * card shows its new status at the next build.
 */
#include "app/lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card.hpp"

#include <utility>

#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

namespace {

// Copies the paint settings only; the caller must still set width and padding on the result.
tk::BoxOptions decoratedBox(const FeatureGenerationCardDecoration& d) {
  return {.color = d.color, .gradient = d.gradient, .border = d.border, .borderRadius = d.borderRadius,
          .shadows = d.shadows};
}

class FeatureGenerationCardState final : public tk::State<FeatureGenerationCard> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& status = widget().status();
    tk::WidgetList column;
    if (tk::WidgetPtr image = status.getImageBlock(context)) column.push_back(std::move(image));
    column.push_back(tk::SizedBox({.height = status.getImageToContentSpacing()}));
    column.push_back(contentRow(context, status));
    // The block is asked for before its spacing is added, so a null block leaves no empty gap at
    // the bottom.
    if (tk::WidgetPtr additional = status.getAdditionalBlock(context)) {
      column.push_back(tk::SizedBox({.height = status.getSpacingBeforeAdditionalBlock()}));
      column.push_back(std::move(additional));
    }

    tk::BoxOptions inner = decoratedBox(status.getInnerBoxDecoration(context));
    inner.width = tk::kInfinity;
    inner.padding = status.getPadding();
    // The outer padding is what makes the frame visible as a ring around the inner box. By default
    // the outer radius of 16 equals the inner 14 plus the frame's 2, which keeps the ring even at
    // the corners; override these together.
    tk::BoxOptions outer = decoratedBox(status.getGradientBoxDecoration(context));
    outer.padding = tk::EdgeInsets::all(status.getFrameWidth());
    return tk::GestureDetector(
        {.onTap = widget().onTap(), .behavior = tk::HitTestBehavior::opaque},
        tk::Box(outer, tk::Box(inner, tk::Column({.mainAxisSize = tk::MainAxisSize::min}, std::move(column)))));
  }

 private:
  static tk::WidgetPtr contentRow(tk::BuildContext& context, const FeatureGenerationCardStatus& status) {
    tk::WidgetList row;
    if (tk::WidgetPtr leading = status.getLeadingBlock()) {
      row.push_back(std::move(leading));
      row.push_back(tk::SizedBox({.width = 8}));
    }
    tk::WidgetList texts;
    // Both are fetched first because the gap is added only between two existing texts. They are
    // copied into the list, not moved: a moved-from title would be null in the next test and the
    // gap would be lost.
    tk::WidgetPtr title = status.getTitleBlock(context);
    tk::WidgetPtr description = status.getDescriptionBlock(context);
    if (title) texts.push_back(title);
    if (title && description) texts.push_back(tk::SizedBox({.height = status.getTitleToDescriptionSpacing()}));
    if (description) texts.push_back(description);
    // Added even when there are no texts, so the trailing block still sits at the right edge.
    row.push_back(tk::Expanded(tk::Column(
        {.crossAxisAlignment = status.getTextsAlignment(), .mainAxisSize = tk::MainAxisSize::min}, std::move(texts))));
    if (tk::WidgetPtr trailing = status.getTrailingBlock(context)) {
      row.push_back(tk::SizedBox({.width = 8}));
      row.push_back(std::move(trailing));
    }
    return tk::Row(std::move(row));
  }
};

}  // namespace

std::shared_ptr<tk::StateBase> FeatureGenerationCard::createState() const {
  return std::make_shared<FeatureGenerationCardState>();
}

}  // namespace quorvel
