/*
 * Shows the stored screen name as centred text and nothing else.
 */
#include "app/lib/domains/shared/navigation/placeholder_view.hpp"

#include "toolkit/ui/widgets.hpp"

namespace quorvel {

tk::WidgetPtr PlaceholderView::build(tk::BuildContext& /*context*/) const { return tk::Center(tk::Text(_screen)); }

}  // namespace quorvel
