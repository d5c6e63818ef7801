/*
 * Joins the relaunch clock to the sheets manager: one closure gives the clock the state of each
 * generation, the other gives the screen's builder a lookup for button kinds. Both ask the
 * relauncher for the generation's start time when they are called, so a relaunch begun since the
 * last build is seen.
 */
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_button_kind_builder.hpp"

#include <memory>

#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_clock_builder.hpp"

namespace quorvel {

tk::WidgetPtr RelaunchButtonKindBuilder::build(tk::BuildContext& context) const {
  // Held by the closures: the clock may call them after this build.
  std::shared_ptr<ReviewSheetsManager> sheets = context.readShared<ReviewSheetsManager>();
  // Copied so that the closures don't refer to this widget, which may be replaced while they are
  // in use.
  auto generations = _options.generations;
  auto builder = _options.builder;
  return tk::WidgetPtr(RelaunchClockBuilder({
      .states =
          [sheets, generations](const tk::DateTime& at) {
            const auto& relauncher = sheets->relauncher();
            std::vector<RelaunchState> states;
            states.reserve(generations.size());
            for (const auto& g : generations) states.push_back(g.relaunchState(at, relauncher.relaunchStartedAtFor(g.key())));
            return states;
          },
      .builder =
          [sheets, builder](tk::BuildContext& inner, const tk::DateTime& now) {
            // Captures the clock's `now` by value, so the lookups of one view are judged at the
            // same moment.
            RelaunchButtonKindLookup kindOf = [sheets, now](const TrackedGeneration& g) {
              return relaunchButtonKindOf(g, now, sheets->relauncher().relaunchStartedAtFor(g.key()));
            };
            return builder ? builder(inner, kindOf) : tk::WidgetPtr();
          },
  }));
}

}  // namespace quorvel
