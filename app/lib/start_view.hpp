#pragma once

#include <memory>

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The first screen, shown at /start while the app state is not initialized:
// the logo while the launch chain restores the session and the profile,
// loads the user's data and marks the app initialized, which lets the router
// leave for onboarding or the sheets.
//
// When the profile of a known user (an auth user or a saved profile id)
// could not be loaded, nothing is decided for them: the screen offers to try
// again, and tries by itself when the network comes back.
class StartView final : public tk::StatefulWidget {
 public:
  StartView() = default;
  std::shared_ptr<tk::StateBase> createState() const override;
};

}  // namespace quorvel
