#pragma once
// A screen-cast producer of the tests' own on the test PipeWire daemon (VEXMARA_TEST_PIPEWIRE_REMOTE,
// started by scripts/test.d/wayland.sh): a video source node that publishes, when told, a BGRx
// picture of one colour (optionally with a rectangle of another) together with the metadata a
// desktop's portal sends beside it: the pointer (position, hot spot, its picture when it changes),
// a crop and damage.

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/TestWayland.h"

namespace vx::testing {

inline const char* testPipeWireRemote() { return std::getenv("VEXMARA_TEST_PIPEWIRE_REMOTE"); }

#define VX_REQUIRE_TEST_PIPEWIRE()                                                                         \
  if (!::vx::testing::testPipeWireRemote())                                                                \
  GTEST_SKIP() << "VEXMARA_TEST_PIPEWIRE_REMOTE is not set: no test PipeWire daemon (scripts/test starts " \
                  "one)"

struct ProducedCursor {
  int x = 0, y = 0;
  // A new picture of the pointer (`bitmapSide` square of `bitmapColour`) with this hot spot.
  bool sendsBitmap = false;
  int bitmapSide = 8;
  std::uint32_t bitmapColour = 0xff00ff00;  // BGRA as a little-endian word: opaque green
  int hotspotX = 0, hotspotY = 0;
  // An invalid cursor (id 0): the pointer is not over the stream.
  bool hidden = false;
};

struct ProducedRect {
  int x = 0, y = 0, width = 0, height = 0;
  std::uint32_t colour = 0;
};

struct ProducedBuffer {
  // 0xAARRGGBB, written as BGRx bytes.
  std::uint32_t colour = 0xff000000;
  std::optional<ProducedRect> rect{};
  // Painted over `rect` in turn (a window's see-through corners).
  std::vector<ProducedRect> over{};
  std::optional<ProducedCursor> cursor{};
  std::optional<ProducedRect> crop{};
  // Damage with no region: the picture did not change.
  bool emptyDamage = false;
  // A buffer for the pointer alone (no picture data), as desktops send when only it moved.
  bool pointerOnly = false;
  // The damage regions sent in place of the whole picture (at most four).
  std::vector<ProducedRect> damage{};
  // Where set, the pixels outside `damage` are painted this colour, which a consumer that reads only
  // the damage never shows.
  std::optional<std::uint32_t> undamagedColour{};
  // The time the producer stamps the buffer with (its header's), as desktops stamp when they made
  // a frame; none without.
  std::optional<std::chrono::nanoseconds> stamp{};
};

class PipeWireProducer {
 public:
  // `cursorSide`: the pointer pictures the cursor metadata has room for, a size fixed by the
  // producer as desktops fix theirs.
  // `alpha`: BGRA pictures, whose alpha the consumer reads (a window's shadow), rather than BGRx.
  PipeWireProducer(int width, int height, int cursorSide = 64, bool alpha = false)
      : width_(width), height_(height), cursorMetaSize_(metaSize(cursorSide)) {
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("test-producer", nullptr);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    pw_thread_loop_start(loop_);
    pw_thread_loop_lock(loop_);
    core_ =
        pw_context_connect(context_, pw_properties_new(PW_KEY_REMOTE_NAME, testPipeWireRemote(), nullptr), 0);
    if (core_) {
      stream_ = pw_stream_new(
          core_, "vexmara-test-producer",
          pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                            PW_KEY_MEDIA_CATEGORY, "Source", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
      static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char*) {
          static_cast<PipeWireProducer*>(self)->stateChanged(state);
        };
        e.param_changed = [](void* self, std::uint32_t id, const spa_pod* param) {
          static_cast<PipeWireProducer*>(self)->paramChanged(id, param);
        };
        return e;
      }();
      pw_stream_add_listener(stream_, &listener_, &events, this);
      std::uint8_t buffer[1024];
      spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
      const spa_rectangle size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
      const spa_fraction rate{0, 1};
      const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
          &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
          SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
          SPA_FORMAT_VIDEO_format, SPA_POD_Id(alpha ? SPA_VIDEO_FORMAT_BGRA : SPA_VIDEO_FORMAT_BGRx),
          SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate,
          SPA_POD_Fraction(&rate)))};
      pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS),
                        params, 1);
    }
    pw_thread_loop_unlock(loop_);
  }

  ~PipeWireProducer() {
    pw_thread_loop_stop(loop_);
    if (stream_) {
      spa_hook_remove(&listener_);
      pw_stream_destroy(stream_);
    }
    if (core_) pw_core_disconnect(core_);
    pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
  }
  PipeWireProducer(const PipeWireProducer&) = delete;
  PipeWireProducer& operator=(const PipeWireProducer&) = delete;

  // The node to link to, once the daemon has made it; 0 when it never did.
  std::uint32_t nodeID(std::chrono::seconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return nodeID_ != 0 || failed_; });
    return nodeID_;
  }
  // Whether a consumer has linked and the stream runs.
  bool waitStreaming(std::chrono::seconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return streaming_; });
  }

  // Publishes one buffer and hands it to the graph; false when no free buffer came in time.
  bool publish(const ProducedBuffer& produced, std::chrono::seconds timeout = std::chrono::seconds(5)) {
    for (auto deadline = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < deadline;) {
      pw_thread_loop_lock(loop_);
      // A driver's buffer goes out with the graph cycle it starts, so it is queued before the cycle.
      const bool sent = fill(produced);
      if (sent) pw_stream_trigger_process(stream_);
      pw_thread_loop_unlock(loop_);
      if (sent) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  void stateChanged(pw_stream_state state) {
    std::lock_guard lock(mutex_);
    if (state == PW_STREAM_STATE_ERROR) failed_ = true;
    if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)
      nodeID_ = pw_stream_get_node_id(stream_);
    streaming_ = state == PW_STREAM_STATE_STREAMING;
    changed_.notify_all();
  }

  void paramChanged(std::uint32_t id, const spa_pod* param) {
    if (id != SPA_PARAM_Format || !param) return;
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const int stride = width_ * 4;
    const spa_pod* params[5];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
        SPA_POD_Int(stride * height_), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
        SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size, SPA_POD_Int(cursorMetaSize_)));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoDamage), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region) * 4)));
    params[4] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(stream_, params, 5);
  }

  bool fill(const ProducedBuffer& wanted) {
    const ProducedBuffer* produced = &wanted;
    pw_buffer* out = pw_stream_dequeue_buffer(stream_);
    if (!out) return false;
    spa_buffer& buffer = *out->buffer;
    spa_data& data = buffer.datas[0];
    const int stride = width_ * 4;
    if (data.data && !produced->pointerOnly) {
      auto* pixels = static_cast<std::uint8_t*>(data.data);
      for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
          const auto& r = produced->rect;
          const bool inRect = r && x >= r->x && x < r->x + r->width && y >= r->y && y < r->y + r->height;
          row[x] = inRect ? r->colour : produced->colour;
          for (const ProducedRect& o : produced->over)
            if (x >= o.x && x < o.x + o.width && y >= o.y && y < o.y + o.height) row[x] = o.colour;
          if (produced->undamagedColour && std::ranges::none_of(produced->damage, [&](const ProducedRect& d) {
                return x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height;
              }))
            row[x] = *produced->undamagedColour;
        }
      }
      data.chunk->offset = 0;
      data.chunk->stride = stride;
      data.chunk->size = static_cast<std::uint32_t>(stride * height_);
    } else if (data.chunk) {
      data.chunk->size = 0;
    }
    if (auto* crop = static_cast<spa_meta_region*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)))) {
      const ProducedRect whole{0, 0, width_, height_, 0};
      const ProducedRect r = produced->crop.value_or(whole);
      crop->region = {{r.x, r.y},
                      {static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height)}};
    }
    if (const spa_meta* damage = spa_buffer_find_meta(&buffer, SPA_META_VideoDamage)) {
      auto* regions = static_cast<spa_meta_region*>(damage->data);
      const std::size_t count = damage->size / sizeof(spa_meta_region);
      for (std::size_t i = 0; i < count; ++i) regions[i].region = {};
      if (!produced->damage.empty()) {
        for (std::size_t i = 0; i < std::min(count, produced->damage.size()); ++i) {
          const ProducedRect& d = produced->damage[i];
          regions[i].region = {{d.x, d.y}, {static_cast<std::uint32_t>(d.width), static_cast<std::uint32_t>(d.height)}};
        }
      } else if (!produced->emptyDamage && count > 0) {
        regions[0].region = {{0, 0}, {static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)}};
      }
    }
    if (auto* header = static_cast<spa_meta_header*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)))) {
      *header = {};
      if (produced->stamp) header->pts = produced->stamp->count();
    }
    if (auto* cursor = static_cast<spa_meta_cursor*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
      *cursor = {};
      if (const auto& c = produced->cursor; c && !c->hidden) {
        cursor->id = 1;
        cursor->position = {c->x, c->y};
        cursor->hotspot = {c->hotspotX, c->hotspotY};
        if (c->sendsBitmap) {
          cursor->bitmap_offset = sizeof(spa_meta_cursor);
          auto* bitmap = SPA_PTROFF(cursor, cursor->bitmap_offset, spa_meta_bitmap);
          bitmap->format = SPA_VIDEO_FORMAT_BGRA;
          bitmap->size = {static_cast<std::uint32_t>(c->bitmapSide),
                          static_cast<std::uint32_t>(c->bitmapSide)};
          bitmap->stride = c->bitmapSide * 4;
          bitmap->offset = sizeof(spa_meta_bitmap);
          auto* bits = SPA_PTROFF(bitmap, bitmap->offset, std::uint32_t);
          for (int i = 0; i < c->bitmapSide * c->bitmapSide; ++i) bits[i] = c->bitmapColour;
        }
      }
    }
    pw_stream_queue_buffer(stream_, out);
    return true;
  }

  static constexpr int metaSize(int cursorSide) {
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + cursorSide * cursorSide * 4;
  }

  // A producer takes its turn on the daemon with the desktop's recordings and the other test
  // processes' producers, from before its node is made until it is gone: the session manager links
  // a consumer whose producer it has not seen yet to some other video source on the daemon, and
  // the stream under test then received another process's pictures and pointer. A test that
  // holds the desktop's lock itself makes no producer.
  WaylandLock turn_;
  const int width_;
  const int height_;
  const int cursorMetaSize_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook listener_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint32_t nodeID_ = 0;
  bool streaming_ = false;
  bool failed_ = false;
};

}  // namespace vx::testing
