#pragma once

#include <string>

#include "toolkit/image/image_loader.hpp"
#include "toolkit/ui/rendering/video_decoder.hpp"

namespace tk {

// Videos decoded with libavformat and libavcodec: the file's bytes come
// through `loader` (the app's asset loader), the first video stream is
// decoded on workers, one frame per read, and scaled with libswscale to the
// size asked for as premultiplied ARGB32. Sound is not played. A restart
// seeks back to the first frame. The loader must outlive the decoder.
class FfmpegVideoDecoder final : public VideoDecoder {
 public:
  explicit FfmpegVideoDecoder(ImageLoader& loader);
  Future<VideoOpen> open(const std::string& source) override;

 private:
  ImageLoader& _loader;
};

}  // namespace tk
