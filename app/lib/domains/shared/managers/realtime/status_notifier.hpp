#pragma once

#include <string_view>

#include "app/lib/domains/shared/enums/status.hpp"
#include "toolkit/async/change_notifier.hpp"

namespace quorvel {

// A notifying holder of one flow's outcome.
class StatusNotifier final : public tk::ChangeNotifier {
 public:
  [[nodiscard]] Status status() const noexcept { return _status; }

  void setSuccess() {
    _status = Status::success;
    notifyListeners();
  }
  // The message is for the caller's log; only the outcome is kept.
  void setError(std::string_view /*message*/) {
    _status = Status::error;
    notifyListeners();
  }

 private:
  Status _status = Status::initial;
};

}  // namespace quorvel
