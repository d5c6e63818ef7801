/*
 * Loads and shows images, and writes the props of image, SVG, icon and animated image nodes.
 * ImageState keeps a status and the decoded data for the current source and builds a RawImage from
 * them. With an image cache in the pipeline, the state loads through it; without one, the host's
 * "load" and "error" events reach the state through RawImage's callback. Either way a status
 * change goes through setState and rebuilds the node.
 */
#include "toolkit/ui/widgets/image.hpp"

#include "toolkit/async/spawn.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace {
std::string_view sourceKind(ImageSourceKind k) {
  switch (k) {
    case ImageSourceKind::asset: return "asset";
    case ImageSourceKind::file: return "file";
    case ImageSourceKind::network: return "network";
  }
  return "asset";
}

// Loads through the binding's image cache when one is installed; otherwise a
// host reports "load" or "error" on the node.
Future<void> loadInto(std::weak_ptr<StateBase> state, Future<std::shared_ptr<const ImageData>> load,
                      std::function<void(std::shared_ptr<const ImageData>)> done) {
  std::shared_ptr<const ImageData> data;
  // An exception is swallowed and leaves `data` null, which the callback from reset reads as a
  // failed load.
  try {
    data = co_await load;
  } catch (...) {
  }
  // The load holds only a weak reference, so it does not keep a removed image alive. The lock
  // keeps the state alive during `done`, whose lambda uses a bare `this`.
  if (auto alive = state.lock(); alive && alive->mounted()) done(std::move(data));
}

class ImageState final : public State<Image> {
 protected:
  void initState() override { reset(); }
  void didUpdateWidget(const Image& old) override {
    // A change of look, such as the size or fit, keeps the loaded data; only another source starts
    // again.
    if (!(old.source() == widget().source())) reset();
  }
  WidgetPtr build(BuildContext& context) override {
    const auto& o = widget().options();
    // Stays null once the image is loaded, or when no builder is given for the current status.
    WidgetPtr placeholder;
    if (_status == ImageStatus::loading && o.loadingBuilder) placeholder = o.loadingBuilder(context);
    if (_status == ImageStatus::failed && o.errorBuilder) placeholder = o.errorBuilder(context);
    return RawImage({widget().source(), o, _status, _data}, placeholder, [this](bool loaded) {
      const auto next = loaded ? ImageStatus::loaded : ImageStatus::failed;
      // Repeated reports of the same result cause no rebuild, and a late one after unmounting is
      // ignored.
      if (mounted() && next != _status) setState([&] { _status = next; });
    });
  }

 private:
  // Sets status and data for the current source. Old data is dropped first, so the previous image
  // never shows under the new source.
  void reset() {
    _data.reset();
    auto* cache = context().binding().pipeline().images();
    if (cache == nullptr) {
      // Without a cache, assets count as loaded at once, while files and network images wait for
      // the host's report.
      _status = widget().source().kind == ImageSourceKind::asset ? ImageStatus::loaded : ImageStatus::loading;
      return;
    }
    const std::string source = widget().source().path;
    // Data already in the cache is used at once, so the image skips the loading state and its
    // placeholder.
    if (auto hit = cache->peek(source)) {
      _data = std::move(hit);
      _status = ImageStatus::loaded;
      return;
    }
    _status = ImageStatus::loading;
    spawn(loadInto(weak_from_this(), cache->get(source), [this, source](std::shared_ptr<const ImageData> data) {
      // The source may change while a load runs. If a.png is replaced by b.png, the late answer
      // for a.png no longer matches the path and is dropped.
      if (widget().source().path != source) return;
      setState([&] {
        // The status is read from `data` before the next line moves it away; swapped, a good load
        // would count as failed.
        _status = data ? ImageStatus::loaded : ImageStatus::failed;
        _data = std::move(data);
      });
    }));
  }
  ImageStatus _status = ImageStatus::loading;
  std::shared_ptr<const ImageData> _data;
};
}  // namespace

std::shared_ptr<StateBase> Image::createState() const { return std::make_shared<ImageState>(); }

void RawImage::writeProps(Json& p) const {
  const auto& o = options();
  p["source"] = sourceKind(o.source.kind);
  p["path"] = o.source.path;
  // A failed status is written as "error", the same word as the host's event.
  p["status"] = o.status == ImageStatus::loaded ? "loaded" : o.status == ImageStatus::loading ? "loading" : "error";
  if (o.look.width) p["width"] = props::number(*o.look.width);
  if (o.look.height) p["height"] = props::number(*o.look.height);
  if (o.look.fit) p["fit"] = props::name(*o.look.fit);
  if (!(o.look.alignment == Alignment::center())) p["alignment"] = props::alignment(o.look.alignment);
  if (o.look.color) p["color"] = props::color(*o.look.color);
  if (o.look.opacity != 1) p["opacity"] = props::number(o.look.opacity);
  if (o.look.semanticLabel) p["semanticLabel"] = *o.look.semanticLabel;
}

void RawImage::describeHandlers(HandlerSet& set) const {
  // The handlers hold their own copy of the callback, so they do not depend on this widget staying
  // alive.
  set.add("load", [cb = _onResult](const nlohmann::json&) {
    if (cb) cb(true);
  });
  set.add("error", [cb = _onResult](const nlohmann::json&) {
    if (cb) cb(false);
  });
}

void SvgPicture::writeProps(Json& p) const {
  const auto& o = options().options;
  // Asset names are written in full; optional values appear only when set, and fit and alignment
  // only when they differ from contain and centre.
  p["asset"] = options().asset;
  if (o.width) p["width"] = props::number(*o.width);
  if (o.height) p["height"] = props::number(*o.height);
  if (o.color) p["color"] = props::color(*o.color);
  if (o.fit != BoxFit::contain) p["fit"] = props::name(o.fit);
  if (!(o.alignment == Alignment::center())) p["alignment"] = props::alignment(o.alignment);
  if (o.semanticsLabel) p["semanticsLabel"] = *o.semanticsLabel;
}

void Icon::writeProps(Json& p) const {
  const auto& o = options().options;
  p["name"] = options().name;
  if (o.size) p["size"] = props::number(*o.size);
  if (o.color) p["color"] = props::color(*o.color);
  if (o.semanticLabel) p["semanticLabel"] = *o.semanticLabel;
}

void AnimatedImage::writeProps(Json& p) const {
  const auto& o = options();
  p["asset"] = o.asset;
  if (o.width) p["width"] = props::number(*o.width);
  if (o.height) p["height"] = props::number(*o.height);
  if (o.fit != BoxFit::contain) p["fit"] = props::name(o.fit);
  // Both flags are written only when false, so a missing key means true.
  if (!o.repeat) p["repeat"] = false;
  if (!o.animate) p["animate"] = false;
}

}  // namespace tk
