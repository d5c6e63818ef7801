#pragma once

#include <memory>

#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// Lists the titles of the notifications pending when the tab opened, and
// schedules a catalogue reminder 5 s from now, repeating daily at that time.
class LocalNotifsTab final : public tk::StatefulWidget {
 public:
  explicit LocalNotifsTab(std::shared_ptr<LocalNotifsManager> notifications)
      : _notifications(std::move(notifications)) {}
  const std::shared_ptr<LocalNotifsManager>& notifications() const noexcept { return _notifications; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::shared_ptr<LocalNotifsManager> _notifications;
};

}  // namespace quorvel
