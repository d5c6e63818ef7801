/*
 * Shows a picture from its address and keeps whether it is loading, loaded or failed. On creation
 * and on a new address, start settles the state at once for a refused address or a cache hit.
 * Otherwise the state stays loading until the cache's answer, through loadInto, or the image
 * node's own report ends it. build follows that state and adds sizing, clipping, gap and taps only
 * once the picture is loaded.
 */
#include "frameworks/vorlix_notifications/in_app_message_image.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

#include "toolkit/async/spawn.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace vorlix::native {

namespace in_app_message_image_detail {

// The loader fetches addresses of these schemes; anything else would be
// read as a path of the app's own assets.
bool isWebAddress(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return (scheme == "http" || scheme == "https") && url.substr(colon).starts_with("://");
}

tk::Future<void> loadInto(std::weak_ptr<tk::StateBase> state, tk::Future<std::shared_ptr<const tk::ImageData>> load,
                          std::function<void(std::shared_ptr<const tk::ImageData>)> done) {
  // Stays null when the load throws, which the callback takes as a failure.
  std::shared_ptr<const tk::ImageData> data;
  try {
    data = co_await load;
  } catch (...) {
  }
  // The lock keeps the state alive while done runs, as its callback holds a bare this.
  if (auto alive = state.lock(); alive && alive->mounted()) done(std::move(data));
}

class InAppMessageImageState final : public tk::State<InAppMessageImage> {
 protected:
  void initState() override { start(); }
  void didUpdateWidget(const InAppMessageImage& old) override {
    // New options alone keep the picture already loaded.
    if (old.url() != widget().url()) start();
  }

  tk::WidgetPtr build(tk::BuildContext&) override {
    const auto& o = widget().options();
    tk::WidgetPtr image = tk::RawImage(
        {{tk::ImageSourceKind::network, widget().url()}, {.fit = o.fit}, _status, _data}, nullptr,
        [this](bool loaded) {
          const auto next = loaded ? tk::ImageStatus::loaded : tk::ImageStatus::failed;
          // Counts only while loading, so a late report cannot overturn a result already set.
          if (mounted() && _status == tk::ImageStatus::loading) setState([&] { _status = next; });
        });
    if (_status != tk::ImageStatus::loaded) {
      // The node stays (empty) so that a host without a cache can report on it.
      if (!o.placeholder) return image;
      return tk::Stack({.alignment = tk::Alignment::center()}, {std::move(image), o.placeholder()});
    }
    // Guards the division and a useless ratio; a picture of 600 by 300 gives 2.
    if (_data && _data->naturalSize.width > 0 && _data->naturalSize.height > 0) {
      image = tk::AspectRatio(_data->naturalSize.width / _data->naturalSize.height, std::move(image));
    } else {
      // Loaded by the host, size unknown here: the whole room, the host fits it.
      image = tk::SizedBox({tk::kInfinity, o.maxHeight.value_or(tk::kInfinity)}, std::move(image));
    }
    if (o.maxHeight) image = tk::ConstrainedBox({.maxHeight = *o.maxHeight}, std::move(image));
    // The order matters: the clip lies inside the padding, so the corners rounded are the
    // picture's, while the tap area lies outside and takes in the gap.
    if (o.cornerRadius > 0) image = tk::ClipRRect(tk::BorderRadius::circular(o.cornerRadius), std::move(image));
    if (o.gapBelow > 0) image = tk::Padding(tk::EdgeInsets::only(0, 0, 0, o.gapBelow), std::move(image));
    if (o.onTap) {
      image = tk::GestureDetector({.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque}, std::move(image));
    }
    return image;
  }

 private:
  void start() {
    // Otherwise the picture of the former address could remain under the new one.
    _data.reset();
    const std::string url = widget().url();
    if (!isWebAddress(url)) {
      _status = tk::ImageStatus::failed;
      return;
    }
    auto* cache = context().binding().pipeline().images();
    _status = tk::ImageStatus::loading;
    // Without a cache the state stays loading until the image node reports.
    if (cache == nullptr) return;
    if (auto hit = cache->peek(url)) {
      _data = std::move(hit);
      _status = tk::ImageStatus::loaded;
      return;
    }
    tk::spawn(loadInto(weak_from_this(), cache->get(url), [this, url](std::shared_ptr<const tk::ImageData> data) {
      // The address may have changed during the load; an answer for the old one is dropped.
      if (widget().url() != url) return;
      setState([&] {
        _status = data ? tk::ImageStatus::loaded : tk::ImageStatus::failed;
        _data = std::move(data);
      });
    }));
  }

  tk::ImageStatus _status = tk::ImageStatus::loading;
  std::shared_ptr<const tk::ImageData> _data;
};

}  // namespace in_app_message_image_detail

std::shared_ptr<tk::StateBase> InAppMessageImage::createState() const {
  return std::make_shared<in_app_message_image_detail::InAppMessageImageState>();
}

}  // namespace vorlix::native
