/*
 * Builds a padded list with a single button that expires the client's access token.
 */
#include "app/lib/domains/developer/views/tabs/short_cut_actions_tab.hpp"

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

tk::WidgetPtr ShortCutActionsTab::build(tk::BuildContext&) const {
  return tk::ListView({.padding = tk::EdgeInsets::all(16)},
                      {
                          ClassicButton({.text = "Invalidate Supabase Session",
                                         .onPressed =
                                             [client = _client] {
                                               // The handler holds its own shared pointer, so it
                                               // does not depend on this widget object; without a
                                               // client the tap does nothing.
                                               if (client) client->auth().expireAccessToken();
                                             }}),
                      });
}

}  // namespace quorvel
