/*
 * Hands the message to the banner manager as an error; nothing is logged here.
 */
#include "app/lib/domains/shared/utils/logger.hpp"

#include "app/lib/domains/shared/managers/banner_manager.hpp"

namespace quorvel {

void Logger::errorWithBanner(tk::BuildContext& context, std::string message) {
  BannerManager::show(context, std::move(message), BannerType::error);
}

}  // namespace quorvel
