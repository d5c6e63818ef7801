/*
 * Lays out the static maintenance page. A header column with the badge image and the keyword chip
 * goes, together with the title and description translated through the context, into the shared
 * gradient view. It watches no state and passes no callback.
 */
#include "app/lib/domains/main/modules/maintenance/maintenance_view.hpp"

#include "app/lib/domains/main/modules/maintenance/maintenance_keyword_badge.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

tk::WidgetPtr MaintenanceView::build(tk::BuildContext& context) const {
  // The minimal main-axis size makes the column only as tall as the badge, the 8-unit gap and the
  // chip, instead of taking all the height offered.
  auto header = tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                           {
                               tk::Image::asset(CustomImages::badgeMaintenance()),
                               tk::SizedBox({.height = 8}),
                               MaintenanceKeywordBadge(),
                           });
  // No button: the bottom area stays empty.
  return GradientClassicView({.title = tk::tr(context, "maintenance_screen_title"),
                              .description = tk::tr(context, "maintenance_screen_description"),
                              .imageOffset = 24,
                              .headerChild = std::move(header),
                              .coachPicture = CustomImages::coachDaskoSad(),
                              .coachWidth = 150,
                              .coachHeight = 200,
                              .horizontalPadding = 24,
                              .topPadding = 40});
}

}  // namespace quorvel
