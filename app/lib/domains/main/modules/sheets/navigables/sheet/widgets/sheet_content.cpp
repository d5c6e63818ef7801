/*
 * Shows a sheet's content in one of two bodies: an invitation to write for an empty sheet made
 * from scratch, or the full column for the others. The state object holds a single flag, whether
 * the desktop card is shown, and passes it down with a close handler. The flag is loaded from the
 * stored preferences when the state starts and again when another sheet's id arrives. Closing the
 * card records the dismissal for that sheet and then rebuilds without it.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content.hpp"

#include <chrono>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_view_parts.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_card.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_dismissal.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/cards/empty_card.hpp"
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/nav/router.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/animated_switcher.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_content_detail {

// Keeps the card's visibility across rebuilds; everything else is read from the current widget at
// build time.
class SheetContentState final : public tk::State<SheetContent> {
 protected:
  void initState() override { loadDesktopCtaVisibility(); }

  void didUpdateWidget(const SheetContent& old) override {
    // Dismissals are stored per sheet id, so the same id means the flag still holds. An edited
    // sheet with an unchanged id therefore doesn't bring a closed card back.
    if (old.sheet().id() == widget().sheet().id()) return;
    _showDesktopCta = false;
    loadDesktopCtaVisibility();
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    // The close handler is handed to child widgets and may outlive this state, so it holds a weak
    // reference.
    std::weak_ptr<tk::StateBase> weak = weak_from_this();
    auto onClose = [weak, this] {
      // The lock comes first: it proves the state still exists and keeps it alive during the call,
      // and only then is mounted() asked. Both matter because onInfoCardClose uses the context and
      // calls setState.
      if (auto self = weak.lock(); self && mounted()) onInfoCardClose();
    };
    tk::WidgetPtr body;
    if (SheetContent::isEmptyFromScratch(widget().sheet())) {
      body = SheetContentEmptyFromScratchBody(_showDesktopCta, onClose);
    } else {
      body = SheetContentStandardBody(widget().sheet(), {.feedback = widget().feedback(),
                                                         .showCta = _showDesktopCta,
                                                         .onCtaClose = onClose,
                                                         .chapterKeys = widget().chapterKeys(),
                                                         .mainKey = widget().mainKey()});
    }
    return tk::Box({.width = tk::kInfinity, .color = CustomTokens::layoutNormal(context)}, body);
  }

 private:
  // The preference is read at once; the card shows after this frame.
  void loadDesktopCtaVisibility() {
    auto* preferences = context().maybeRead<tk::PreferencesStore>();
    // Without a preferences store the card counts as dismissed, since closing it could not be
    // remembered. The null test must stay first, as the store is dereferenced after it.
    const bool dismissed =
        preferences == nullptr || SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(*preferences, widget().sheet().id());
    // Assigned without setState, as this runs from the lifecycle hooks and not from an event.
    _showDesktopCta = !dismissed;
  }

  void onInfoCardClose() {
    // With no store the dismissal isn't saved, but the card is still hidden below.
    if (auto* preferences = context().maybeRead<tk::PreferencesStore>()) {
      SheetContentDesktopCtaDismissal::dismissForToday(*preferences, widget().sheet().id());
    }
    setState([this] { _showDesktopCta = false; });
  }

  bool _showDesktopCta = false;
};

}  // namespace sheet_content_detail

bool SheetContent::isEmptyFromScratch(const ReviewSheet& sheet) {
  // Missing content and empty content differ: a from-scratch sheet with no content gives false and
  // gets the standard body. The presence test also guards the dereference after it.
  return sheet.isFromScratch() && sheet.content() && sheet.content()->empty();
}

std::shared_ptr<tk::StateBase> SheetContent::createState() const {
  return std::make_shared<sheet_content_detail::SheetContentState>();
}

// Fills the column from top to bottom in reading order; the optional parts are pushed only when
// they apply, so their order here is their order on screen.
tk::WidgetPtr SheetContentStandardBody::build(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetList column{tk::keyed(o.mainKey, SheetContentMain(_sheet, o.chapterKeys))};
  // Attachments come from a builder supplied through the context. Both the builder and the widget
  // it returns may be absent, and then nothing is added.
  if (const auto parts = SheetViewParts::of(context); parts.attachments) {
    if (auto attachments = parts.attachments(_sheet)) column.push_back(attachments);
  }
  // The switcher stays in the column even without feedback, with an empty box as its child, so
  // feedback that appears or goes away later can animate over 300 ms.
  column.push_back(tk::AnimatedSwitcher({.duration = std::chrono::milliseconds(300)},
                                        o.feedback ? o.feedback : tk::WidgetPtr(tk::SizedBox::shrink())));
  if (_sheet.isFromAi()) column.push_back(SheetContentAiDisclaimer());
  if (o.showCta) column.push_back(SheetContentDesktopCtaCard(o.onCtaClose));
  // Leaves blank space at the end so the last part can be scrolled well up from the bottom edge.
  column.push_back(tk::SizedBox({.height = 200}));
  return AppPageColumn(tk::Padding(
      tk::EdgeInsets::symmetric(20, 0),
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                 std::move(column))));
}

tk::WidgetPtr SheetContentEmptyFromScratchBody::build(tk::BuildContext& context) const {
  auto* element = &context;
  tk::WidgetList column{EmptyCard({.title = tk::tr(context, "sheet_content_fromscratch_empty_title"),
                                   .description = tk::tr(context, "sheet_content_fromscratch_empty_desc"),
                                   .ctaText = "sheet_content_fromscratch_empty_button",
                                   .onCtaTap = [element] {
                                     // Without a router above this element the tap does nothing.
                                     // The push's result isn't awaited, so it is handed to spawn.
                                     if (auto* router = tk::Router::maybeOf(*element)) {
                                       tk::spawn(router->pushLocation(kEditorLocation));
                                     }
                                   }})};
  if (_showCta) {
    column.push_back(tk::SizedBox({.height = 24}));
    column.push_back(SheetContentDesktopCtaCard(_onCtaClose));
  }
  return AppPageColumn(tk::Padding(
      tk::EdgeInsets::all(20),
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                 std::move(column))));
}

// Icon and text share one dimmed colour, and the text takes the remaining width so that it can
// wrap.
tk::WidgetPtr SheetContentAiDisclaimer::build(tk::BuildContext& context) const {
  const tk::Color dimmed = CustomTokens::textLow(context);
  return tk::Padding(
      tk::EdgeInsets::symmetric(0, 16),
      tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 8},
              {tk::SvgPicture::asset(CustomImages::iconInfo(), {.width = 16, .height = 16, .color = dimmed}),
               tk::Expanded(tk::Text(tk::tr(context, "sheet_content_ai_disclaimer"),
                                     CustomTextStyles::body({.color = dimmed, .fontSize = BodyFontSizeHelper::S_medium})))}));
}

}  // namespace quorvel
