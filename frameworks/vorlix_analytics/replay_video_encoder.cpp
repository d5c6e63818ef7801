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
  Writer(AVFormatContext* format, AVCodecContext* codec, AVStream* stream)
      : _format(format), _codec(codec), _stream(stream), _packet(av_packet_alloc()), _held(av_packet_alloc()) {}

  // Moves every packet the encoder has ready to the file.
  std::optional<Failure> drain() {
    if (_packet == nullptr || _held == nullptr) return Failure::failed("out of memory");
    for (;;) {
      const int r = avcodec_receive_packet(_codec, _packet.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return std::nullopt;
      if (r < 0) return Failure::failed(avText(r));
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
  std::unique_ptr<AVPacket, PacketDeleter> _packet;
  std::unique_ptr<AVPacket, PacketDeleter> _held;
  bool _hasHeld = false;
};

}  // namespace replay_video_encoder_detail

tl::expected<void, ReplayVideoEncoder::Failure> ReplayVideoEncoder::encodeSegmentVideo(
    const std::vector<Frame>& frames, int width, int height, const std::filesystem::path& url) {
  using namespace replay_video_encoder_detail;
  if (frames.empty()) return tl::unexpected(Failure::failed("no frame"));
  // The encoder's statistics would fill the host's console; failures come back as results.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  std::error_code ignored;
  std::filesystem::remove(url, ignored);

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
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (h264 == nullptr) return unavailable("no H.264 encoder");
  std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(h264));
  if (!codec) return unavailable("cannot add the video input");
  codec->width = width;
  codec->height = height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = {1, 1000};
  codec->gop_size = kMaxKeyFrameInterval;
  codec->max_b_frames = 0;
  codec->rc_max_rate = kMaxBitRate;
  codec->rc_buffer_size = static_cast<int>(kBufferBits);
  // A segment is ten frames at most: threads would cost more than they save.
  codec->thread_count = 1;
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  av_opt_set(codec->priv_data, "profile", "high", 0);
  av_opt_set_double(codec->priv_data, "crf", kConstantRateFactor, 0);
  if (const int r = avcodec_open2(codec.get(), h264, nullptr); r < 0) return unavailable(avText(r));

  AVStream* stream = avformat_new_stream(format.get(), nullptr);
  if (stream == nullptr) return unavailable("cannot add the video input");
  if (const int r = avcodec_parameters_from_context(stream->codecpar, codec.get()); r < 0) {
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
  std::unique_ptr<AVFrame, FrameDeleter> picture(av_frame_alloc());
  if (!picture) return failed("append failed");
  picture->format = AV_PIX_FMT_YUV420P;
  picture->width = width;
  picture->height = height;
  if (const int r = av_frame_get_buffer(picture.get(), 0); r < 0) return failed(avText(r));
  Writer writer(format.get(), codec.get(), stream);
  SwsContext* rawScaler = nullptr;
  std::unique_ptr<SwsContext, ScalerDeleter> scaler;
  for (const auto& frame : frames) {
    if (!frame.image.isValid()) return failed("append failed");
    rawScaler = sws_getCachedContext(scaler.release(), frame.image.width, frame.image.height, AV_PIX_FMT_BGR0, width,
                                     height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler.reset(rawScaler);
    if (!scaler) return failed("append failed");
    if (const int r = av_frame_make_writable(picture.get()); r < 0) return failed(avText(r));
    const std::uint8_t* source[1] = {frame.image.bgrx.data()};
    const int sourceStride[1] = {frame.image.width * 4};
    sws_scale(scaler.get(), source, sourceStride, 0, frame.image.height, picture->data, picture->linesize);
    picture->pts = frame.offsetMs;
    if (const int r = avcodec_send_frame(codec.get(), picture.get()); r < 0) return failed(avText(r));
    if (auto failure = writer.drain()) return tl::unexpected(std::move(*failure));
  }
  if (const int r = avcodec_send_frame(codec.get(), nullptr); r < 0) return failed(avText(r));
  if (auto failure = writer.drain()) return tl::unexpected(std::move(*failure));
  // The last frame stays on screen for one second.
  if (auto failure = writer.finish(kLastFrameMs)) return tl::unexpected(std::move(*failure));
  if (const int r = av_write_trailer(format.get()); r < 0) return failed(avText(r));
  if (const int r = avio_closep(&format->pb); r < 0) return failed(avText(r));
  return {};
}

}  // namespace vorlix::native
