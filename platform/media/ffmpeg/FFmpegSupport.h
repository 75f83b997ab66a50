#pragma once
// Ownership and error text for the FFmpeg objects of the media backend. Included only by the
// backend's own .cpp files.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/media/MediaError.h"
#include "platform/media/MediaTime.h"

namespace vx::ffmpeg {

// "Invalid argument" for an AVERROR code.
std::string errorText(int code);
MediaError error(MediaError::Kind kind, std::string_view what, int code);

// Keeps the libraries to errors on the log; their notices would flood every test and recording.
void quietLogging();

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct BufferUnref {
  void operator()(AVBufferRef* b) const { av_buffer_unref(&b); }
};
// An input opened with avformat_open_input.
struct InputClose {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// An output from avformat_alloc_output_context2, with its file closed if it was opened.
struct OutputFree {
  void operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// Receives each packet an encoder gives out, in the encoder's time base.
using PacketSink = std::function<std::expected<void, MediaError>(AVPacket& packet)>;

// Sends `frame` (nullptr: the end) to an encoder and passes every packet it gives out to `sink`.
// `what` names the stream in errors ("video").
std::expected<void, MediaError> encodeAndDrain(AVCodecContext& encoder, AVFrame* frame, AVPacket& packet,
                                               const PacketSink& sink, std::string_view what);

// `time` − `origin`, in ticks of 1/`rate` s, rounded to the nearest.
std::int64_t ticksBetween(MediaTime origin, MediaTime time, std::int64_t rate);

// A movie opened for reading, its tracks described by its header.
std::expected<InputPtr, MediaError> openInput(const std::string& path);

}  // namespace vx::ffmpeg
