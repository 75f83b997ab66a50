#include "platform/media/pipewire/PipeWireStream.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/debug/types.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/type-info.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/media/pipewire/PipeWireModule.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

// The pointer pictures room is offered for. Producers settle on one size of their own: mutter sends
// 384×384 and nothing when the room offered is smaller, others ask for up to 1024×1024.
constexpr int maxCursorSide = 1024;
constexpr int preferredCursorSide = 384;
constexpr std::size_t cursorMetaSize(int side) {
  return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + std::size_t(side) * std::size_t(side) * 4;
}
// Damage regions asked for; the producer merges what does not fit.
constexpr std::size_t damageRegions = 16;
// Desktops stamp their frames on the monotonic clock the host clock reads; a stamp is taken for
// when the frame was made only where it lies this close before the frame's arrival (a producer
// that stamps from a clock of its own is timed by the arrival).
constexpr std::chrono::seconds stampReach{2};

// The bytes of a pointer picture in one of the formats producers send, as BGRA.
// `room` is how many bytes of the metadata lie from the bitmap's header on; a picture that would
// reach past them is not read.
std::shared_ptr<const PixelBuffer> cursorBitmap(const spa_meta_bitmap& bitmap, std::size_t room) {
  const int width = static_cast<int>(bitmap.size.width);
  const int height = static_cast<int>(bitmap.size.height);
  if (width <= 0 || height <= 0 || width > maxCursorSide || height > maxCursorSide) return nullptr;
  if (bitmap.stride < width * 4) return nullptr;
  const std::size_t end = std::size_t{bitmap.offset} + std::size_t(bitmap.stride) * std::size_t(height - 1) +
                          std::size_t(width) * 4;
  if (bitmap.offset < sizeof(spa_meta_bitmap) || end > room) return nullptr;
  const auto* source = reinterpret_cast<const std::uint8_t*>(&bitmap) + bitmap.offset;
  auto image = std::make_shared<PixelBuffer>(PixelBuffer::make(width, height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y) * bitmap.stride;
    std::uint8_t* out = image->bytes.data() + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + x * 4;
      switch (bitmap.format) {
        case SPA_VIDEO_FORMAT_RGBA:
          out[x * 4 + 0] = p[2], out[x * 4 + 1] = p[1], out[x * 4 + 2] = p[0], out[x * 4 + 3] = p[3];
          break;
        case SPA_VIDEO_FORMAT_ARGB:
          out[x * 4 + 0] = p[3], out[x * 4 + 1] = p[2], out[x * 4 + 2] = p[1], out[x * 4 + 3] = p[0];
          break;
        case SPA_VIDEO_FORMAT_ABGR:
          out[x * 4 + 0] = p[1], out[x * 4 + 1] = p[2], out[x * 4 + 2] = p[3], out[x * 4 + 3] = p[0];
          break;
        default:  // BGRA
          std::memcpy(out + x * 4, p, 4);
          break;
      }
    }
  }
  return image;
}

class PipeWireStreamImpl final : public PipeWireStream {
 public:
  PipeWireStreamImpl(const Clock& clock, PipeWireStreamHandlers handlers)
      : clock_(clock), handlers_(std::move(handlers)) {}

  ~PipeWireStreamImpl() override {
    if (loop_) pw_thread_loop_stop(loop_);
    if (stream_) {
      spa_hook_remove(&streamListener_);
      pw_stream_destroy(stream_);
    }
    if (core_) pw_core_disconnect(core_);
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
    if (fd_ >= 0) ::close(fd_);
  }

  std::expected<void, PipeWireError> start(PipeWireSource source) {
    fd_ = source.fd;
    windowAlpha_ = source.prefersAlpha;
    loop_ = pw_thread_loop_new("vexmara-screen", nullptr);
    if (!loop_) return std::unexpected(PipeWireError::connectionFailed());
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!context_) return std::unexpected(PipeWireError::connectionFailed());
    if (pw_thread_loop_start(loop_) < 0) return std::unexpected(PipeWireError::connectionFailed());

    pw_thread_loop_lock(loop_);
    auto started = connect(source);
    pw_thread_loop_unlock(loop_);
    return started;
  }

  std::optional<StreamPicture> latestPicture() const override {
    std::lock_guard lock(mutex_);
    return picture_;
  }
  StreamCursor cursor() const override {
    std::lock_guard lock(mutex_);
    return cursor_;
  }
  bool waitForPicture(std::chrono::milliseconds timeout) const override {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return picture_.has_value() || ended_; }) &&
           picture_.has_value();
  }
  bool hasEnded() const override {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  std::string format() const override {
    std::lock_guard lock(mutex_);
    return formatName_;
  }
  std::size_t cursorMetadataSize() const override {
    std::lock_guard lock(mutex_);
    return cursorMetadataSize_;
  }

 private:
  std::expected<void, PipeWireError> connect(const PipeWireSource& source) {
    if (fd_ >= 0) {
      core_ = pw_context_connect_fd(context_, fd_, nullptr, 0);
      // The core owns the descriptor from here on, whether it connected or not.
      fd_ = -1;
    } else {
      pw_properties* properties = nullptr;
      if (!source.remote.empty())
        properties = pw_properties_new(PW_KEY_REMOTE_NAME, source.remote.c_str(), nullptr);
      core_ = pw_context_connect(context_, properties, 0);
    }
    if (!core_) return std::unexpected(PipeWireError::connectionFailed());

    stream_ = pw_stream_new(core_, "Vexmara screen",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                              PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream_) return std::unexpected(PipeWireError::streamFailed("no stream"));
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = [](void* self, pw_stream_state, pw_stream_state state, const char* error) {
        static_cast<PipeWireStreamImpl*>(self)->stateChanged(state, error);
      };
      e.param_changed = [](void* self, std::uint32_t id, const spa_pod* param) {
        static_cast<PipeWireStreamImpl*>(self)->paramChanged(id, param);
      };
      e.process = [](void* self) { static_cast<PipeWireStreamImpl*>(self)->process(); };
      return e;
    }();
    pw_stream_add_listener(stream_, &streamListener_, &events, this);

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_rectangle defaultSize{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    const spa_fraction defaultRate{60, 1}, minRate{0, 1}, maxRate{1000, 1};
    const std::uint32_t preferred = source.prefersAlpha ? SPA_VIDEO_FORMAT_BGRA : SPA_VIDEO_FORMAT_BGRx;
    const std::uint32_t other = source.prefersAlpha ? SPA_VIDEO_FORMAT_BGRx : SPA_VIDEO_FORMAT_BGRA;
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format, SPA_POD_CHOICE_ENUM_Id(3, preferred, preferred, other),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    if (const int result = pw_stream_connect(stream_, PW_DIRECTION_INPUT, source.nodeId, flags, params, 1);
        result < 0) {
      return std::unexpected(PipeWireError::streamFailed(std::strerror(-result)));
    }
    return {};
  }

  void stateChanged(pw_stream_state state, const char* error) {
    if (state != PW_STREAM_STATE_ERROR && state != PW_STREAM_STATE_UNCONNECTED) return;
    (void)error;
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    arrived_.notify_all();
  }

  void paramChanged(std::uint32_t id, const spa_pod* param) {
    if (id != SPA_PARAM_Format || !param) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    {
      std::lock_guard lock(mutex_);
      formatName_ = info.format == SPA_VIDEO_FORMAT_BGRA ? "BGRA" : "BGRx";
    }
    hasAlpha_ = info.format == SPA_VIDEO_FORMAT_BGRA;
    width_ = static_cast<int>(info.size.width);
    height_ = static_cast<int>(info.size.height);

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[5];
    // Shared memory only: DMA-BUF pictures would need a GPU to read back.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(static_cast<int>(cursorMetaSize(preferredCursorSide)),
                                 static_cast<int>(sizeof(spa_meta_cursor)),
                                 static_cast<int>(cursorMetaSize(maxCursorSide)))));
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoDamage), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(static_cast<int>(sizeof(spa_meta_region) * damageRegions),
                                 static_cast<int>(sizeof(spa_meta_region)),
                                 static_cast<int>(sizeof(spa_meta_region) * damageRegions))));
    // The header carries the time the producer made each frame.
    params[4] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(stream_, params, 5);
  }

  void process() {
    // Only the newest buffer matters; older ones queued behind it go back at once.
    pw_buffer* newest = nullptr;
    while (pw_buffer* next = pw_stream_dequeue_buffer(stream_)) {
      if (newest) {
        readCursor(*newest->buffer);
        pw_stream_queue_buffer(stream_, newest);
      }
      newest = next;
    }
    if (!newest) return;
    readCursor(*newest->buffer);
    readPicture(*newest->buffer);
    pw_stream_queue_buffer(stream_, newest);
  }

  void readCursor(const spa_buffer& buffer) {
    const spa_meta* found = spa_buffer_find_meta(&buffer, SPA_META_Cursor);
    if (!found || found->size < sizeof(spa_meta_cursor) || !found->data) return;
    auto* meta = static_cast<spa_meta_cursor*>(found->data);
    StreamCursor seen;
    {
      std::lock_guard lock(mutex_);
      seen = cursor_;
    }
    if (spa_meta_cursor_is_valid(meta)) {
      seen.visible = true;
      seen.x = meta->position.x - cursorInset_.x;
      seen.y = meta->position.y - cursorInset_.y;
      if (meta->bitmap_offset >= sizeof(spa_meta_cursor) &&
          std::size_t{meta->bitmap_offset} + sizeof(spa_meta_bitmap) <= found->size) {
        const auto* bitmap = SPA_PTROFF(meta, meta->bitmap_offset, const spa_meta_bitmap);
        const std::size_t room = found->size - meta->bitmap_offset;
        seen.hotspotX = meta->hotspot.x;
        seen.hotspotY = meta->hotspot.y;
        // An empty picture means the pointer is hidden.
        if (bitmap->size.width == 0 || bitmap->size.height == 0) {
          seen.visible = false;
        } else if (auto picture = cursorBitmap(*bitmap, room)) {
          seen.bitmap = std::move(picture);
          ++seen.shape;
        }
      }
    } else {
      // A cursor id of 0 says the producer has no pointer over the stream now.
      seen.visible = false;
    }
    const auto now = clock_.now();
    {
      std::lock_guard lock(mutex_);
      cursor_ = seen;
      cursorMetadataSize_ = found->size;
    }
    if (handlers_.onCursor) handlers_.onCursor(seen, now);
  }

  void readPicture(const spa_buffer& buffer) {
    if (buffer.n_datas < 1 || width_ <= 0 || height_ <= 0) return;
    const spa_data& data = buffer.datas[0];
    if (!data.data || !data.chunk || data.chunk->size == 0) return;  // a buffer for the pointer alone
    if (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) return;
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return;
    Region crop{0, 0, width_, height_};
    bool hasCrop = false;
    if (const auto* meta = static_cast<const spa_meta_region*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
        meta && spa_meta_region_is_valid(meta)) {
      crop.x = std::clamp(meta->region.position.x, 0, width_ - 1);
      crop.y = std::clamp(meta->region.position.y, 0, height_ - 1);
      crop.width = std::min(static_cast<int>(meta->region.size.width), width_ - crop.x);
      crop.height = std::min(static_cast<int>(meta->region.size.height), height_ - crop.y);
      hasCrop = true;
    }
    const int stride = data.chunk->stride > 0 ? data.chunk->stride : width_ * 4;
    // The last row needs no padding after it.
    const std::size_t needed = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_ - 1) +
                               static_cast<std::size_t>(width_) * 4;
    if (stride < width_ * 4 || std::size_t{data.chunk->offset} + needed > data.maxsize) return;
    const auto* pixels = static_cast<const std::uint8_t*>(data.data) + data.chunk->offset;
    // A window's crop (GNOME's) holds its decoration's shadow, whose pixels are see-through: the
    // picture is the part where the window is opaque, and the pointer is placed in it. mutter
    // writes a window's alpha into BGRx's fourth byte too; a picture with no opaque pixel at all
    // (a producer that leaves the byte 0) is taken whole.
    const bool seeThrough = (hasAlpha_ || windowAlpha_) && hasCrop;
    if (seeThrough) {
      Region opaque = opaquePart(pixels, stride, crop);
      // The frame's outermost pixels are all but opaque and change as the window takes or loses
      // the focus: a part within a couple of pixels of the last one is the last one, so that the
      // recording's size does not change by a pixel (which would stand the picture on black).
      const auto near = [](int a, int b) { return std::abs(a - b) <= kEdgeWobble; };
      if (lastOpaque_ && near(opaque.x, lastOpaque_->x) && near(opaque.y, lastOpaque_->y) &&
          near(opaque.x + opaque.width, lastOpaque_->x + lastOpaque_->width) &&
          near(opaque.y + opaque.height, lastOpaque_->y + lastOpaque_->height) &&
          lastOpaque_->x + lastOpaque_->width <= crop.x + crop.width &&
          lastOpaque_->y + lastOpaque_->height <= crop.y + crop.height && lastOpaque_->x >= crop.x &&
          lastOpaque_->y >= crop.y)
        opaque = *lastOpaque_;
      lastOpaque_ = opaque;
      cursorInset_ = {opaque.x - crop.x, opaque.y - crop.y};
      crop = opaque;
    } else {
      cursorInset_ = {0, 0};
    }
    const std::uint8_t* const cropped = pixels + static_cast<std::ptrdiff_t>(crop.y) * stride + crop.x * 4;

    // The picture before, when this one can be built on it: same place and size.
    const PixelBuffer* previous = picture_ && crop == crop_ ? picture_->image.get() : nullptr;
    if (!previous) damageHistory_.clear();
    auto damage = damagedRegions(buffer, crop);
    // Damage would leave a window's corners unfilled where it is copied alone.
    if (seeThrough && damage && !damage->empty()) damage.reset();
    const auto now = clock_.now();
    const std::chrono::nanoseconds made = madeAt(header, now);
    const std::optional<std::chrono::nanoseconds> madeAfter = std::exchange(lastMade_, made);
    // Damage that covers nothing (or nothing of the crop) says the picture is as before, as the
    // producer made it anew.
    if (previous && damage && damage->empty()) {
      {
        std::lock_guard lock(mutex_);
        picture_->madeAt = made;
        picture_->madeAfter = madeAfter;
      }
      arrived_.notify_all();
      return;
    }

    Slot& slot = takeSlot(crop.width, crop.height);
    PixelBuffer& image = *slot.buffer;
    const std::uint64_t sequence = picture_ ? picture_->sequence + 1 : 1;
    if (!damage || !previous) {
      copyOpaque(cropped, stride, Region{0, 0, crop.width, crop.height}, image);
      if (seeThrough) fillCorners(cropped, stride, image);
    } else {
      // The buffer is brought up to the picture before from that picture itself (what changed since
      // it last held one, or all of it), then only the new damage is read from the producer's.
      const auto changed = changedSince(slot.sequence, sequence - 1);
      if (changed) {
        for (const Region& r : *changed) copyRegion(previous->bytes.data(), previous->bytesPerRow, r, image);
      } else {
        copyRegion(previous->bytes.data(), previous->bytesPerRow, Region{0, 0, crop.width, crop.height},
                   image);
      }
      for (const Region& r : *damage) copyOpaque(cropped, stride, r, image);
    }
    crop_ = crop;
    if (damageHistory_.empty()) historyFirst_ = sequence;
    damageHistory_.push_back(damage.value_or(std::vector<Region>{Region{0, 0, crop.width, crop.height}}));
    while (damageHistory_.size() > maxBuffers + 1) {
      damageHistory_.pop_front();
      ++historyFirst_;
    }
    slot.sequence = sequence;
    {
      std::lock_guard lock(mutex_);
      picture_ = StreamPicture{slot.buffer, now, sequence, made, madeAfter};
    }
    arrived_.notify_all();
  }

  // When the producer made a frame that arrived at `arrival`: its stamp, where it gives one that
  // reads as the host clock.
  static std::chrono::nanoseconds madeAt(const spa_meta_header* header, std::chrono::nanoseconds arrival) {
    if (!header || header->pts <= 0) return arrival;
    const std::chrono::nanoseconds stamp{header->pts};
    return stamp <= arrival && arrival - stamp <= stampReach ? stamp : arrival;
  }

  // A rectangle of the (cropped) picture, in its own pixels.
  struct Region {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Region&) const = default;
  };

  // The damage regions of a buffer inside `crop`, in the crop's pixels; nothing when the producer
  // sends no damage (the whole picture may have changed).
  static std::optional<std::vector<Region>> damagedRegions(const spa_buffer& buffer, const Region& crop) {
    const spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_VideoDamage);
    if (!meta) return std::nullopt;
    std::vector<Region> regions;
    const spa_meta_region* region = nullptr;
    spa_meta_for_each(region, meta) {
      // The first region that covers nothing ends the list.
      if (!spa_meta_region_is_valid(region)) break;
      const std::int64_t left = std::max<std::int64_t>(region->region.position.x, crop.x);
      const std::int64_t top = std::max<std::int64_t>(region->region.position.y, crop.y);
      const std::int64_t right = std::min<std::int64_t>(
          std::int64_t{region->region.position.x} + region->region.size.width, crop.x + crop.width);
      const std::int64_t bottom = std::min<std::int64_t>(
          std::int64_t{region->region.position.y} + region->region.size.height, crop.y + crop.height);
      if (right <= left || bottom <= top) continue;
      regions.push_back(Region{static_cast<int>(left - crop.x), static_cast<int>(top - crop.y),
                               static_cast<int>(right - left), static_cast<int>(bottom - top)});
    }
    return regions;
  }

  // The regions that changed after picture `held` up to picture `upTo`; nothing when that is not
  // known (a buffer that never held a picture, or one older than the damage kept).
  std::optional<std::vector<Region>> changedSince(std::uint64_t held, std::uint64_t upTo) const {
    if (held == 0 || held < historyFirst_ || upTo < held || upTo - historyFirst_ >= damageHistory_.size())
      return std::nullopt;
    std::vector<Region> regions;
    for (std::uint64_t s = held + 1; s <= upTo; ++s) {
      const auto& damage = damageHistory_[static_cast<std::size_t>(s - historyFirst_)];
      regions.insert(regions.end(), damage.begin(), damage.end());
    }
    return regions;
  }

  static void copyRegion(const std::uint8_t* from, int fromStride, const Region& r, PixelBuffer& to) {
    for (int row = r.y; row < r.y + r.height; ++row) {
      std::memcpy(to.bytes.data() + static_cast<std::ptrdiff_t>(row) * to.bytesPerRow + r.x * 4,
                  from + static_cast<std::ptrdiff_t>(row) * fromStride + r.x * 4,
                  static_cast<std::size_t>(r.width) * 4);
    }
  }

  // BGRx carries no alpha; BGRA's is the producer's and a screen is opaque all the same. Whole
  // pixels at a time, which the compiler turns into vector loads and stores.
  static void copyOpaque(const std::uint8_t* from, int fromStride, const Region& r, PixelBuffer& to) {
    for (int row = r.y; row < r.y + r.height; ++row) {
      const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(row) * fromStride + r.x * 4;
      std::uint8_t* out = to.bytes.data() + static_cast<std::ptrdiff_t>(row) * to.bytesPerRow + r.x * 4;
      for (int column = 0; column < r.width; ++column) {
        std::uint32_t pixel;
        std::memcpy(&pixel, in + column * 4, 4);
        pixel |= 0xff000000u;
        std::memcpy(out + column * 4, &pixel, 4);
      }
    }
  }

  // Whether a BGRA pixel is (all but) opaque: the window's own, not its shadow.
  static bool isOpaque(const std::uint8_t* pixel) { return pixel[3] >= kOpaqueAlpha; }

  // The smallest rectangle of `crop` that holds every opaque pixel of it; `crop` itself where none
  // is opaque. The shadow around a window is a few dozen pixels wide, so the scans stop early.
  static Region opaquePart(const std::uint8_t* pixels, int stride, const Region& crop) {
    const auto at = [&](int x, int y) { return pixels + static_cast<std::ptrdiff_t>(y) * stride + x * 4; };
    const auto rowHas = [&](int y) {
      for (int x = crop.x; x < crop.x + crop.width; ++x)
        if (isOpaque(at(x, y))) return true;
      return false;
    };
    int top = crop.y, bottom = crop.y + crop.height;
    while (top < bottom && !rowHas(top)) ++top;
    if (top == bottom) return crop;
    while (bottom > top + 1 && !rowHas(bottom - 1)) --bottom;
    const auto columnHas = [&](int x) {
      for (int y = top; y < bottom; ++y)
        if (isOpaque(at(x, y))) return true;
      return false;
    };
    int left = crop.x, right = crop.x + crop.width;
    while (left < right && !columnHas(left)) ++left;
    while (right > left + 1 && !columnHas(right - 1)) --right;
    return Region{left, top, right - left, bottom - top};
  }

  // A rounded corner's see-through pixels (and its smoothed edge) laid over the nearest opaque
  // pixel of their row, rather than over black: the window's edge fills the corner, which the
  // screen's own rounded corners then cut away.
  static void fillCorners(const std::uint8_t* from, int fromStride, PixelBuffer& to) {
    for (int row = 0; row < to.height; ++row) {
      const std::uint8_t* in = from + static_cast<std::ptrdiff_t>(row) * fromStride;
      std::uint8_t* out = to.bytes.data() + static_cast<std::ptrdiff_t>(row) * to.bytesPerRow;
      int first = 0, last = to.width - 1;
      while (first < to.width && !isOpaque(in + first * 4)) ++first;
      if (first == to.width) continue;
      while (last > first && !isOpaque(in + last * 4)) --last;
      const auto over = [&](int column, const std::uint8_t* edge) {
        // Premultiplied: the pixel's colour plus what its alpha leaves of the edge's.
        const int clear = 255 - in[column * 4 + 3];
        for (int c = 0; c < 3; ++c)
          out[column * 4 + c] =
              static_cast<std::uint8_t>(std::min(255, in[column * 4 + c] + (edge[c] * clear + 127) / 255));
      };
      for (int column = 0; column < first; ++column) over(column, out + first * 4);
      for (int column = last + 1; column < to.width; ++column) over(column, out + last * 4);
    }
  }

  // A pooled picture buffer and the picture it last held (0: none).
  struct Slot {
    std::shared_ptr<PixelBuffer> buffer;
    std::uint64_t sequence = 0;
  };

  // A picture's buffer that no one holds any more, else a new one: a fresh 1080p buffer each frame
  // costs more in page faults than the copy into it.
  Slot& takeSlot(int width, int height) {
    for (auto& slot : slots_) {
      if (slot.buffer.use_count() == 1 && slot.buffer->width == width && slot.buffer->height == height)
        return slot;
    }
    Slot made{std::make_shared<PixelBuffer>(PixelBuffer::make(width, height)), 0};
    if (slots_.size() < maxBuffers) {
      slots_.push_back(std::move(made));
      return slots_.back();
    }
    Slot& replaced = slots_[nextReplaced_];
    replaced = std::move(made);
    nextReplaced_ = (nextReplaced_ + 1) % maxBuffers;
    return replaced;
  }

  const Clock& clock_;
  PipeWireStreamHandlers handlers_;
  int fd_ = -1;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook streamListener_{};
  // Touched on PipeWire's thread only.
  int width_ = 0;
  int height_ = 0;
  static constexpr std::size_t maxBuffers = 6;
  std::vector<Slot> slots_;
  std::size_t nextReplaced_ = 0;
  // Where the latest picture was cut from, and the damage of the pictures since `historyFirst_`.
  Region crop_{};
  // Whether the pictures carry alpha (BGRA), and how far the last picture's corner lies inside the
  // producer's crop, which the pointer's positions are measured from.
  bool hasAlpha_ = false;
  bool windowAlpha_ = false;
  struct Inset {
    int x = 0, y = 0;
  };
  Inset cursorInset_{};
  std::optional<Region> lastOpaque_;
  static constexpr int kEdgeWobble = 2;
  static constexpr std::uint8_t kOpaqueAlpha = 0xf8;
  // When the producer made the last frame that carried a picture.
  std::optional<std::chrono::nanoseconds> lastMade_;
  std::deque<std::vector<Region>> damageHistory_;
  std::uint64_t historyFirst_ = 1;

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::optional<StreamPicture> picture_;
  StreamCursor cursor_;
  std::size_t cursorMetadataSize_ = 0;
  std::string formatName_;
  bool ended_ = false;
};

std::expected<std::unique_ptr<PipeWireStream>, PipeWireError> openStream(PipeWireSource source,
                                                                         const Clock& clock,
                                                                         PipeWireStreamHandlers handlers) {
  pw_init(nullptr, nullptr);
  auto stream = std::make_unique<PipeWireStreamImpl>(clock, std::move(handlers));
  if (auto started = stream->start(std::move(source)); !started) return std::unexpected(started.error());
  return stream;
}

constexpr PipeWireModule kModule{.open = openStream};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::PipeWireModule* vexmaraPipeWireModule() { return &vx::kModule; }
