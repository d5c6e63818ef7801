/*
 * Stacks an optional grid and the padded child inside a scaffold, under one tap handler that
 * covers the whole page. The state exists for the sake of a blank focus node: a tap on the page
 * gives it the focus, which takes it from the text field being edited.
 */
#include "app/lib/domains/shared/ui/components/containers/base_container_screen.hpp"

#include <utility>

#include "app/lib/domains/shared/ui/layout/grid_pattern.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/focus/focus_scope.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

namespace {

class BaseContainerScreenState final : public tk::State<BaseContainerScreen> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    tk::WidgetList layers;
    // The grid goes in first, so it lies behind the content, and outside the SafeArea, so it is
    // not inset with it. At a width of 414 it is 224 high; from a width of about 628 on, the cap
    // of 340 applies.
    if (o.showGrid) {
      const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
      layers.push_back(tk::Opacity(dark ? BaseContainerScreen::kGridDarkOpacity : 1.0,
                                   GridPattern({.fade = GridFade::bottom,
                                                .lineColor = BaseContainerScreen::kGridLineColor,
                                                .heightFactor = BaseContainerScreen::kGridHeightFactor,
                                                .maxHeight = BaseContainerScreen::kGridMaxHeight})));
    }
    // The options name what to ignore while SafeArea takes what to respect, hence the negations.
    // The padding is added inside the insets, not merged with them.
    layers.push_back(tk::SafeArea({.top = !o.ignoreTopSafeArea, .bottom = !o.ignoreBottomSafeArea},
                                  tk::Padding(o.padding, o.child)));
    return tk::Scaffold(
        {.backgroundColor = o.backgroundColor.value_or(CustomTokens::layoutDeep(context)),
         .resizeToAvoidBottomInset = o.resizeForKeyboard},
        // Opaque, so that empty parts of the page take the tap too; inner
        // controls still win it.
        tk::GestureDetector(
            {.onTap = [this] { dismissKeyboard(); }, .behavior = tk::HitTestBehavior::opaque},
            tk::SizedBox::expand(tk::Stack({.alignment = o.contentAlignment.value_or(tk::Alignment::topLeft())},
                                           std::move(layers)))));
  }

 private:
  // A node that wants no keyboard takes the focus from whatever field had it.
  void dismissKeyboard() {
    // The lookup below needs a live context, so a tap that arrives after removal does nothing.
    if (!mounted()) return;
    tk::FocusScope::of(context()).requestFocus(_blankFocus);
  }

  // Kept in the state so that the same node serves all taps and rebuilds.
  tk::FocusNode _blankFocus{"BaseContainerScreen.blank"};
};

}  // namespace

std::shared_ptr<tk::StateBase> BaseContainerScreen::createState() const {
  return std::make_shared<BaseContainerScreenState>();
}

}  // namespace quorvel
