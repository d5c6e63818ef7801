/*
 * Turns a list of colours into a complete video file held in a byte vector, with no disk access.
 * Each colour is painted into one reused YUV frame, sent to the encoder, and the packets that come
 * out are written to the muxer, whose output reaches memory through custom I/O callbacks. The
 * order is fixed: open the encoder, copy its parameters to the stream, write the header, encode,
 * flush, then write the trailer. FFmpeg errors passed to the checking helper become exceptions,
 * and the owning pointers release the FFmpeg objects on that path too.
 */
#include "toolkit/video/test/video_fixtures.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace tk::testing {

namespace {

// Only negative results count as failure, because some FFmpeg calls, such as
// avformat_write_header, can return a positive value on success.
void check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string("test video: ") + what + " failed");
}

// The muxer's output, in memory; MP4 seeks back to finish its index.
struct MemoryOutput {
  std::vector<std::uint8_t> bytes;
  std::int64_t position = 0;

  // `data` is not const before FFmpeg 6.1.
  static int write(void* opaque, std::uint8_t* data, int size) {
    auto& out = *static_cast<MemoryOutput*>(opaque);
    const auto end = static_cast<std::size_t>(out.position) + static_cast<std::size_t>(size);
    // Grows only when the write passes the current end. With 100 bytes stored and position 40,
    // writing 8 bytes overwrites 40 to 47 and keeps the size at 100.
    if (out.bytes.size() < end) out.bytes.resize(end);
    std::memcpy(out.bytes.data() + out.position, data, static_cast<std::size_t>(size));
    out.position += size;
    return size;
  }
  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto& out = *static_cast<MemoryOutput*>(opaque);
    // A size query must answer without moving the position.
    if ((whence & AVSEEK_SIZE) != 0) return static_cast<std::int64_t>(out.bytes.size());
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: out.position = offset; break;
      case SEEK_CUR: out.position += offset; break;
      case SEEK_END: out.position = static_cast<std::int64_t>(out.bytes.size()) + offset; break;
      default: return AVERROR(EINVAL);
    }
    return out.position;
  }
};

// Adding 0.5 before the cast, which truncates, rounds to nearest; clamping first keeps the cast in
// range.
std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// BT.601 limited range, what decoders assume for untagged video.
void fill(AVFrame& frame, std::uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Index 0 is the colour and index 1 is black. For 0xFF0000 the three planes get Y 81, U 90 and V
  // 240.
  const std::uint8_t ys[2] = {clampByte(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256), 16};
  const std::uint8_t us[2] = {clampByte(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256), 128};
  const std::uint8_t vs[2] = {clampByte(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256), 128};
  for (int y = 0; y < frame.height; ++y) {
    const int half = y < frame.height / 2 ? 0 : 1;
    // Rows are filled one by one because linesize may exceed the width through padding.
    std::memset(frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0], ys[half],
                static_cast<std::size_t>(frame.width));
  }
  for (int y = 0; y < frame.height / 2; ++y) {
    // Chroma has half the rows, so its split is at a quarter of the luma height: at height 24,
    // chroma rows 0 to 5 cover luma rows 0 to 11.
    const int half = y < frame.height / 4 ? 0 : 1;
    std::memset(frame.data[1] + static_cast<std::ptrdiff_t>(y) * frame.linesize[1], us[half],
                static_cast<std::size_t>(frame.width / 2));
    std::memset(frame.data[2] + static_cast<std::ptrdiff_t>(y) * frame.linesize[2], vs[half],
                static_cast<std::size_t>(frame.width / 2));
  }
}

}  // namespace

std::vector<std::uint8_t> encodeTestVideo(const TestVideo& video) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (codec == nullptr) throw std::runtime_error("test video: no encoder");

  MemoryOutput out;
  AVFormatContext* format = nullptr;
  check(avformat_alloc_output_context2(&format, nullptr, "mp4", nullptr), "output");
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(format, avformat_free_context);
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(4096));
  AVIOContext* io = avio_alloc_context(buffer, 4096, 1, &out, nullptr, &MemoryOutput::write, &MemoryOutput::seek);
  auto freeIo = [](AVIOContext* p) {
    // Frees the buffer through the context, since FFmpeg may have replaced the one first
    // allocated, and avio_context_free leaves it alone.
    av_freep(&p->buffer);
    avio_context_free(&p);
  };
  std::unique_ptr<AVIOContext, decltype(freeIo)> ioOwner(io, freeIo);
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;

  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  auto freeEncoder = [](AVCodecContext* p) { avcodec_free_context(&p); };
  std::unique_ptr<AVCodecContext, decltype(freeEncoder)> encoderOwner(encoder, freeEncoder);
  encoder->width = video.width;
  encoder->height = video.height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one frame, so a frame's index serves as its pts.
  encoder->time_base = {1, video.fps};
  encoder->framerate = {video.fps, 1};
  encoder->gop_size = 4;
  // Without B-frames, packets leave the encoder in display order.
  encoder->max_b_frames = 0;
  encoder->thread_count = 1;
  if (std::string(codec->name) == "libx264") {
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
    av_opt_set(encoder->priv_data, "crf", "10", 0);
  } else {
    encoder->bit_rate = 400000;
  }
  // Must be set before the encoder opens, so that its headers go into extradata, which is then
  // copied to the stream.
  if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(encoder, codec, nullptr), "encoder");

  AVStream* stream = avformat_new_stream(format, nullptr);
  if (stream == nullptr) throw std::runtime_error("test video: no stream");
  check(avcodec_parameters_from_context(stream->codecpar, encoder), "parameters");
  stream->time_base = encoder->time_base;
  check(avformat_write_header(format, nullptr), "header");

  AVFrame* frame = av_frame_alloc();
  auto freeFrame = [](AVFrame* p) { av_frame_free(&p); };
  std::unique_ptr<AVFrame, decltype(freeFrame)> frameOwner(frame, freeFrame);
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = video.width;
  frame->height = video.height;
  check(av_frame_get_buffer(frame, 0), "frame");
  AVPacket* packet = av_packet_alloc();
  auto freePacket = [](AVPacket* p) { av_packet_free(&p); };
  std::unique_ptr<AVPacket, decltype(freePacket)> packetOwner(packet, freePacket);

  auto drain = [&] {
    for (;;) {
      const int r = avcodec_receive_packet(encoder, packet);
      // EAGAIN means the encoder wants another frame; EOF comes once it has been flushed.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, "encoding");
      // Without its duration the muxer's edit list would end at the last frame's start, hiding it.
      if (packet->duration <= 0) packet->duration = 1;
      // Writing the header may change the stream's time base. If it became 1/10240 at 10 fps, pts
      // 3 would turn into 3072.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      check(av_interleaved_write_frame(format, packet), "writing");
    }
  };
  for (std::size_t i = 0; i < video.colours.size(); ++i) {
    // The encoder may still hold a reference to the previous picture; this gives the frame its own
    // buffer before it is repainted.
    check(av_frame_make_writable(frame), "writable frame");
    fill(*frame, video.colours[i]);
    frame->pts = static_cast<std::int64_t>(i);
    check(avcodec_send_frame(encoder, frame), "encoding");
    drain();
  }
  // A null frame marks the end of input, letting the last drain collect delayed packets before the
  // trailer is written.
  check(avcodec_send_frame(encoder, nullptr), "flushing");
  drain();
  check(av_write_trailer(format), "trailer");
  avio_flush(io);
  return std::move(out.bytes);
}

}  // namespace tk::testing
