#pragma once

#include <functional>

#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/proxy_widget.hpp"

namespace tk {

// A message that bubbles up the tree from where it is dispatched, to the
// nearest listeners for its type; a listener returning true stops it.
class Notification {
 public:
  virtual ~Notification() = default;
  void dispatch(BuildContext& target) const;
};

class NotificationListenerBase : public ProxyWidget {
 public:
  virtual bool handle(const Notification& notification) const = 0;

 protected:
  using ProxyWidget::ProxyWidget;
};

template <class N>
class NotificationListener final : public NotificationListenerBase {
 public:
  NotificationListener(std::function<bool(const N&)> onNotification, WidgetPtr child)
      : NotificationListenerBase(std::move(child)), _onNotification(std::move(onNotification)) {}
  bool handle(const Notification& notification) const override {
    const auto* typed = dynamic_cast<const N*>(&notification);
    return typed != nullptr && _onNotification && _onNotification(*typed);
  }

 private:
  std::function<bool(const N&)> _onNotification;
};

}  // namespace tk
