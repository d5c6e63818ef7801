/*
 * Reads a video file back with the libav libraries and returns its stream properties along with
 * each decoded picture's time, type, centre colour and full pixels, so that tests can compare them
 * with what was encoded. `decode` opens the file, picks the video stream, feeds its packets to a
 * decoder and finally drains it. If the file cannot be opened or has no video stream, it records a
 * test failure and returns an empty result, so callers check `pictures` before using its first
 * element.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/uikit/cg_image.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vorlix::native::testing {

// What the file holds, read back with libavformat and decoded.
struct Decoded {
  int width = 0;
  int height = 0;
  int profile = 0;
  // Reordering delay in frames; 0 means pictures are decoded in the order they are shown.
  int videoDelay = 0;
  AVRational timeBase{0, 1};
  std::int64_t endMs = 0;  // where the video ends on its timeline
  struct Picture {
    std::int64_t ptsMs = 0;
    bool key = false;
    AVPictureType type = AV_PICTURE_TYPE_NONE;
    std::uint8_t r = 0, g = 0, b = 0;  // at the centre
    ios::CGImage image;                 // the whole picture, BGR0
  };
  std::vector<Picture> pictures;
};

inline Decoded decode(const std::filesystem::path& path) {
  Decoded out;
  AVFormatContext* rawFormat = nullptr;
  if (avformat_open_input(&rawFormat, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  // Takes ownership only after the open succeeded; on failure avformat_open_input leaves nothing
  // to close.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
      rawFormat, [](AVFormatContext* f) { avformat_close_input(&f); });
  EXPECT_GE(avformat_find_stream_info(format.get(), nullptr), 0);
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) {
    ADD_FAILURE() << "no video stream";
    return out;
  }
  AVStream* stream = format->streams[index];
  out.width = stream->codecpar->width;
  out.height = stream->codecpar->height;
  out.profile = stream->codecpar->profile;
  out.videoDelay = stream->codecpar->video_delay;
  out.timeBase = stream->time_base;
  const AVRational ms{1, 1000};
  // AV_NOPTS_VALUE marks an unknown start and is a huge negative number, which would ruin the sum
  // below.
  const auto start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  // Duration alone would leave out a late start: a stream that starts at 250 ms and lasts 4750 ms
  // ends at 5000.
  out.endMs = av_rescale_q(start + stream->duration, stream->time_base, ms);
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  EXPECT_GE(avcodec_open2(decoder.get(), codec, nullptr), 0);
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  // One packet may yield no picture or several, so this takes whatever is ready and stops when the
  // decoder wants more input or has ended.
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      Decoded::Picture picture;
      picture.ptsMs = av_rescale_q(frame->best_effort_timestamp, stream->time_base, ms);
      picture.key = frame->key_frame != 0;
      picture.type = frame->pict_type;
      std::uint8_t pixel[4 * 4] = {};
      // The centre pixel as BGR0, through a scaler of the whole picture.
      SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr,
                                          nullptr, nullptr);
      // Rows are packed at four bytes a pixel without padding, which the stride below has to
      // match.
      std::vector<std::uint8_t> bgr(static_cast<std::size_t>(frame->width) * frame->height * 4);
      std::uint8_t* dst[1] = {bgr.data()};
      const int dstStride[1] = {frame->width * 4};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
      sws_freeContext(scaler);
      picture.image = {frame->width, frame->height, bgr};
      // For 64x48 this is row 24, column 32: (24 * 64 + 32) * 4 = byte 6272.
      const std::size_t centre = (static_cast<std::size_t>(frame->height / 2) * frame->width + frame->width / 2) * 4;
      std::copy_n(bgr.data() + centre, 4, pixel);
      picture.b = pixel[0];
      picture.g = pixel[1];
      picture.r = pixel[2];
      out.pictures.push_back(picture);
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index) {
      avcodec_send_packet(decoder.get(), packet.get());
      // Emptying the decoder after each packet keeps it ready to accept the next one.
      receive();
    }
    // Each read hands over a new packet reference, also for other streams, so it is released on
    // every turn.
    av_packet_unref(packet.get());
  }
  // A null packet tells the decoder that the input has ended; pictures it still holds come out
  // only then.
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  return out;
}

}  // namespace vorlix::native::testing
