#pragma once

#include <functional>
#include <utility>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "frameworks/vorlix_notifications/in_app_message_action.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace vorlix::native {

// The render tree of one in-app message in the layout of its format: a card
// over a dimmed backdrop (modal), a card at the top (banner), a whole screen
// (fullscreen) or the picture alone on black (image only). Its buttons, or an
// "Open" button when it only has a link, in the modal and fullscreen ones.
// It performs nothing itself: every tap is reported through `onAction`, on
// the main loop.
class InAppMessageView final : public tk::StatelessWidget {
 public:
  using OnAction = std::function<void(InAppMessageAction)>;

  InAppMessageView(InAppMessage message, OnAction onAction)
      : _message(std::move(message)), _onAction(std::move(onAction)) {}

  [[nodiscard]] const InAppMessage& message() const noexcept { return _message; }
  // What each of the view's controls calls.
  void report(InAppMessageAction action) const {
    if (_onAction) _onAction(std::move(action));
  }

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  InAppMessage _message;
  OnAction _onAction;
};

}  // namespace vorlix::native
