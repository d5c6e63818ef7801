#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/future.hpp"

namespace quorvel {

// The content of a confirmation dialog shown by the dialog launcher.
struct DialogData {
  std::string title;
  std::string description;
  std::string confirmLabel;
  // None: the dialog has only the confirm button.
  std::optional<std::string> cancelLabel;
  // Run by the confirm button; the button spins until it ends.
  std::function<tk::Future<void>()> confirmAction;
};

}  // namespace quorvel
