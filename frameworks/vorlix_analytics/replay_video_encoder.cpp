#include "frameworks/vorlix_analytics/replay_video_encoder.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vorlix::native {

namespace replay_video_encoder_detail {

std::string avText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct FormatDeleter {
  void operator()(AVFormatContext* format) const {
    if (format == nullptr) return;
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};
struct CodecDeleter {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
  void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct DictionaryDeleter {
  void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

using Failure = ReplayVideoEncoder::Failure;

// The muxer's side of one encoding. Packets are held back by one so that each
// gets its real duration (up to the next frame) and the last one its second.
class Writer {
 public:
  Writer(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, std::int64_t base)
      : _format(format),
        _codec(codec),
        _stream(stream),
        _base(base),
        _packet(av_packet_alloc()),
        _held(av_packet_alloc()) {}

  [[nodiscard]] std::size_t packets() const { return _packets; }

  // Moves every packet the encoder has ready to the file.
  std::optional<Failure> drain() {
    if (_packet == nullptr || _held == nullptr) return Failure::failed("out of memory");
    for (;;) {
      const int r = avcodec_receive_packet(_codec, _packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return std::nullopt;
      if (r < 0) return Failure::failed(avText(r));
      ++_packets;
      _packet->pts -= _base;
      _packet->dts -= _base;
      if (_hasHeld) {
        _held->duration = std::max<std::int64_t>(1, _packet->pts - _held->pts);
        if (auto failure = writeHeld()) return failure;
      }
      av_packet_move_ref(_held.get(), _packet.get());
      _hasHeld = true;
    }
  }

  std::optional<Failure> finish(std::int64_t lastDuration) {
    if (!_hasHeld) return std::nullopt;
    _held->duration = lastDuration;
    return writeHeld();
  }

 private:
  std::optional<Failure> writeHeld() {
    _hasHeld = false;
    av_packet_rescale_ts(_held.get(), _codec->time_base, _stream->time_base);
    _held->stream_index = _stream->index;
    const int r = av_interleaved_write_frame(_format, _held.get());
    av_packet_unref(_held.get());
    if (r < 0) return Failure::failed(avText(r));
    return std::nullopt;
  }

  AVFormatContext* _format;
  AVCodecContext* _codec;
  AVStream* _stream;
  std::int64_t _base;
  std::size_t _packets = 0;
  std::unique_ptr<AVPacket, PacketDeleter> _packet;
  std::unique_ptr<AVPacket, PacketDeleter> _held;
  bool _hasHeld = false;
};

// The libx264 encoder with the output settings. It hands each frame's packet
// back at once (no look-ahead, constant rate of one frame a second for rate
// control), so one encoder can serve segment after segment.
tl::expected<std::unique_ptr<AVCodecContext, CodecDeleter>, std::string> openEncoder(int width, int height) {
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (h264 == nullptr) return tl::unexpected(std::string("no H.264 encoder"));
  std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(h264));
  if (!codec) return tl::unexpected(std::string("cannot add the video input"));
  codec->width = width;
  codec->height = height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = {1, 1000};
  codec->framerate = {1, 1};
  codec->gop_size = ReplayVideoEncoder::kMaxKeyFrameInterval;
  codec->max_b_frames = 0;
  codec->rc_max_rate = ReplayVideoEncoder::kMaxBitRate;
  codec->rc_buffer_size = static_cast<int>(ReplayVideoEncoder::kBufferBits);
  // A segment is ten frames at most: threads would cost more than they save.
  codec->thread_count = 1;
  codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // MP4 keeps the parameter sets in its header
  av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
  av_opt_set(codec->priv_data, "profile", "high", 0);
  av_opt_set_double(codec->priv_data, "crf", ReplayVideoEncoder::kConstantRateFactor, 0);
  // Weighted prediction serves fades, which screens hardly have; its analysis
  // and buffers cost a third of the encoding time for the same bytes.
  av_opt_set(codec->priv_data, "weightp", "none", 0);
  // A frame asked to be a key frame starts a new sequence: each segment decodes alone.
  av_opt_set(codec->priv_data, "forced-idr", "1", 0);
  if (const int r = avcodec_open2(codec.get(), h264, nullptr); r < 0) return tl::unexpected(avText(r));
  return codec;
}

}  // namespace replay_video_encoder_detail

struct ReplayVideoEncoder::Session::State {
  std::unique_ptr<AVCodecContext, replay_video_encoder_detail::CodecDeleter> codec;
  std::unique_ptr<AVFrame, replay_video_encoder_detail::FrameDeleter> picture;
  std::unique_ptr<SwsContext, replay_video_encoder_detail::ScalerDeleter> scaler;
  // Presentation times keep growing across segments, as the encoder wants;
  // each segment's file counts from its own start.
  std::int64_t base = 0;
};

ReplayVideoEncoder::Session::Session() = default;
ReplayVideoEncoder::Session::~Session() = default;
ReplayVideoEncoder::Session::Session(Session&&) noexcept = default;
ReplayVideoEncoder::Session& ReplayVideoEncoder::Session::operator=(Session&&) noexcept = default;

void ReplayVideoEncoder::Session::reset() { _state.reset(); }

tl::expected<void, ReplayVideoEncoder::Failure> ReplayVideoEncoder::encodeSegmentVideo(
    const std::vector<Frame>& frames, int width, int height, const std::filesystem::path& url) {
  Session session;
  return session.encodeSegmentVideo(frames, width, height, url);
}

tl::expected<void, ReplayVideoEncoder::Failure> ReplayVideoEncoder::Session::encodeSegmentVideo(
    const std::vector<Frame>& frames, int width, int height, const std::filesystem::path& url) {
  using namespace replay_video_encoder_detail;
  if (frames.empty()) return tl::unexpected(Failure::failed("no frame"));
  // The encoder's statistics would fill the host's console; failures come back as results.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  std::error_code ignored;
  std::filesystem::remove(url, ignored);
  // Whatever goes wrong below leaves no half-used encoder for the next segment.
  struct ResetUnlessDone {
    Session& session;
    bool done = false;
    ~ResetUnlessDone() {
      if (!done) session.reset();
    }
  } guard{*this};

  // Everything up to the header: a failure means no writer can be had here.
  const auto unavailable = [](std::string text) { return tl::unexpected(Failure::unavailable(std::move(text))); };
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
    return unavailable("unsupported size " + std::to_string(width) + "x" + std::to_string(height));
  }
  AVFormatContext* rawFormat = nullptr;
  if (const int r = avformat_alloc_output_context2(&rawFormat, nullptr, "mp4", url.c_str()); r < 0) {
    return unavailable(avText(r));
  }
  std::unique_ptr<AVFormatContext, FormatDeleter> format(rawFormat);
  if (_state && (_state->codec->width != width || _state->codec->height != height)) _state.reset();
  if (!_state) {
    auto codec = openEncoder(width, height);
    if (!codec) return unavailable(codec.error());
    _state = std::make_unique<State>();
    _state->codec = std::move(*codec);
  }
  AVCodecContext* codec = _state->codec.get();

  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  if (stream == nullptr) return unavailable("cannot add the video input");
  if (const int r = avcodec_parameters_from_context(stream->codecpar, codec); r < 0) {
    return unavailable(avText(r));
  }
  stream->time_base = {1, 1000};
  if (const int r = avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE); r < 0) return unavailable(avText(r));
  AVDictionary* rawOptions = nullptr;
  av_dict_set(&rawOptions, "video_track_timescale", "1000", 0);
  std::unique_ptr<AVDictionary, DictionaryDeleter> options(rawOptions);
  {
    AVDictionary* consumed = options.release();
    const int r = avformat_write_header(format.get(), &consumed);
    options.reset(consumed);
    if (r < 0) return unavailable(avText(r));
  }

  // From here on, only this segment is lost.
  const auto failed = [](std::string text) { return tl::unexpected(Failure::failed(std::move(text))); };
  if (!_state->picture) {
    _state->picture.reset(av_frame_alloc());
    if (!_state->picture) return failed("append failed");
    _state->picture->format = AV_PIX_FMT_YUV420P;
    _state->picture->width = width;
    _state->picture->height = height;
    if (const int r = av_frame_get_buffer(_state->picture.get(), 0); r < 0) return failed(avText(r));
  }
  AVFrame* picture = _state->picture.get();
  const std::int64_t base = _state->base;
  Writer writer(format.get(), codec, stream, base);
  const ios::CGImage* converted = nullptr;
  std::size_t sent = 0;
  for (const auto& frame : frames) {
    if (!frame.image.isValid()) return failed("append failed");
    if (const int r = av_frame_make_writable(picture); r < 0) return failed(avText(r));
    // A still screen's closing frame repeats the one before: its picture is already there.
    const bool repeated = converted != nullptr && converted->width == frame.image.width &&
                          converted->height == frame.image.height && converted->bgrx == frame.image.bgrx;
    if (!repeated) {
      _state->scaler.reset(sws_getCachedContext(_state->scaler.release(), frame.image.width, frame.image.height,
                                                AV_PIX_FMT_BGR0, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                                nullptr, nullptr, nullptr));
      if (!_state->scaler) return failed("append failed");
      const std::uint8_t* source[1] = {frame.image.bgrx.data()};
      const int sourceStride[1] = {frame.image.width * 4};
      sws_scale(_state->scaler.get(), source, sourceStride, 0, frame.image.height, picture->data, picture->linesize);
      converted = &frame.image;
    }
    picture->pts = base + frame.offsetMs;
    picture->pict_type = sent == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (const int r = avcodec_send_frame(codec, picture); r < 0) return failed(avText(r));
    ++sent;
    if (auto failure = writer.drain()) return tl::unexpected(std::move(*failure));
  }
  // Every frame should be out by now; should the encoder still hold one, it
  // is drained to its end and not kept.
  bool keep = writer.packets() == sent;
  if (!keep) {
    if (const int r = avcodec_send_frame(codec, nullptr); r < 0) return failed(avText(r));
    if (auto failure = writer.drain()) return tl::unexpected(std::move(*failure));
  }
  // The last frame stays on screen for one second.
  if (auto failure = writer.finish(kLastFrameMs)) return tl::unexpected(std::move(*failure));
  if (const int r = av_write_trailer(format.get()); r < 0) return failed(avText(r));
  if (const int r = avio_closep(&format->pb); r < 0) return failed(avText(r));
  _state->base = base + frames.back().offsetMs + kLastFrameMs;
  guard.done = keep;
  return {};
}

}  // namespace vorlix::native
