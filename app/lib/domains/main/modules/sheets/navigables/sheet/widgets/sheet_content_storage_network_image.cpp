/*
 * Shows an image whose reference may first have to be turned into a display address. Starting, or
 * getting a new reference or resolver, leads to `resolveDisplayUrl()`, which either settles at
 * once or spawns `fetch()`; when that ends, `setState` triggers a rebuild. Each build also
 * consults the resolver's cache, then calls the image builder, the placeholder builder or neither.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_storage_network_image.hpp"

#include <optional>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

namespace storage_network_image_detail {

class SheetContentStorageNetworkImageState final : public tk::State<SheetContentStorageNetworkImage> {
 public:
  void initState() override { resolveDisplayUrl(); }

  void didUpdateWidget(const SheetContentStorageNetworkImage& old) override {
    // With the same inputs there is no need for another fetch; picking up what the cache now holds
    // is enough.
    if (old.reference() == widget().reference() && old.resolver() == widget().resolver()) {
      syncFromResolverCache();
    } else {
      resolveDisplayUrl();
    }
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    syncFromResolverCache();
    const auto address = currentDisplayUrl();
    if (!address) {
      // The placeholder is only for a running fetch; with no address and nothing under way, the
      // widget takes no space.
      if (_isResolving && widget().placeholderBuilder()) return widget().placeholderBuilder()(context);
      return tk::SizedBox::shrink();
    }
    return widget().imageBuilder() ? widget().imageBuilder()(context, *address) : tk::SizedBox::shrink();
  }

 private:
  std::string path() const { return SheetContentSheetImageStorage::normalizeImageReferencePath(widget().reference()); }

  void resolveDisplayUrl() {
    const auto& resolver = widget().resolver();
    if (!resolver) return;
    const auto p = path();
    // A path already resolved, or one that is not a storage path, needs no waiting, so it is
    // settled before the first build.
    if (resolver->isResolvedForDisplay(p) || !SheetContentSheetImageStorage::isStoragePath(p)) {
      _displayUrl = resolver->resolveForDisplay(p);
      _isResolving = false;
      return;
    }
    _isResolving = true;
    tk::spawn(fetch(resolver, p));
  }

  // The parameters are taken by value because the coroutine goes on after its caller has returned,
  // when references could dangle.
  tk::Future<void> fetch(std::shared_ptr<SheetContentSheetImageUrlResolver> resolver, std::string p) {
    // Keeps this state object alive across the wait, even if the widget is removed meanwhile.
    auto self = retain(this);
    co_await resolver->prefetchPaths({p});
    // The widget may have left the tree during the wait, and `setState` must not be called then.
    if (!mounted()) co_return;
    setState([&] {
      _displayUrl = resolver->resolveForDisplay(p);
      _isResolving = false;
    });
  }

  // Writes the fields without `setState`, since it runs during a build or a widget update.
  void syncFromResolverCache() {
    const auto& resolver = widget().resolver();
    if (!resolver) return;
    const auto p = path();
    if (!resolver->isResolvedForDisplay(p)) return;
    auto address = resolver->resolveForDisplay(p);
    if (_displayUrl != address) {
      _displayUrl = std::move(address);
      _isResolving = false;
    }
  }

  std::optional<std::string> currentDisplayUrl() const {
    const auto& resolver = widget().resolver();
    if (!resolver) return std::nullopt;
    const auto p = path();
    if (resolver->isResolvedForDisplay(p)) return resolver->resolveForDisplay(p);
    if (SheetContentSheetImageStorage::isStoragePath(p)) {
      if (_displayUrl && !SheetContentSheetImageStorage::isStoragePath(*_displayUrl)) return _displayUrl;
      return std::nullopt;
    }
    // Neither cached nor a storage path: the resolver can answer directly, without a fetch.
    return resolver->resolveForDisplay(p);
  }

  std::optional<std::string> _displayUrl;
  bool _isResolving = false;
};

}  // namespace storage_network_image_detail

std::shared_ptr<tk::StateBase> SheetContentStorageNetworkImage::createState() const {
  return std::make_shared<storage_network_image_detail::SheetContentStorageNetworkImageState>();
}

}  // namespace quorvel
