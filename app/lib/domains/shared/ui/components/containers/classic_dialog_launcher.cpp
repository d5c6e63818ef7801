/*
 * Pushes a `DialogWrapper` for the given data as a modal route on the root navigator, then waits
 * until that route has closed.
 */
#include "app/lib/domains/shared/ui/components/containers/classic_dialog_launcher.hpp"

#include "app/lib/domains/shared/ui/components/containers/dialog_wrapper.hpp"
#include "toolkit/nav/modal_routes.hpp"

namespace quorvel {

tk::Future<void> ClassicDialogLauncher::show(tk::BuildContext& context, DialogData data) {
  // Pushed before the first suspension, while `context` is surely alive.
  auto closed = tk::showDialog<bool>(context, {.builder =
                                                   [data = std::move(data)](tk::BuildContext&) {
                                                     return tk::WidgetPtr(DialogWrapper(data));
                                                   },
                                               .useRootNavigator = true,
                                               .name = "classic_dialog"});
  // The bool result is dropped: confirm, cancel and a tap on the barrier all resume here alike.
  co_await closed;
}

}  // namespace quorvel
