/*
 * Decodes a video held in memory into ARGB images, one per request. The decoder loads the bytes,
 * then a worker job sets up a Decoding, which keeps the demuxer, codec and scaler between reads. A
 * call of next() runs one read() on a worker: it feeds packets until a frame comes out, then
 * scales and copies it. There is no lock, so a read must finish before the next is asked for.
 * Failures travel as message strings, and an empty optional means the end of the video.
 */
#include "toolkit/video/ffmpeg_video_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/base/exception_text.hpp"

namespace tk {

namespace {

constexpr int kIoBufferSize = 32 * 1024;
// Bounds both the coded size of the video and the size a caller may ask for. At the limit an image
// takes 8192 x 8192 x 4 bytes, 256 MiB, which still fits the int sizes FFmpeg works with.
constexpr int kMaxSide = 8192;
constexpr AVRational kNanoseconds{1, 1'000'000'000};

std::string avError(int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return text.data();
}

// The file in memory, read by the demuxer through its callbacks.
struct MemoryInput {
  std::vector<std::uint8_t> bytes;
  // Stays between 0 and the size of bytes: read() advances by what it copied and seek() refuses
  // targets outside.
  std::int64_t position = 0;

  // Gives what is left, up to size, and reports the end as AVERROR_EOF rather than 0. With 100,000
  // bytes and requests of 32,768 it returns 32,768 three times, then 1,696, then the end.
  static int read(void* opaque, std::uint8_t* buffer, int size) {
    auto& in = *static_cast<MemoryInput*>(opaque);
    const auto left = static_cast<std::int64_t>(in.bytes.size()) - in.position;
    if (left <= 0) return AVERROR_EOF;
    const auto n = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(buffer, in.bytes.data() + in.position, static_cast<std::size_t>(n));
    in.position += n;
    return n;
  }

  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto& in = *static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in.bytes.size());
    // A question about the length, not a move: the position must stay as it is.
    if ((whence & AVSEEK_SIZE) != 0) return size;
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: target = offset; break;
      case SEEK_CUR: target = in.position + offset; break;
      case SEEK_END: target = size + offset; break;
      default: return AVERROR(EINVAL);
    }
    // The end itself is a valid target, where the next read reports the end. A refused seek leaves
    // the position unchanged.
    if (target < 0 || target > size) return AVERROR(EINVAL);
    in.position = target;
    return target;
  }
};

// One open video: demuxer, decoder and scaler. Used by one worker job at a
// time (the player awaits each read); freed on whichever thread lets it go.
class Decoding {
 public:
  Decoding() = default;
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;
  // Also cleans up after a start() that stopped halfway, since these calls accept null. The
  // demuxer is closed before the I/O context it reads through, which it leaves to its owner
  // because of the custom I/O flag. The buffer is taken from the context, as FFmpeg may have
  // replaced the one start() allocated.
  ~Decoding() {
    sws_freeContext(_scaler);
    av_packet_free(&_packet);
    av_frame_free(&_frame);
    avcodec_free_context(&_codec);
    avformat_close_input(&_format);
    if (_io != nullptr) av_freep(&_io->buffer);
    avio_context_free(&_io);
  }

  static tl::expected<std::shared_ptr<Decoding>, std::string> open(std::string source, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return tl::unexpected(std::string("empty file"));
    // On the heap before start(), because the I/O context keeps the address of _input; the object
    // must not move afterwards.
    auto d = std::make_shared<Decoding>();
    d->_source = std::move(source);
    d->_input.bytes = std::move(bytes);
    if (auto error = d->start(); !error.empty()) return tl::unexpected(std::move(error));
    return d;
  }

  Size naturalSize() const { return _natural; }

  VideoRead read(const VideoFrameRequest& request) {
    if (request.pixelWidth <= 0 || request.pixelHeight <= 0 || request.pixelWidth > kMaxSide ||
        request.pixelHeight > kMaxSide) {
      return tl::unexpected(std::string("frame size out of range"));
    }
    // The seek lands at or before the first timestamp. The flush drops frames of the old pass and
    // lets a drained codec accept packets again; without it, a restart after the end would give
    // the end once more.
    if (request.restart) {
      const std::int64_t first = _startPts == AV_NOPTS_VALUE ? 0 : _startPts;
      if (int r = av_seek_frame(_format, _stream, first, AVSEEK_FLAG_BACKWARD); r < 0) {
        return tl::unexpected("cannot go back to the start: " + avError(r));
      }
      avcodec_flush_buffers(_codec);
      _draining = false;
      _lastPosition.reset();
    }
    // Asks the codec for a frame before feeding it, as one packet may yield none or several. Only
    // when it wants more input is another packet read. After the end, later reads keep giving an
    // empty optional until a restart.
    for (;;) {
      int r = avcodec_receive_frame(_codec, _frame);
      if (r == 0) {
        auto frame = convert(request);
        av_frame_unref(_frame);
        return frame;
      }
      if (r == AVERROR_EOF) return std::optional<VideoFrame>();
      if (r != AVERROR(EAGAIN)) return tl::unexpected("cannot decode: " + avError(r));
      if (_draining) return std::optional<VideoFrame>();
      r = av_read_frame(_format, _packet);
      if (r == AVERROR_EOF) {
        avcodec_send_packet(_codec, nullptr);  // hands out the frames it holds back
        _draining = true;
        continue;
      }
      if (r < 0) return tl::unexpected("cannot read: " + avError(r));
      if (_packet->stream_index == _stream) r = avcodec_send_packet(_codec, _packet);
      // Released before the error check, so the early return leaks nothing. For a packet of
      // another stream, r still holds the non-negative result of av_read_frame and the loop goes
      // on.
      av_packet_unref(_packet);
      if (r < 0 && r != AVERROR(EAGAIN)) return tl::unexpected("cannot decode: " + avError(r));
    }
  }

 private:
  // Returns an empty string on success, otherwise the reason. What was set up before a failure
  // stays in the members for the destructor.
  std::string start() {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) return "out of memory";
    _io = avio_alloc_context(buffer, kIoBufferSize, 0, &_input, &MemoryInput::read, nullptr, &MemoryInput::seek);
    if (_io == nullptr) {
      // Without a context nobody owns the buffer yet, so the destructor would miss it.
      av_free(buffer);
      return "out of memory";
    }
    _format = avformat_alloc_context();
    if (_format == nullptr) return "out of memory";
    _format->pb = _io;
    _format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (int r = avformat_open_input(&_format, nullptr, nullptr, nullptr); r < 0) {
      return "not a video: " + avError(r);  // the context is freed on failure
    }
    if (int r = avformat_find_stream_info(_format, nullptr); r < 0) return "unreadable video: " + avError(r);
    const AVCodec* codec = nullptr;
    _stream = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (_stream < 0 || codec == nullptr) return "no video stream";
    for (unsigned i = 0; i < _format->nb_streams; ++i) {
      // Lets the demuxer drop packets of the other streams early; read() still checks the index.
      if (static_cast<int>(i) != _stream) _format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* stream = _format->streams[_stream];
    _codec = avcodec_alloc_context3(codec);
    if (_codec == nullptr) return "out of memory";
    if (int r = avcodec_parameters_to_context(_codec, stream->codecpar); r < 0) return "bad codec data: " + avError(r);
    if (int r = avcodec_open2(_codec, codec, nullptr); r < 0) return "cannot decode " + std::string(codec->name) + ": " + avError(r);
    const int width = stream->codecpar->width, height = stream->codecpar->height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return "video size out of range";
    double w = width;
    // Pixels need not be square: 720 x 576 with an aspect of 16:15 gives a natural size of 768 x
    // 576. An unknown aspect has a zero numerator and leaves the width alone.
    if (const AVRational sar = stream->codecpar->sample_aspect_ratio; sar.num > 0 && sar.den > 0) w = w * sar.num / sar.den;
    _natural = {w, static_cast<double>(height)};
    _timeBase = stream->time_base;
    _startPts = stream->start_time;
    // The average rate is preferred, then the stream's base rate, then 40 ms per frame. A rate of
    // 30000/1001 gives 33,366,667 ns. The result serves frames that carry no duration or timestamp
    // of their own.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    _frameDuration = rate.num > 0 && rate.den > 0
                         ? Clock::Monotonic(av_rescale_q(1, av_inv_q(rate), kNanoseconds))
                         : Clock::Monotonic(40'000'000);
    _frame = av_frame_alloc();
    _packet = av_packet_alloc();
    if (_frame == nullptr || _packet == nullptr) return "out of memory";
    return {};
  }

  VideoRead convert(const VideoFrameRequest& request) {
    const int w = request.pixelWidth, h = request.pixelHeight;
    const auto format = static_cast<AVPixelFormat>(_frame->format);
    // Reuses the scaler while sizes and format stay the same and replaces it when the request or
    // the stream changes them.
    _scaler = sws_getCachedContext(_scaler, _frame->width, _frame->height, format, w, h, AV_PIX_FMT_RGB32,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (_scaler == nullptr) return tl::unexpected(std::string("cannot scale the frame"));
    // RGB32 is 0xAARRGGBB in the machine's order, the display list's layout.
    std::array<std::uint8_t*, 4> planes{};
    std::array<int, 4> strides{};
    if (int r = av_image_alloc(planes.data(), strides.data(), w, h, AV_PIX_FMT_RGB32, 32); r < 0) {
      return tl::unexpected("out of memory: " + avError(r));
    }
    sws_scale(_scaler, _frame->data, _frame->linesize, 0, _frame->height, planes.data(), strides.data());
    auto image = std::make_shared<ImageData>();
    image->source = _source;
    // The size in layout units that the caller asked for, not the video's own; the pixel counts
    // above may be a multiple of it.
    image->naturalSize = request.size;
    image->pixelWidth = w;
    image->pixelHeight = h;
    image->argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Row by row, since the scaler's rows are padded to 32 bytes while the image is packed: 20
    // pixels take 80 bytes in a stride of 96.
    for (int y = 0; y < h; ++y) {
      std::memcpy(image->argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                  planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0], static_cast<std::size_t>(w) * 4);
    }
    av_freep(planes.data());
    const auto* description = av_pix_fmt_desc_get(format);
    if (description != nullptr && (description->flags & AV_PIX_FMT_FLAG_ALPHA) != 0) premultiply(image->argb);

    std::int64_t pts = _frame->best_effort_timestamp;
    // When the container names no start, the first timestamp seen becomes the zero point, for
    // restarts as well.
    if (pts != AV_NOPTS_VALUE && _startPts == AV_NOPTS_VALUE) _startPts = pts;
    // Time since the start of the video. With a time base of 1/12800, a start of 1024 and a
    // timestamp of 2304, 1280 ticks make 100 ms. Without a timestamp the frame follows the last
    // one by _frameDuration, or sits at 0 if it is the first.
    Clock::Monotonic position = pts == AV_NOPTS_VALUE
                                    ? (_lastPosition ? *_lastPosition + _frameDuration : Clock::Monotonic(0))
                                    : Clock::Monotonic(av_rescale_q(pts - _startPts, _timeBase, kNanoseconds));
    // A frame stamped before the stream's start would otherwise get a negative position.
    position = std::max(position, Clock::Monotonic(0));
    _lastPosition = position;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    const std::int64_t ticks = _frame->duration;
#else
    const std::int64_t ticks = _frame->pkt_duration;
#endif
    const Clock::Monotonic duration =
        ticks > 0 ? Clock::Monotonic(av_rescale_q(ticks, _timeBase, kNanoseconds)) : _frameDuration;
    return VideoFrame{std::move(image), position, duration};
  }

  // Scales the colours by alpha, rounding to nearest: 200 at alpha 128 becomes (25600 + 127) / 255
  // = 100. Opaque pixels would come out unchanged and are skipped.
  static void premultiply(std::vector<std::uint32_t>& pixels) {
    for (auto& p : pixels) {
      const std::uint32_t a = p >> 24;
      if (a == 255) continue;
      const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      p = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
    }
  }

  std::string _source;
  MemoryInput _input;
  AVIOContext* _io = nullptr;
  AVFormatContext* _format = nullptr;
  AVCodecContext* _codec = nullptr;
  AVFrame* _frame = nullptr;
  AVPacket* _packet = nullptr;
  SwsContext* _scaler = nullptr;
  int _stream = -1;
  AVRational _timeBase{1, 1};
  std::int64_t _startPts = AV_NOPTS_VALUE;
  Clock::Monotonic _frameDuration{0};
  // Empty until a frame is converted after opening or a restart, so untimed frames count from 0 in
  // each pass.
  std::optional<Clock::Monotonic> _lastPosition;
  Size _natural;
  bool _draining = false;
};

class FfmpegVideoStream final : public VideoStream {
 public:
  explicit FfmpegVideoStream(std::shared_ptr<Decoding> decoding) : _decoding(std::move(decoding)) {}
  Size naturalSize() const override { return _decoding->naturalSize(); }
  Future<VideoRead> next(VideoFrameRequest request) override {
    // The job holds its own reference, so the decoding outlives a stream dropped while a read is
    // running.
    return runOnWorker([decoding = _decoding, request]() -> VideoRead { return decoding->read(request); });
  }

 private:
  std::shared_ptr<Decoding> _decoding;
};

// Takes its arguments by value because the coroutine is suspended while the caller's own variables
// may go away. A failed load becomes a message here, so awaiting the result does not throw for it.
Future<VideoOpen> openFrom(Future<std::vector<std::uint8_t>> loading, std::string source) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = co_await loading;
  } catch (...) {
    co_return tl::unexpected(describeException(std::current_exception()));
  }
  auto opened = co_await runOnWorker([source, bytes = std::move(bytes)]() mutable {
    return Decoding::open(std::move(source), std::move(bytes));
  });
  if (!opened) co_return tl::unexpected(std::move(opened.error()));
  co_return std::shared_ptr<VideoStream>(std::make_shared<FfmpegVideoStream>(std::move(*opened)));
}

}  // namespace

FfmpegVideoDecoder::FfmpegVideoDecoder(ImageLoader& loader) : _loader(loader) {
  // Failures come back as messages; the library's own lines would only repeat them.
  static std::once_flag quiet;
  // The level is global to the process, so it is set once and not again for later decoders.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
}

Future<VideoOpen> FfmpegVideoDecoder::open(const std::string& source) {
  Future<std::vector<std::uint8_t>> loading = Future<std::vector<std::uint8_t>>::value({});
  try {
    loading = _loader.load(source);
  } catch (...) {
    // A loader may throw at once instead of returning a failed future; both end as a message in
    // the result.
    return Future<VideoOpen>::value(tl::unexpected(describeException(std::current_exception())));
  }
  return openFrom(std::move(loading), source);
}

}  // namespace tk
