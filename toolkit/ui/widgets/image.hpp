#pragma once

#include <optional>
#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/stateful_widget.hpp"

// Pictures: raster images by asset path, file or network address; SVG icons
// with a tint; icons by name; animated images.
namespace tk {

enum class ImageSourceKind { asset, file, network };

struct ImageSource {
  ImageSourceKind kind = ImageSourceKind::asset;
  std::string path;
  friend bool operator==(const ImageSource&, const ImageSource&) = default;
};

enum class ImageStatus { loading, loaded, failed };

struct ImageOptions {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<BoxFit> fit;
  Alignment alignment = Alignment::center();
  std::optional<Color> color;  // tint
  double opacity = 1;
  // Shown while a file or network image loads, and when it fails.
  Callback<WidgetPtr(BuildContext&)> loadingBuilder;
  Callback<WidgetPtr(BuildContext&)> errorBuilder;
  std::optional<std::string> semanticLabel;
  friend bool operator==(const ImageOptions&, const ImageOptions&) = default;
};

// A raster image. Assets count as loaded; files and network images load in the
// host, which reports "load" or "error" on the node's handlers (the harness does
// it for tests), and show the loading and error builders meanwhile.
class Image final : public StatefulWidget {
 public:
  Image(ImageSource source, ImageOptions options = {}) : _source(std::move(source)), _options(std::move(options)) {}
  static Image asset(std::string path, ImageOptions options = {}) {
    return Image({ImageSourceKind::asset, std::move(path)}, std::move(options));
  }
  static Image file(std::string path, ImageOptions options = {}) {
    return Image({ImageSourceKind::file, std::move(path)}, std::move(options));
  }
  static Image network(std::string url, ImageOptions options = {}) {
    return Image({ImageSourceKind::network, std::move(url)}, std::move(options));
  }

  const ImageSource& source() const noexcept { return _source; }
  const ImageOptions& options() const noexcept { return _options; }
  std::shared_ptr<StateBase> createState() const override;
  std::string describe() const override { return _source.path; }

 private:
  ImageSource _source;
  ImageOptions _options;
};

struct RawImageOptions {
  ImageSource source;
  ImageOptions look;
  ImageStatus status = ImageStatus::loaded;
  std::shared_ptr<const ImageData> data;  // decoded, when an image cache is installed
  friend bool operator==(const RawImageOptions&, const RawImageOptions&) = default;
};

// The image node itself; its children (a placeholder) show while not loaded.
class RawImage final : public Primitive<RawImage, RawImageOptions> {
 public:
  RawImage(RawImageOptions options, WidgetPtr placeholder, Callback<void(bool loaded)> onResult)
      : Primitive(std::move(options), std::move(placeholder)), _onResult(std::move(onResult)) {}
  std::string_view kind() const override { return "image"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  void describeHandlers(HandlerSet& handlers) const override;

 private:
  Callback<void(bool)> _onResult;
};

struct SvgOptions {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<Color> color;  // tint, painted over the drawing's own colours
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center();
  std::optional<std::string> semanticsLabel;
  friend bool operator==(const SvgOptions&, const SvgOptions&) = default;
};

struct SvgPictureData {
  std::string asset;
  SvgOptions options;
  friend bool operator==(const SvgPictureData&, const SvgPictureData&) = default;
};

// A vector drawing by asset path, optionally tinted.
class SvgPicture final : public Primitive<SvgPicture, SvgPictureData> {
 public:
  static SvgPicture asset(std::string path, SvgOptions options = {}) {
    return SvgPicture(SvgPictureData{std::move(path), std::move(options)});
  }
  const std::string& asset() const noexcept { return options().asset; }
  std::string_view kind() const override { return "svg"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  std::string describe() const override { return asset(); }

 private:
  explicit SvgPicture(SvgPictureData data) : Primitive(std::move(data)) {}
};

struct IconOptions {
  std::optional<double> size;
  std::optional<Color> color;
  std::optional<std::string> semanticLabel;
  friend bool operator==(const IconOptions&, const IconOptions&) = default;
};

struct IconData {
  std::string name;
  IconOptions options;
  friend bool operator==(const IconData&, const IconData&) = default;
};

// An icon of the design system's set by name ("wifi_off", "sync"): the SVG
// the render pipeline's IconSet gives for the name, drawn at `size` (24 by
// default) and tinted with `color` as an SvgPicture would. A name the set
// lacks draws nothing.
class Icon final : public Primitive<Icon, IconData> {
 public:
  explicit Icon(std::string name, IconOptions options = {})
      : Primitive(IconData{std::move(name), std::move(options)}) {}
  const std::string& name() const noexcept { return options().name; }
  std::string_view kind() const override { return "icon"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  std::string describe() const override { return name(); }
};

struct AnimatedImageOptions {
  std::string asset;
  std::optional<double> width;
  std::optional<double> height;
  BoxFit fit = BoxFit::contain;
  bool repeat = true;
  bool animate = true;
  friend bool operator==(const AnimatedImageOptions&, const AnimatedImageOptions&) = default;
};

// An animation file (an animated picture) by asset; the host plays it.
class AnimatedImage final : public Primitive<AnimatedImage, AnimatedImageOptions> {
 public:
  explicit AnimatedImage(AnimatedImageOptions options) : Primitive(std::move(options)) {}
  std::string_view kind() const override { return "animatedImage"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  std::string describe() const override { return options().asset; }
};

}  // namespace tk
