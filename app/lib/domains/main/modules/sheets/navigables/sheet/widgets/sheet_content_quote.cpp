/*
 * Lays out the quote card in one of three shapes: with an author slot, as plain padded text, or
 * with a tappable strip at the bottom. `showsAuthorSlot()` decides first, and the tap callback is
 * looked at only when it returns false.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_author.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_layout.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

// The first rule that applies wins: a forced choice, even false, beats everything, then an author
// field, then a non-blank author. A placeholder counts by being present, so an empty one still
// opens the slot.
bool SheetContentQuote::showsAuthorSlot() const {
  if (_options.showsAuthorSlot) return *_options.showsAuthorSlot;
  if (_options.authorField) return true;
  if (!sheet_content_text::isBlank(_options.author)) return true;
  return _options.authorPlaceholder.has_value();
}

tk::WidgetPtr SheetContentQuote::build(tk::BuildContext& context) const {
  auto decoration = SheetContentQuoteLayout::decoration(context);
  // The shared decoration sets no width; this makes the card fill the width it is offered.
  decoration.width = tk::kInfinity;
  if (showsAuthorSlot()) {
    // A supplied field replaces the drawn author entirely, so `author` and `authorPlaceholder` are
    // then unused.
    tk::WidgetPtr author = _options.authorField
                               ? _options.authorField
                               : tk::WidgetPtr(SheetContentQuoteAuthor(_options.author, _options.authorPlaceholder));
    return tk::Box(decoration,
                   tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                              {tk::Padding(tk::EdgeInsets::only(24, 20, 24, 0), _options.body), tk::SizedBox({.height = 4}),
                               tk::Padding(tk::EdgeInsets::only(24, 0, 24, 8), author)}));
  }
  tk::WidgetPtr body = tk::Align({.alignment = tk::Alignment::centerLeft(), .widthFactor = 1.0}, _options.body);
  // Without a callback the bottom margin is plain padding of 20, equal to the top.
  if (!_options.onBottomTap) return tk::Box(decoration, tk::Padding(tk::EdgeInsets::symmetric(24, 20), body));
  // The tap strip takes the place of the bottom margin, under the text: over
  // it, it would take the taps meant for the body's last line.
  return tk::Box(decoration,
                 tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                            {tk::Padding(tk::EdgeInsets::only(24, 20, 24, 0), body),
                             tk::GestureDetector({.onTap = _options.onBottomTap, .behavior = tk::HitTestBehavior::opaque},
                                                 tk::SizedBox({.height = 40}))}));
}

}  // namespace quorvel
