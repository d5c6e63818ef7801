/*
 * Fills a ready-made gradient view with the update texts, a header and a pointing hand, and ties
 * its button to the store page. The address is fixed when the screen is constructed, so a later
 * change of the environment variable does not reach an existing screen. A press starts
 * openStorePage as a separate task, which handles its own launch errors.
 */
#include "app/lib/domains/main/modules/version/force_update_screen.hpp"

#include <cstdlib>
#include <exception>

#include "app/lib/domains/main/modules/version/force_update_pointing_hand.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/blocks/keyword_chip_badge.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.hpp"
#include "app/lib/domains/shared/utils/url_util.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

std::string ForceUpdateScreen::storePageFromSettings() {
  // getenv returns null for an unset variable, and building a std::string from null is undefined,
  // hence the test.
  const char* value = std::getenv(kStorePageSetting);
  return value == nullptr ? std::string() : std::string(value);
}

// Takes the string by value so that the coroutine owns it across the suspension, whatever happens
// to the caller's copy.
tk::Future<void> ForceUpdateScreen::openStorePage(std::string storePage) {
  // The await sits inside the try so that an exception from the launch is caught here; the spawned
  // task has no caller waiting to handle it.
  try {
    co_await UrlUtil::launchUrl(std::move(storePage));
  } catch (const std::exception& error) {
    tk::Log::console("[ForceUpdate] store page not opened: {}", error.what());
  }
}

tk::WidgetPtr ForceUpdateScreen::build(tk::BuildContext& context) const {
  auto header = tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                           {
                               tk::Image::asset(CustomImages::badgeNew()),
                               tk::SizedBox({.height = 8}),
                               KeywordChipBadge("force_update_screen_keyword"),
                           });
  // The button's closure holds its own copy of the address and so does not depend on this widget
  // still existing when it is pressed.
  return GradientClassicView({.title = tk::tr(context, "force_update_screen_title"),
                              .description = tk::tr(context, "force_update_screen_description"),
                              .buttonText = tk::tr(context, "force_update_screen_button_text"),
                              .onPressed = [storePage = _storePage] { tk::spawn(openStorePage(storePage)); },
                              .imageOffset = 24,
                              .headerChild = std::move(header),
                              .coachWidth = 150,
                              .coachHeight = 200,
                              .descriptionColor = CustomTokens::textModerate(context),
                              .aboveButton = ForceUpdatePointingHand(),
                              .horizontalPadding = 24,
                              .topPadding = 40,
                              .buttonTopGap = 24});
}

}  // namespace quorvel
