/*
 * Shows a `ClassicDialog` for the widget's data and runs the data's action when the user confirms.
 * Confirming sets the loading flag and starts a coroutine, which awaits the action, logs a
 * failure, clears the flag and closes the dialog only on success. Cancel goes straight to
 * `close()` even while the action runs; the action isn't stopped by that and finds the state
 * unmounted when it ends.
 */
#include "app/lib/domains/shared/ui/components/containers/dialog_wrapper.hpp"

#include <memory>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/nav/router.hpp"

namespace quorvel {

namespace {

class DialogWrapperState final : public tk::State<DialogWrapper> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
    const DialogData& data = widget().data();
    return ClassicDialog({
        .title = data.title,
        .text = data.description,
        .icon = CustomImages::iconWarning(),
        .confirmText = data.confirmLabel,
        .cancelText = data.cancelLabel,
        .isLoading = _isLoading,
        .onConfirm = [this] { confirm(); },
        .onCancel = [this] { close(); },
    });
  }

 private:
  void confirm() {
    if (_isLoading) return;  // the spinning button runs the action once
    // Set before the coroutine starts, so a second tap is already turned away by the check above.
    setState([this] { _isLoading = true; });
    tk::spawn(runConfirmAction());
  }

  tk::Future<void> runConfirmAction() {
    // Keeps this state object alive across the wait, since the dialog may be closed before the
    // action ends.
    auto self = retain(this);
    // Copied, so the running action doesn't depend on the widget staying in place. An empty action
    // counts as success and the dialog closes at once.
    const auto action = widget().data().confirmAction;
    std::exception_ptr failure;
    try {
      if (action) co_await action();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // Kept open: the user may try again or cancel.
      const std::string text = tk::describeException(failure);
      tk::Log::console("(([ERROR] DialogWrapper->confirm : {}", text);
      AnalyticsManager::instance().logError("dialog_confirm_action_error: " + text);
    }
    // Checked after the logging, so a failure is recorded even when the dialog is already gone.
    if (!mounted()) co_return;
    setState([this] { _isLoading = false; });
    if (!failure) close();
  }

  // Closes this dialog only: once the barrier or another pop took it away, or
  // something else was opened above it, the end of the action closes nothing.
  void close() {
    if (!mounted()) return;
    tk::Route* route = tk::ModalRoute::peek(context());
    if (route == nullptr || !route->isCurrent()) return;
    tk::NavigatorState* root = tk::Navigator::maybeOf(context(), /*rootNavigator=*/true);
    tk::Router* router = tk::Router::maybeOf(context());
    // The router is used only when the dialog's route sits on the root navigator. Otherwise the
    // route's own navigator pops it, so that no page of another navigator is removed instead.
    if (router != nullptr && route->navigator() == root) {
      router->pop();
    } else {
      route->navigator()->pop();
    }
  }

  bool _isLoading = false;
};

}  // namespace

std::shared_ptr<tk::StateBase> DialogWrapper::createState() const { return std::make_shared<DialogWrapperState>(); }

}  // namespace quorvel
