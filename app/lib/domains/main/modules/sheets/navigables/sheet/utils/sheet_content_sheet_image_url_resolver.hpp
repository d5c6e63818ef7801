#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/async/future.hpp"

namespace quorvel {

class ReviewSheetsManager;

// One screen's signed display addresses of its content images, keyed by
// normalized storage path. Addresses are signed for an hour; an entry older
// than 3,300 s no longer counts, so that an image shown late is signed again
// (by the next prefetch) rather than given an address about to lapse.
class SheetContentSheetImageUrlResolver {
 public:
  static constexpr std::chrono::seconds kSignedAddressLifetime{3300};

  explicit SheetContentSheetImageUrlResolver(std::shared_ptr<ReviewSheetsManager> sheetsManager);

  // A full address as it is; a storage path's fresh signed address, else the
  // normalized path itself.
  std::string resolveForDisplay(std::string_view reference) const;
  bool isResolvedForDisplay(std::string_view reference) const;

  // Signs the distinct normalized paths in one call to the sheets manager;
  // paths it cannot sign are left out. Never fails.
  tk::Future<void> prefetchPaths(std::vector<std::string> references);
  tk::Future<void> prefetchMarkdown(std::optional<std::string_view> markdown);
  // The image addresses of an editor document, in order: storage paths only.
  tk::Future<void> prefetchImageAddresses(const std::vector<std::string>& addresses);

 private:
  struct Entry {
    std::string address;
    std::chrono::nanoseconds signedAt;
  };
  using Cache = std::unordered_map<std::string, Entry>;
  static tk::Future<void> sign(std::shared_ptr<ReviewSheetsManager> manager, std::shared_ptr<Cache> cache,
                               std::vector<std::string> paths);

  std::shared_ptr<ReviewSheetsManager> _sheetsManager;
  // Shared with pending prefetches, which may end after the screen.
  std::shared_ptr<Cache> _cache = std::make_shared<Cache>();
};

}  // namespace quorvel
