/*
 * Draws a row of three tabs and keeps the chosen one in the row's own state, so that a tap shows
 * at once, before the screen hears of it. The row passes each tab its label, whether it is
 * selected and a tap closure; the tap updates the state and then calls the screen back. Each tab
 * has a second state that delays its corner pieces with a timer after it becomes selected. Both
 * states compare the old widget with the new one to tell a real change from a plain rebuild.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_toggle.hpp"

#include <array>
#include <optional>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_toggle_detail {

// The order here is the order of the tabs in the row.
constexpr std::array<SheetTabState, 3> kTabs{SheetTabState::reviewSheet, SheetTabState::memoCards,
                                             SheetTabState::podcast};
// Serves both as the size of a corner image and as its distance outside the tab, so the two change
// together.
constexpr double kCornerSize = 12;

class SheetToggleState final : public tk::State<SheetToggle> {
 protected:
  void initState() override { _selected = widget().currentTab(); }

  void didUpdateWidget(const SheetToggle& old) override {
    // Compares the two widgets, not the widget with _selected. After a tap on podcast, a rebuild
    // that still carries reviewSheet twice leaves podcast selected; a rebuild that moves to
    // memoCards overrides it.
    if (old.currentTab() != widget().currentTab()) _selected = widget().currentTab();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    tk::WidgetList tabs;
    for (auto tab : kTabs) {
      tabs.push_back(tk::Expanded(SheetToggleTab(tk::tr(context, SheetToggle::labelKey(tab)), tab == _selected,
                                                 [this, tab] { onTap(tab); })));
    }
    // The corner pieces stick out 12 points, so an inset of 16 leaves room for them at the row's
    // ends. Between tabs the gap is 4, so a corner reaches 8 points over its neighbour.
    const double inset = ResponsiveUtil::isLargeWidth(context) ? 0 : 16;
    return tk::Padding(tk::EdgeInsets::symmetric(inset, 0), tk::Row({.spacing = 4}, std::move(tabs)));
  }

 private:
  void onTap(SheetTabState tab) {
    // Has to run before setState, after which _selected equals tab and the comparison could not
    // detect a change.
    if (tab != _selected) tk::HapticFeedback::selectionClick();
    setState([&] { _selected = tab; });
    // The callback may be empty, and calling an empty std::function throws. It runs after the
    // local selection has been updated.
    if (widget().onTabChanged()) widget().onTabChanged()(tab);
  }

  SheetTabState _selected = SheetTabState::reviewSheet;
};

tk::WidgetPtr corner(const std::string& icon, tk::Color color, bool visible) {
  return tk::AnimatedOpacity(visible ? 1.0 : 0.0, {.duration = std::chrono::milliseconds(80)},
                             tk::SvgPicture::asset(icon, {.width = kCornerSize, .height = kCornerSize, .color = color}));
}

class SheetToggleTabState final : public tk::State<SheetToggleTab> {
 protected:
  // A tab that is created selected shows its corners from the first build, without the delay.
  void initState() override { _cornersVisible = widget().selected(); }

  void didUpdateWidget(const SheetToggleTab& old) override {
    // A rebuild with the same selection leaves a pending timer and the corners as they are, so the
    // delay does not start over.
    if (old.selected() == widget().selected()) return;
    _timer.reset();
    // Starting from hidden gives a newly selected tab an opacity of 0 first, which the timer then
    // turns to 1 for the fade in corner().
    _cornersVisible = false;
    if (!widget().selected()) return;
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    _timer.emplace(tk::Timer::once(SheetToggleTab::kCornerDelay, [weak, this] {
      // The lock keeps this object alive while the callback uses it. The selection is read again
      // because the tab may have been deselected during the delay.
      auto self = weak.lock();
      if (!self || !mounted() || !widget().selected()) return;
      setState([this] { _cornersVisible = true; });
    }));
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const bool selected = widget().selected();
    const tk::Color page = CustomTokens::layoutNormal(context);
    const tk::Color dimmed = page.withOpacity(0.5);
    auto label = tk::AnimatedContainer(
        {.width = tk::kInfinity,
         .padding = tk::EdgeInsets::symmetric(8, 12),
         .color = selected ? page : dimmed,
         .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(16), {}),
         .alignment = tk::Alignment::center()},
        {.duration = std::chrono::milliseconds(200)},
        tk::Text(widget().label(),
                 CustomTextStyles::body({.color = selected ? CustomTokens::textNormal(context)
                                                           : CustomTokens::textModerate(context),
                                         .fontSize = BodyFontSizeHelper::S_semi_bold}),
                 {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis}));
    tk::WidgetList layers{label};
    // An unselected tab has no corner layers at all. For a selected one, the negative offsets put
    // them beside the label, which is why the stack below does not clip.
    if (selected) {
      layers.push_back(tk::Positioned({.left = -kCornerSize, .bottom = 0},
                                      corner(CustomImages::iconTabLeftCorner(), page, _cornersVisible)));
      layers.push_back(tk::Positioned({.right = -kCornerSize, .bottom = 0},
                                      corner(CustomImages::iconTabRightCorner(), page, _cornersVisible)));
    }
    return tk::GestureDetector({.onTap = widget().onTap(), .behavior = tk::HitTestBehavior::opaque},
                               tk::Stack({.clip = tk::ClipBehavior::none}, std::move(layers)));
  }

 public:
  bool cornersVisible() const noexcept { return _cornersVisible; }

 private:
  bool _cornersVisible = false;
  // Empty until an update first selects this tab; a tab created selected starts no timer.
  std::optional<tk::Timer> _timer;
};

}  // namespace sheet_toggle_detail

std::string SheetToggle::labelKey(SheetTabState tab) {
  switch (tab) {
    case SheetTabState::reviewSheet:
      return "sheet_toggle_review_sheet";
    case SheetTabState::memoCards:
      return "sheet_toggle_memo_cards";
    // Leaves the switch for the return below, which a value outside the enumerators reaches too.
    case SheetTabState::podcast:
      break;
  }
  return "Podcast";
}

std::shared_ptr<tk::StateBase> SheetToggle::createState() const {
  return std::make_shared<sheet_toggle_detail::SheetToggleState>();
}

std::shared_ptr<tk::StateBase> SheetToggleTab::createState() const {
  return std::make_shared<sheet_toggle_detail::SheetToggleTabState>();
}

}  // namespace quorvel
