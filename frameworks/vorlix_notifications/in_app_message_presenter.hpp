#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "frameworks/vorlix_notifications/in_app_message.hpp"
#include "frameworks/vorlix_notifications/in_app_message_action.hpp"
#include "toolkit/async/future.hpp"

namespace ios {
class UIHostingController;
class UIViewController;
}  // namespace ios

namespace vorlix::native {

// Shows the fetched in-app messages one at a time over what the app shows,
// each delivery at most once per process. Each message is tracked as opened
// once on screen; a tap is tracked (clicked or dismissed) and waited for,
// then its action runs, then the message goes and the next one comes.
// Without a key window of an active scene the messages wait in the queue.
// Main loop; make it with std::make_shared.
class InAppMessagePresenter : public std::enable_shared_from_this<InAppMessagePresenter> {
 public:
  static constexpr const char* kSettingsUrl = "app-settings:";

  struct Hooks {
    // The push permission flow; its answer and error do not matter here.
    std::function<tk::Future<bool>()> requestAuthorization;
  };

  explicit InAppMessagePresenter(Hooks hooks);
  InAppMessagePresenter(const InAppMessagePresenter&) = delete;
  InAppMessagePresenter& operator=(const InAppMessagePresenter&) = delete;
  ~InAppMessagePresenter();

  // Queues the deliveries neither seen nor queued (a batch's repeats
  // included) and shows the first when nothing is on screen.
  void enqueueMessages(std::vector<InAppMessage> messages);
  void presentNext();

  // Runs a view's action for the message shown in `host`: tracking, then the
  // action, then dismissal of `host` if it is still the one on screen.
  tk::Future<void> handleMessageAction(InAppMessageAction action, InAppMessage message,
                                       std::weak_ptr<ios::UIHostingController> host);

  // The controller presentations start from: the top of the key window of
  // the first active window scene, or null.
  static std::shared_ptr<ios::UIViewController> topViewController();

  [[nodiscard]] const std::deque<InAppMessage>& queue() const { return _queue; }
  [[nodiscard]] bool isPresenting() const { return _isPresenting; }
  [[nodiscard]] const std::shared_ptr<ios::UIHostingController>& hostController() const { return _hostController; }
  [[nodiscard]] bool wasSeen(const std::string& deliveryId) const { return _seenDeliveryIds.contains(deliveryId); }

 private:
  tk::Future<void> performButtonAction(InAppButtonAction action, std::optional<std::string> url);
  void onMessageDismissed(const ios::UIHostingController* host);

  Hooks _hooks;
  std::deque<InAppMessage> _queue;
  bool _isPresenting = false;
  std::shared_ptr<ios::UIHostingController> _hostController;
  std::unordered_set<std::string> _seenDeliveryIds;
};

}  // namespace vorlix::native
