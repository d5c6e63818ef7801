#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

class SheetContentSheetImageUrlResolver;

// A content image whose reference may be a storage path: it waits for the
// screen's resolver to sign the path (the placeholder meanwhile), then shows
// the image builder's view of the address; a path that cannot be signed
// shows nothing. Full addresses show at once.
class SheetContentStorageNetworkImage final : public tk::StatefulWidget {
 public:
  using ImageBuilder = std::function<tk::WidgetPtr(tk::BuildContext&, const std::string& address)>;
  using PlaceholderBuilder = std::function<tk::WidgetPtr(tk::BuildContext&)>;

  SheetContentStorageNetworkImage(std::shared_ptr<SheetContentSheetImageUrlResolver> resolver, std::string reference,
                                  ImageBuilder imageBuilder, PlaceholderBuilder placeholderBuilder)
      : _resolver(std::move(resolver)),
        _reference(std::move(reference)),
        _imageBuilder(std::move(imageBuilder)),
        _placeholderBuilder(std::move(placeholderBuilder)) {}

  const std::shared_ptr<SheetContentSheetImageUrlResolver>& resolver() const noexcept { return _resolver; }
  const std::string& reference() const noexcept { return _reference; }
  const ImageBuilder& imageBuilder() const noexcept { return _imageBuilder; }
  const PlaceholderBuilder& placeholderBuilder() const noexcept { return _placeholderBuilder; }
  std::shared_ptr<tk::StateBase> createState() const override;
  std::string describe() const override { return _reference; }

 private:
  std::shared_ptr<SheetContentSheetImageUrlResolver> _resolver;
  std::string _reference;
  ImageBuilder _imageBuilder;
  PlaceholderBuilder _placeholderBuilder;
};

}  // namespace quorvel
