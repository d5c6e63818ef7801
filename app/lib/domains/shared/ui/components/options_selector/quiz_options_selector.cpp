/*
 * Shows the answers of a question and locks in the first one tapped. An empty selection means
 * unanswered: tap() fills it, starts the clap animation, reports the answer and redraws, and later
 * taps are dropped until the reset action empties it. That action is lent to the controller while
 * the state lives, and moved when the widget comes with another controller. Row colours, badge and
 * hands are derived from the selection at build time, so a reset needs to clear nothing else.
 */
#include "app/lib/domains/shared/ui/components/options_selector/quiz_options_selector.hpp"

#include <chrono>
#include <memory>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"
#include "app/lib/domains/shared/ui/components/options_selector/animated_option_frame.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/transitions.hpp"

namespace quorvel {

namespace {

// A fixed colour, not a theme token, shared by the chosen row's border and the mark in the
// right-answer badge.
constexpr tk::Color kQuizInk{0xFF161614};

class QuizOptionsSelectorState final : public tk::State<QuizOptionsSelector> {
 public:
  // Runs through the controller. Emptying the selection both restores the neutral look and makes
  // tap() accept an answer again.
  void resetSelectedOptions() {
    if (!mounted()) return;
    setState([this] { _selected.clear(); });
  }

 protected:
  void initState() override {
    _clap = std::make_unique<tk::AnimationController>(
        *this, tk::AnimationControllerOptions{.duration = std::chrono::milliseconds(1200)});
    _slideCurve = std::make_unique<tk::CurvedAnimation>(*_clap, tk::Curves::easeInOut);
    // The x offset stays at 0.3 while y goes from -1.3 to -0.3, so the hands come straight down
    // and stop a little above the row's own position.
    _offset = std::make_unique<tk::TweenAnimation<tk::Offset>>(*_slideCurve,
                                                               tk::Tween<tk::Offset>{{0.3, -1.3}, {0.3, -0.3}});
    // The fade takes the first half of the run: the hands are fully opaque from 600 ms of the
    // 1200. Run in reverse, they stay opaque for the first half of the way up and then fade.
    _opacity = std::make_unique<tk::CurvedAnimation>(*_clap, tk::Curve::interval(0, 0.5, tk::Curves::easeIn));
    // Once the hands are down they go back up and fade out.
    _clap->addStatusListener([this](tk::AnimationStatus status) {
      // The end of the way back is reported with another status, so the hands come down once and
      // do not loop.
      if (status == tk::AnimationStatus::completed && mounted()) _clap->reverse();
    });
    // Filling the selection without starting the controller gives the answered look with no
    // clapping.
    if (const auto& answer = widget().options().answeredValue) _selected = {*answer};
    attach(widget().options().controller);
  }

  void didUpdateWidget(const QuizOptionsSelector& old) override {
    if (old.options().controller == widget().options().controller) return;
    // The old controller must let go first, or its reset() would still clear this list.
    if (old.options().controller != nullptr) old.options().controller->detach(this);
    attach(widget().options().controller);
  }

  void dispose() override {
    // A reset after the list has gone must find nothing to run.
    if (auto* controller = widget().options().controller) controller->detach(this);
    _clap->dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    const bool little = ResponsiveUtil::isLittleHeight(context);
    const double minHeight = little ? 64 : 72;
    const auto labelStyle = CustomTextStyles::body(
        {.color = tk::colors::black, .fontSize = little ? BodyFontSizeHelper::S_semi_bold : BodyFontSizeHelper::M_bold});
    // With enlarged text the two-line limit is lifted, so a long answer grows the row instead of
    // being cut.
    const bool wraps = tk::MediaQuery::textScaleFactorOf(context) > 1;
    const bool answered = !_selected.empty();

    tk::WidgetList entries;
    for (std::size_t i = 0; i < o.options.size(); ++i) {
      const Option& option = o.options[i];
      // The selection holds at most one value, so front() is the whole answer; testing answered
      // first keeps it from being called on an empty list.
      const bool chosen = answered && _selected.front() == option.value;
      tk::Color background = CustomTokens::layoutOpacityMedium(context);
      // With A right and B and C wrong, tapping B gives A the selected colour, leaves B neutral
      // and gives C the unselected one. Tapping A colours A as selected and both others as
      // unselected.
      if (answered && option.isCorrect) {
        background = CustomTokens::selectorQuizSelected(context);
      } else if (answered && !chosen) {
        background = CustomTokens::selectorQuizUnselected(context);
      }
      tk::WidgetPtr label;
      if (o.isLatex) {
        label = MarkdownLatexText({.data = option.label,
                                   .alignment = MarkdownLatexAlignment::start,
                                   .mathStyle = labelStyle,
                                   .textStyle = labelStyle});
      } else {
        // Text that does not fit shrinks in steps of 0.5 down to size 10 before the ellipsis is
        // used.
        tk::TextOptions layout{.autoShrink = tk::AutoShrink{.minFontSize = 10, .stepGranularity = 0.5}};
        if (!wraps) {
          layout.maxLines = 2;
          layout.overflow = tk::TextOverflow::ellipsis;
        }
        label = tk::Text(option.label, labelStyle, layout);
      }
      // The border is present from the start, 2 wide and transparent, so choosing a row changes
      // just its colour and the content stays still.
      tk::WidgetPtr row = AnimatedOptionFrame(
          {.look = {.background = background, .border = tk::BorderSide{chosen ? kQuizInk : tk::colors::transparent, 2}},
           .radius = 12,
           .padding = tk::EdgeInsets::symmetric(16, 12),
           .minHeight = minHeight},
          tk::Row({.mainAxisSize = tk::MainAxisSize::max},
                  {tk::Expanded(std::move(label)), tk::SizedBox({.width = 8}), badge(context, option, chosen)}));
      // The detector stays live after an answer; tap() is what ignores further taps.
      tk::WidgetList layers{tk::GestureDetector(
          {.onTap = [this, i] { tap(static_cast<int>(i)); }, .behavior = tk::HitTestBehavior::opaque}, std::move(row))};
      // The row is the first layer with or without the hands, so adding them keeps its place in
      // the tree and its frame goes on animating. The stack does not clip, as the hands start
      // above the row.
      if (chosen && option.isCorrect) layers.push_back(clappingHands(minHeight));
      entries.push_back(tk::Stack({.clip = tk::ClipBehavior::none}, std::move(layers)));
      entries.push_back(tk::SizedBox({.height = 8}));
    }
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                      std::move(entries));
  }

 private:
  void attach(OptionsSelectorController* controller) {
    if (controller == nullptr) return;
    // The controller may keep the action for long, so it holds a weak pointer: it does not keep
    // the state alive, and finds nothing to reset once the state is gone.
    controller->attach(this, [weak = weak_from_this()] {
      if (auto self = std::static_pointer_cast<QuizOptionsSelectorState>(weak.lock())) self->resetSelectedOptions();
    });
  }

  // Just the chosen row has a badge. After a wrong choice the right row is told apart by its
  // background alone.
  tk::WidgetPtr badge(tk::BuildContext& context, const Option& option, bool chosen) {
    if (!chosen) return tk::SizedBox::shrink();
    if (!option.isCorrect) {
      return tk::AnimatedImage({.asset = CustomImages::crossGif(), .width = 32, .height = 32, .repeat = false});
    }
    const auto& folder = widget().options().folderColor;
    const tk::Color fill = folder ? tk::Color(largeGradient(*folder).top) : CustomTokens::acquiredTag(context);
    // Padding of 6 on both sides leaves 32 - 12 = 20 for the mark, which the fitted box scales to
    // that space.
    return tk::Box({.width = 32,
                    .height = 32,
                    .padding = tk::EdgeInsets::all(6),
                    .color = fill,
                    .borderRadius = tk::BorderRadius::circular(36),
                    .alignment = tk::Alignment::center()},
                   tk::FittedBox(tk::SvgPicture::asset(CustomImages::iconAcquired(), {.color = kQuizInk})));
  }

  // Takes the row's minimum height and its full width. Pointers are ignored so that the hands do
  // not block the row under them.
  tk::WidgetPtr clappingHands(double height) {
    tk::WidgetPtr hands = tk::AnimatedImage(
        {.asset = CustomImages::animationClapHands(), .width = tk::kInfinity, .height = height});
    return tk::IgnorePointer(tk::SlideTransition(*_offset, tk::FadeTransition(*_opacity, std::move(hands))));
  }

  void tap(int index) {
    const auto& o = widget().options();
    // A selection already made locks the question; this also covers a list that started out
    // answered.
    if (!_selected.empty() || index < 0 || static_cast<std::size_t>(index) >= o.options.size()) return;
    const Option option = o.options[static_cast<std::size_t>(index)];
    // Started for wrong answers too, but build() adds the hands just over a right choice, so
    // nothing is seen then.
    _clap->forward();
    tk::HapticFeedback::mediumImpact();
    // Set before onSelect, so a reset made from inside the callback clears this answer and is not
    // overwritten afterwards.
    _selected = {option.value};
    if (o.onSelect) o.onSelect(_selected, index, option.isCorrect);
    // The callback may have taken the list off the screen, hence the check before redrawing.
    if (mounted()) setState();
  }

  // Empty until answered, then one value; kept as a list because onSelect takes one.
  std::vector<std::string> _selected;
  // Declared before the animations built on it: members are destroyed in reverse order, so the
  // controller outlives them.
  std::unique_ptr<tk::AnimationController> _clap;
  std::unique_ptr<tk::CurvedAnimation> _slideCurve;
  std::unique_ptr<tk::TweenAnimation<tk::Offset>> _offset;
  std::unique_ptr<tk::CurvedAnimation> _opacity;
};

}  // namespace

std::shared_ptr<tk::StateBase> QuizOptionsSelector::createState() const {
  // attach() calls weak_from_this(), which needs the state to be owned by a shared pointer, as it
  // is here.
  return std::make_shared<QuizOptionsSelectorState>();
}

}  // namespace quorvel
