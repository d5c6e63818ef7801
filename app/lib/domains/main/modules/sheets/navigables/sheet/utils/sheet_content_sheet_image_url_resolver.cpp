/*
 * Turns storage paths of sheet images into signed addresses that can be shown. The prefetch
 * methods reduce their input to normalized paths and pass them to sign, which asks the manager and
 * fills the cache; resolveForDisplay then looks up the same key without waiting. A path that was
 * not prefetched, or whose address has grown too old, comes back as a path.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"

#include <unordered_set>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "toolkit/async/event_loop.hpp"

namespace quorvel {

namespace image_url_resolver_detail {

// A monotonic clock keeps the age of an address independent of changes to the system time.
std::chrono::nanoseconds now() { return tk::EventLoop::current().clock().monotonic(); }

}  // namespace image_url_resolver_detail

SheetContentSheetImageUrlResolver::SheetContentSheetImageUrlResolver(std::shared_ptr<ReviewSheetsManager> sheetsManager)
    : _sheetsManager(std::move(sheetsManager)) {}

std::string SheetContentSheetImageUrlResolver::resolveForDisplay(std::string_view reference) const {
  const auto trimmed = sheet_content_text::trim(reference);
  if (!SheetContentSheetImageStorage::isStoragePath(trimmed)) return std::string(trimmed);
  auto path = SheetContentSheetImageStorage::normalizeImageReferencePath(trimmed);
  const auto found = _cache->find(path);
  // An expired entry stays in the cache until a later signing replaces it.
  if (found == _cache->end() || image_url_resolver_detail::now() - found->second.signedAt >= kSignedAddressLifetime) {
    return path;
  }
  return found->second.address;
}

bool SheetContentSheetImageUrlResolver::isResolvedForDisplay(std::string_view reference) const {
  // A blank reference counts as resolved too, since an empty text is no storage path.
  return !SheetContentSheetImageStorage::isStoragePath(resolveForDisplay(reference));
}

tk::Future<void> SheetContentSheetImageUrlResolver::prefetchPaths(std::vector<std::string> references) {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  for (const auto& reference : references) {
    auto path = SheetContentSheetImageStorage::normalizeImageReferencePath(reference);
    if (path.empty() || !seen.insert(path).second) continue;
    paths.push_back(std::move(path));
  }
  // The manager and the cache are handed over as shared pointers, so the coroutine keeps both
  // alive while it waits, even if the resolver goes away.
  return sign(_sheetsManager, _cache, std::move(paths));
}

tk::Future<void> SheetContentSheetImageUrlResolver::sign(std::shared_ptr<ReviewSheetsManager> manager,
                                                         std::shared_ptr<Cache> cache, std::vector<std::string> paths) {
  if (paths.empty() || !manager) co_return;
  std::vector<std::string> addresses;
  try {
    addresses = co_await manager->getSignedUrls(paths);
  } catch (const std::exception&) {
    co_return;  // the cache stays as it was; images show as unresolved
  }
  // Taken after the wait, so the lifetime counts from the arrival of the answer.
  const auto signedAt = image_url_resolver_detail::now();
  // Addresses belong to paths by position. A short answer leaves the remaining paths alone, and an
  // empty address does not overwrite an earlier entry.
  for (std::size_t i = 0; i < paths.size() && i < addresses.size(); ++i) {
    if (!addresses[i].empty()) (*cache)[paths[i]] = {std::move(addresses[i]), signedAt};
  }
}

tk::Future<void> SheetContentSheetImageUrlResolver::prefetchMarkdown(std::optional<std::string_view> markdown) {
  // The paths are copied out before any waiting, so the Markdown need not outlive the call.
  return prefetchPaths(SheetContentSheetImageStorage::extractPathsFromMarkdown(markdown));
}

tk::Future<void> SheetContentSheetImageUrlResolver::prefetchImageAddresses(const std::vector<std::string>& addresses) {
  std::vector<std::string> paths;
  for (const auto& address : addresses) {
    // prefetchPaths does not sort out full addresses itself, so they are left out here.
    if (!SheetContentSheetImageStorage::isStoragePath(address)) continue;
    paths.push_back(
        SheetContentSheetImageStorage::normalizeStoragePath(SheetContentSheetImageStorage::parseMarkdownImageHref(address).path));
  }
  return prefetchPaths(std::move(paths));
}

}  // namespace quorvel
