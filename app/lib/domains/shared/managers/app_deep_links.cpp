#include "app/lib/domains/shared/managers/app_deep_links.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "app/lib/domains/shared/managers/deep_link_manager.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// The id segment, when the link has a non-empty one: a registration without
// an id is none.
const std::string* webToAppId(const DeepLinkManager::Params& params) {
  const auto id = params.find("id");
  return id == params.end() || id->second.empty() ? nullptr : &id->second;
}

// A whole number that fits, written in decimal and nothing else.
std::optional<std::int64_t> sharedSheetId(const std::string& text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

void registerAppDeepLinks(DeepLinkManager& manager, std::weak_ptr<AppManager> appManager) {
  manager
      .registerRoute("/w2a/register/:id",
                     [appManager](const std::string&, const DeepLinkManager::Params& params) {
                       const auto* id = webToAppId(params);
                       auto app = appManager.lock();
                       if (id != nullptr && app) app->setWebToAppSessionId(*id);
                     })
      .registerRoute("/share/:id", [appManager](const std::string&, const DeepLinkManager::Params& params) {
        const auto id = params.find("id");
        if (id == params.end()) return;
        const auto sheetId = sharedSheetId(id->second);
        // The id itself stays out of the line: it is outside text.
        if (!sheetId) {
          tk::Log::console("[DeepLink] a /share link was ignored: its id is not a sheet id");
          return;
        }
        if (auto app = appManager.lock()) app->setSheetReceivedToFetchId(*sheetId);
      });
}

}  // namespace quorvel
