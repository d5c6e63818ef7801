/*
 * Takes fetched messages through a queue onto the screen. enqueueMessages drops repeats and calls
 * presentNext, which puts one message in a hosting controller. The view's action returns through
 * the event loop to handleMessageAction, which ends by dismissing that controller, and
 * onMessageDismissed then frees the place and calls presentNext again. _isPresenting and
 * _hostController are set and cleared as a pair, and _seenDeliveryIds only grows.
 */
#include "frameworks/vorlix_notifications/in_app_message_presenter.hpp"

#include <algorithm>
#include <utility>

#include "frameworks/vorlix_notifications/in_app_message_view.hpp"
#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "frameworks/vorlix_notifications/notifications_push_handler.hpp"
#include "platform/sdk_core/vorlix_push.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_hosting_controller.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"

namespace vorlix::native {

namespace in_app_message_presenter_detail {

// Delivery tracking never holds a message up: its errors are dropped.
tk::Future<void> trackQuietly(std::string deliveryId, TrackEvent event, std::optional<int> buttonIndex) {
  try {
    co_await NotificationsApi::track(std::move(deliveryId), event, buttonIndex);
  } catch (...) {
  }
}

void openIfLink(const std::optional<std::string>& link) {
  // A link that is absent or not openable is passed over; the tap still counts and the message
  // still closes.
  if (link && NotificationsPushHandler::isOpenableLink(*link)) VorlixPush::openDeeplink(*link, std::nullopt);
}

using Style = ios::UIViewController::ModalPresentationStyle;

// The two "over" styles keep the app's views visible behind the message, which suits the clear
// background presentNext gives modals and banners.
Style styleFor(InAppFormat format) {
  switch (format) {
    case InAppFormat::modal: return Style::overCurrentContext;
    case InAppFormat::banner: return Style::overFullScreen;
    case InAppFormat::fullscreen:
    case InAppFormat::imageOnly: return Style::fullScreen;
  }
  return Style::fullScreen;
}

// Opens the app's page of the system settings; completes once the system
// reported back (or dropped the request).
tk::Future<void> openSettings() {
  tk::Completer<void> reported;
  auto answer = reported.future();
  ios::UIApplication::shared().open(InAppMessagePresenter::kSettingsUrl, [reported](bool) mutable {
    // The callback holds a copy of the completer, and the check keeps a second report from
    // completing it twice.
    if (!reported.isCompleted()) reported.complete();
  });
  return answer;
}

}  // namespace in_app_message_presenter_detail

namespace iampd = in_app_message_presenter_detail;

InAppMessagePresenter::InAppMessagePresenter(Hooks hooks) : _hooks(std::move(hooks)) {}

InAppMessagePresenter::~InAppMessagePresenter() = default;

void InAppMessagePresenter::enqueueMessages(std::vector<InAppMessage> messages) {
  bool added = false;
  for (auto& message : messages) {
    if (_seenDeliveryIds.contains(message.deliveryId)) continue;
    // Against the queue as it grows, so that a batch's own repeats go too.
    const bool queued = std::any_of(_queue.begin(), _queue.end(),
                                    [&](const InAppMessage& q) { return q.deliveryId == message.deliveryId; });
    if (queued) continue;
    _queue.push_back(std::move(message));
    added = true;
  }
  // A batch with nothing new does not retry messages that wait for a window; a direct call of
  // presentNext does.
  if (added) presentNext();
}

std::shared_ptr<ios::UIViewController> InAppMessagePresenter::topViewController() {
  const auto scene = ios::UIApplication::shared().activeWindowScene();
  if (!scene) return nullptr;
  const auto window = scene->keyWindow();
  if (!window) return nullptr;
  // UIKit lets a controller present only one other at a time, so the walk goes to the end of the
  // chain.
  auto top = window->rootViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

void InAppMessagePresenter::presentNext() {
  if (_isPresenting || _queue.empty()) return;
  // Looked up before the queue is touched, so that without a window the message stays queued and
  // unseen.
  const auto from = topViewController();
  if (!from) return;
  _isPresenting = true;
  auto message = std::move(_queue.front());
  _queue.pop_front();
  // Marked as it leaves the queue, so that a fetch repeating it while it is on screen does not
  // queue it again.
  _seenDeliveryIds.insert(message.deliveryId);

  // Made without a view first, because the view's callback needs a pointer to this controller.
  // That pointer is weak, as the controller owns the view and a strong one would close a cycle.
  auto host = std::make_shared<ios::UIHostingController>(nullptr);
  // An action belongs to the controller its message is shown in.
  std::weak_ptr<ios::UIHostingController> weakHost = host;
  host->setRootView(std::make_shared<InAppMessageView>(
      message, [weakSelf = weak_from_this(), message, weakHost](InAppMessageAction action) {
        // Posted so that the action starts in a later turn of the loop and not inside the view's
        // own callback.
        tk::EventLoop::current().post([weakSelf, action = std::move(action), message, weakHost]() mutable {
          if (auto self = weakSelf.lock()) {
            tk::spawn(self->handleMessageAction(std::move(action), std::move(message), weakHost));
          }
        });
      }));
  const auto style = iampd::styleFor(message.format);
  host->setModalPresentationStyle(style);
  if (message.format == InAppFormat::modal || message.format == InAppFormat::banner) {
    host->view()->setBackgroundColor(ios::UIColor{0, 0, 0, 0});
  }
  _hostController = host;
  from->present(host, true, [deliveryId = message.deliveryId] {
    tk::spawn(iampd::trackQuietly(deliveryId, TrackEvent::opened, std::nullopt));
  });
}

tk::Future<void> InAppMessagePresenter::handleMessageAction(InAppMessageAction action, InAppMessage message,
                                                            std::weak_ptr<ios::UIHostingController> host) {
  // Keeps the presenter alive across the waits below.
  auto self = shared_from_this();
  switch (action.kind) {
    case InAppMessageAction::Kind::button:
      co_await iampd::trackQuietly(message.deliveryId, TrackEvent::clicked, action.index);
      if (action.button) co_await performButtonAction(action.button->action, action.button->url);
      break;
    case InAppMessageAction::Kind::primaryTap:
      co_await iampd::trackQuietly(message.deliveryId, TrackEvent::clicked, std::nullopt);
      iampd::openIfLink(message.content.deeplink);
      break;
    case InAppMessageAction::Kind::dismiss:
      co_await iampd::trackQuietly(message.deliveryId, TrackEvent::dismissed, std::nullopt);
      break;
  }
  // Only the message this action was for, and only while it is still shown:
  // an earlier tap may have dismissed it and the next one be on screen.
  const auto shown = host.lock();
  // Stops when the controller is gone, when another message has taken its place, or when it is no
  // longer presented.
  if (!shown || shown != _hostController || !shown->presentingViewController()) co_return;
  // The callback holds the controller itself, so the address compared in onMessageDismissed is
  // still its own.
  shown->dismiss(true, [weakSelf = weak_from_this(), shown] {
    if (auto presenter = weakSelf.lock()) presenter->onMessageDismissed(shown.get());
  });
}

tk::Future<void> InAppMessagePresenter::performButtonAction(InAppButtonAction action,
                                                            std::optional<std::string> url) {
  switch (action) {
    case InAppButtonAction::deeplink: iampd::openIfLink(url); break;
    case InAppButtonAction::dismiss: break;
    case InAppButtonAction::optInPush:
      // The hook may be unset. A refusal or an error changes nothing here, and the message closes
      // as after any other button.
      if (_hooks.requestAuthorization) {
        try {
          co_await _hooks.requestAuthorization();
        } catch (...) {
        }
      }
      break;
    case InAppButtonAction::openSettings: {
      auto answer = iampd::openSettings();
      try {
        co_await answer;
      } catch (...) {
      }
      break;
    }
  }
}

void InAppMessagePresenter::onMessageDismissed(const ios::UIHostingController* host) {
  // Two dismissals of one controller may both report. The first clears the place, so the second no
  // longer matches and cannot free the place of the next message.
  if (_hostController.get() != host) return;
  _hostController.reset();
  // Must be cleared before presentNext, which returns at once while it is set.
  _isPresenting = false;
  presentNext();
}

}  // namespace vorlix::native
