#pragma once

#include "toolkit/async/change_notifier.hpp"

namespace quorvel {

// The focus engine's running flag, as the tab shell reads it; notifies when
// it changes. The focus feature implements it.
class FocusSessionStatus : public tk::ChangeNotifier {
 public:
  // True from the start of a focus session until it stops.
  [[nodiscard]] virtual bool isRunning() const = 0;
};

}  // namespace quorvel
