#pragma once

#include <memory>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "toolkit/async/clock.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

// One picture of a video, scaled to the size it was asked for, and when it
// shows: `position` from the start of the video, for `duration`.
struct VideoFrame {
  std::shared_ptr<const ImageData> image;
  Clock::Monotonic position{0};
  Clock::Monotonic duration{0};
};

// What the player asks a stream for: the next frame at `pixelWidth` x
// `pixelHeight` device pixels, `size` logical pixels; with `restart`, the
// first frame again (looping).
struct VideoFrameRequest {
  int pixelWidth = 0;
  int pixelHeight = 0;
  Size size;
  bool restart = false;
  friend bool operator==(const VideoFrameRequest&, const VideoFrameRequest&) = default;
};

// A frame, the end of the video (no value), or why it could not be read.
using VideoRead = tl::expected<std::optional<VideoFrame>, std::string>;

// One opened video, read frame after frame. The player awaits each read
// before asking for the next, so a stream serves one read at a time.
class VideoStream {
 public:
  virtual ~VideoStream() = default;
  // The video's own size in pixels.
  virtual Size naturalSize() const = 0;
  virtual Future<VideoRead> next(VideoFrameRequest request) = 0;

 protected:
  VideoStream() = default;
  VideoStream(const VideoStream&) = default;
  VideoStream& operator=(const VideoStream&) = default;
};

using VideoOpen = tl::expected<std::shared_ptr<VideoStream>, std::string>;

// Turns a video by source (an asset path or an address) into frames for the
// `video` primitive; the app installs one on the render pipeline
// (`RenderPipeline::setVideoDecoder`). Without one videos stay blank.
class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  virtual Future<VideoOpen> open(const std::string& source) = 0;

 protected:
  VideoDecoder() = default;
  VideoDecoder(const VideoDecoder&) = default;
  VideoDecoder& operator=(const VideoDecoder&) = default;
};

}  // namespace tk
