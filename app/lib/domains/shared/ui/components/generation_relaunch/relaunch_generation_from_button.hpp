#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/managers/relaunch/relaunch_button_kind.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_outcome.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"
#include "toolkit/async/future.hpp"

namespace tk {
class StateBase;
}

namespace quorvel {

class PodcastManager;

struct RelaunchFromButtonOptions {
  // Shown when the sheet has no content to generate from; none shows nothing.
  std::optional<std::string> emptySheetMessageKey;
  // Needed to relaunch a podcast.
  std::shared_ptr<PodcastManager> podcastManager;
};

// What a relaunch button runs: relaunches `generation` through the sheets
// manager (followed by the realtime manager), logs the outcome's events and,
// while `view` is still shown, tells the user with a banner: an information
// with the time from which a relaunch will be taken, an error otherwise. Never
// fails: a relaunch that throws is recorded and answered as a failed request.
tk::Future<RelaunchOutcome> relaunchGenerationFromButton(tk::StateBase& view, TrackedGeneration generation,
                                                         RelaunchButtonKind kind, RelaunchFromButtonOptions options = {});

}  // namespace quorvel
