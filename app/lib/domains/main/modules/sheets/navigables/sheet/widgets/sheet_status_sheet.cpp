/*
 * Builds a bottom sheet that shows a generation's title, subtitle, picture and three step rows,
 * plus a relaunch button when one is on offer. Each build looks up the sheet's tracked generation
 * and hands it to RelaunchButtonKindBuilder, whose callback lays out the rows from the kind it
 * finds. The kind decides whether the button is present and may replace the subtitle, while title
 * and picture follow the global status. A press goes back through a weak pointer to the state,
 * which relaunchGenerationFromButton receives.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_status_sheet.hpp"

#include <string>

#include "app/lib/domains/shared/enums/review_sheet_global_status.hpp"
#include "app/lib/domains/shared/managers/relaunch/relaunch_target.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/generation_relaunch_button.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_button_kind_builder.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_generation_from_button.hpp"
#include "app/lib/domains/shared/ui/components/progress_bars/row_text_progression_block.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_status_sheet_detail {

class SheetStatusSheetState final : public tk::State<SheetStatusSheet> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override {
  const auto& _sheet = widget().sheet();
  // The press handler below outlives this call, so it gets a weak pointer: it neither keeps the
  // state alive nor points at a destroyed one.
  std::weak_ptr<tk::StateBase> weak = weak_from_this();
  // A sheet target always has a generation to follow.
  const auto tracked = trackedGeneration(_sheet, RelaunchTarget::sheet());
  // Stays empty when nothing is tracked; the builder still runs and draws the sheet without a
  // button.
  std::vector<TrackedGeneration> generations;
  if (tracked) generations.push_back(*tracked);
  // Both statuses are copied out of the sheet, because the builder closure captures them by value
  // and can run after this method has returned.
  const auto status = _sheet.status();
  const auto global = _sheet.globalStatus();
  return RelaunchButtonKindBuilder(
      {.generations = generations,
       .builder = [tracked, status, global, weak](tk::BuildContext& inner,
                                            const RelaunchButtonKindLookup& kindOf) -> tk::WidgetPtr {
         // Empty in two cases: no generation is tracked, or the lookup has no button kind for it.
         // The test on tracked has to come first, since dereferencing an empty optional is
         // undefined.
         const auto kind = tracked ? kindOf(*tracked) : std::nullopt;
         // An empty kind compares unequal to stuck, so a sheet without a button takes the subtitle
         // of its global status.
         const std::string subtitle = kind == RelaunchButtonKind::stuck
                                          ? tk::tr(inner, "generation_relaunch_stuck_subtitle")
                                          : tk::tr(inner, subtitleKey(global));
         tk::WidgetList rows{
             tk::Box({.width = 36,
                      .height = 4,
                      .color = CustomTokens::borderMedium(inner),
                      .borderRadius = tk::BorderRadius::circular(2)}),
             tk::SizedBox({.height = 20}),
             tk::Text(tk::tr(inner, titleKey(global)),
                      CustomTextStyles::title({.color = CustomTokens::textNormal(inner),
                                               .fontSize = TitleFontSizeHelper::level3_extrabold}),
                      {.textAlign = tk::TextAlign::center}),
             tk::SizedBox({.height = 8}),
             tk::Text(subtitle,
                      CustomTextStyles::body({.color = CustomTokens::textModerate(inner),
                                              .fontSize = BodyFontSizeHelper::M_regular}),
                      {.textAlign = tk::TextAlign::center}),
             tk::SizedBox({.height = 16}),
             tk::Image::asset(std::string(animation(global)), {.width = 96, .height = 96}),
             tk::SizedBox({.height = 16}),
             RowTextProgressionBlock({.text = tk::tr(inner, "sheet_status_title"), .status = status.subjectAnalysisStep()}),
             RowTextProgressionBlock({.text = tk::tr(inner, "sheet_status_creation"), .status = status.sheetCreationStep()}),
             RowTextProgressionBlock(
                 {.text = tk::tr(inner, "sheet_status_formatting"), .status = status.contentFormattingStep()}),
         };
         // A kind implies a tracked generation, as computed above; both are tested because both
         // are dereferenced below.
         if (kind && tracked) {
           // The gap is added together with the button, so a sheet without one does not end in 20
           // points of extra space.
           rows.push_back(tk::SizedBox({.height = 20}));
           rows.push_back(GenerationRelaunchButton(
               {.kind = *kind,
                .onPressed =
                    [weak, generation = *tracked, k = *kind] {
                      // Locking holds the state for the length of this handler. A state that is
                      // gone or no longer mounted makes the press do nothing.
                      auto state = weak.lock();
                      if (state && state->mounted()) tk::spawn(relaunchGenerationFromButton(*state, generation, k));
                    },
                .isExpanded = true}));
         }
         // The bottom padding grows with the view's own inset: an inset of 34 gives 24 + 34 = 58,
         // and no inset leaves 24.
         return tk::Box({.width = tk::kInfinity,
                         .padding = tk::EdgeInsets::only(24, 12, 24, 24 + tk::MediaQuery::viewPaddingOf(inner).bottom),
                         .color = CustomTokens::layoutNormal(inner),
                         .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24), {})},
                        tk::Column({.mainAxisSize = tk::MainAxisSize::min}, std::move(rows)));
       }});
  }
};

}  // namespace sheet_status_sheet_detail

std::shared_ptr<tk::StateBase> SheetStatusSheet::createState() const {
  return std::make_shared<sheet_status_sheet_detail::SheetStatusSheetState>();
}

}  // namespace quorvel
