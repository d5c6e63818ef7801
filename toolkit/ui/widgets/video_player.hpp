#pragma once

#include <string>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

struct VideoPlayerOptions {
  std::string asset;
  bool looping = false;
  // The video's sound may play over other apps' audio instead of stopping it.
  bool mixWithOthers = false;
  bool playing = false;
  // Once per source, with the first decoded frame.
  Callback<void()> onInitialized;
  friend bool operator==(const VideoPlayerOptions&, const VideoPlayerOptions&) = default;
};

// A video by asset, decoded by the render pipeline's VideoDecoder into frames
// at the node's laid-out size (device pixels). It shows the first frame once
// decoded, then, while `playing` and the app is in the foreground, each frame
// at its time on the loop's clock; at the end it starts again when `looping`,
// else it stays on the last frame. It fills bounded constraints; an unbounded
// side takes the video's own size (its aspect when the other side is bounded).
// Nothing is drawn until the first frame; without a decoder, never.
class VideoPlayer final : public Primitive<VideoPlayer, VideoPlayerOptions> {
 public:
  explicit VideoPlayer(VideoPlayerOptions options) : Primitive(std::move(options)) {}
  std::string_view kind() const override { return "video"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  std::string describe() const override { return options().asset; }
};

}  // namespace tk
