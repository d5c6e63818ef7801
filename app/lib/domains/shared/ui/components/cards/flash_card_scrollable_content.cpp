/*
 * Lays out a card face's Markdown text in a scroll view and places a hint over its right edge
 * while more text lies below. The state owns the scroll controller. Offset changes, scroll
 * notifications and post-frame callbacks all end in updateScrollHint, which asks wantsScrollHint
 * about the current position and rebuilds only when the answer changes. build then shows the hint
 * if that flag and isActive are both set.
 */
#include "app/lib/domains/shared/ui/components/cards/flash_card_scrollable_content.hpp"

#include <memory>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/notification.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace {

// A bar over a chevron, pointing at the text below.
tk::WidgetPtr flashCardScrollHint(tk::Color color) {
  return tk::Column({.mainAxisAlignment = tk::MainAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::max},
                    {
                        tk::Box({.width = 3,
                                 .height = 28,
                                 .color = color.withOpacity(0.35),
                                 .borderRadius = tk::BorderRadius::circular(2)}),
                        tk::SizedBox({.height = 4}),
                        tk::SvgPicture::asset(CustomImages::iconChevronDown(),
                                              {.width = 12, .height = 12, .color = color.withOpacity(0.55)}),
                    });
}

class FlashCardScrollableContentState final : public tk::State<FlashCardScrollableContent> {
 protected:
  // Nothing is laid out yet at this point, so there is no scroll extent to measure; the first
  // check has to wait for a frame.
  void initState() override {
    _offsetListener = _controller.addListener([this] { updateScrollHint(); });
    scheduleScrollHintUpdate();
  }

  // A new text can change the scroll extent without any scrolling, so no listener would report it;
  // the check is scheduled by hand.
  void didUpdateWidget(const FlashCardScrollableContent& old) override {
    if (old.options().text != widget().options().text || old.options().isActive != widget().options().isActive) {
      scheduleScrollHintUpdate();
    }
  }

  // The listener captures a raw this, so it is removed by its id before the controller goes.
  void dispose() override {
    _controller.removeListener(_offsetListener);
    _controller.dispose();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto& o = widget().options();
    // With a bounded height of 300, a text of 120 is stretched to 300 and cannot scroll, while one
    // of 500 leaves an extent of 200. The insets lie inside that minimum. An unbounded height
    // gives a minimum of 0, since an infinite one could not be laid out.
    tk::WidgetPtr content = tk::LayoutBuilder([this](tk::BuildContext&, const tk::BoxConstraints& constraints) {
      const auto& w = widget().options();
      // At least as tall as the card, so a short text sits in its middle.
      return tk::WidgetPtr(tk::SingleChildScrollView(
          {.controller = &_controller},
          tk::ConstrainedBox({.minHeight = constraints.hasBoundedHeight() ? constraints.maxHeight : 0},
                             tk::Padding(w.insets, tk::Center(MarkdownLatexText({.data = w.text,
                                                                                 .alignment = w.alignment,
                                                                                 .mathStyle = w.mathStyle,
                                                                                 .textStyle = w.textStyle,
                                                                                 .shrinkWrap = true}))))));
    });
    content = tk::NotificationListener<tk::ScrollUpdateNotification>(
        [this](const tk::ScrollUpdateNotification&) {
          updateScrollHint();
          return false;  // the parents hear it too
        },
        std::move(content));

    // An inactive face stays in the tree at opacity 0, so its scroll view and controller remain
    // attached.
    tk::WidgetList layers{tk::Positioned::fill(tk::Opacity(o.isActive ? 1 : 0, std::move(content)))};
    // Pinning top and bottom gives the hint's column the full height to centre itself in.
    // IgnorePointer keeps the hint from catching touches meant for the text under it.
    if (o.isActive && _showScrollHint) {
      layers.push_back(tk::Positioned({.top = 0.0, .right = 6.0, .bottom = 0.0},
                                      tk::IgnorePointer(flashCardScrollHint(CustomTokens::textLow(context)))));
    }
    return tk::Stack({.fit = tk::StackFit::expand}, std::move(layers));
  }

 private:
  // The position may only be read once a scroll view is attached, hence the hasClients test. With
  // an extent of 200 and a slack of 2, the hint shows at offset 197 (198 > 197) and goes at 198.
  // Since this runs on every scroll update, setState is called only when the answer flips.
  void updateScrollHint() {
    if (!mounted() || !_controller.hasClients()) return;
    const auto& position = _controller.position();
    const bool wanted = FlashCardScrollableContent::wantsScrollHint(position.maxScrollExtent(), position.pixels());
    if (wanted != _showScrollHint) setState([&] { _showScrollHint = wanted; });
  }

  // After the next frame and the one after it: formulas and images may still
  // change the text's height once it is first laid out.
  void scheduleScrollHintUpdate() {
    auto& binding = context().binding();
    // The callbacks hold the state weakly, because it may be disposed before the frame ends. Even
    // a state that is still alive must be mounted before it may call setState.
    binding.addPostFrameCallback([weak = weak_from_this(), &binding](tk::Duration) {
      auto self = std::static_pointer_cast<FlashCardScrollableContentState>(weak.lock());
      if (!self || !self->mounted()) return;
      self->updateScrollHint();
      binding.addPostFrameCallback([weak](tk::Duration) {
        auto again = std::static_pointer_cast<FlashCardScrollableContentState>(weak.lock());
        if (again && again->mounted()) again->updateScrollHint();
      });
    });
  }

  tk::ScrollController _controller;
  tk::ChangeNotifier::ListenerId _offsetListener = 0;
  bool _showScrollHint = false;
};

}  // namespace

std::shared_ptr<tk::StateBase> FlashCardScrollableContent::createState() const {
  return std::make_shared<FlashCardScrollableContentState>();
}

}  // namespace quorvel
