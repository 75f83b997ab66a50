#include "platform/image/GIFEncoder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Util/FileDescriptor.h"

namespace vx {

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
constexpr int kMaxSide = 65535;
constexpr std::string_view kStamp87a = "GIF87a";
constexpr std::string_view kStamp89a = "GIF89a";

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Straight RGBA bytes as libimagequant reads them; alpha 0 marks a pixel to leave transparent.
using RGBA = std::array<std::uint8_t, 4>;

ImageError unwritable(std::string detail) {
  return ImageError(ImageError::Kind::unwritable, std::move(detail));
}

int paletteSizeFor(int colours) {
  int size = 2;
  while (size < colours) size *= 2;
  return size;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct GIFEncoder::State {
  int fd = -1;
  int width = 0, height = 0;
  Options options;
  GifFileType* gif = nullptr;
  std::vector<std::uint8_t> output;
  std::error_code writeError;
  // Set when the encoder is dropped unfinished: giflib's closing bytes go nowhere.
  bool abandoned = false;
  bool finished = false;
  int frames = 0;

  // The previous frame over black, so that unchanged pixels can be told.
  std::vector<RGBA> previous;
  std::vector<RGBA> current;
  std::vector<RGBA> crop;

  // The frame waiting for the next one, which settles its delay.
  struct Pending {
    Rect rect;
    std::vector<GifByteType> indices;
    std::vector<GifColorType> palette;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 0;
  };
  std::optional<Pending> pending;

  ~State() {
    if (gif) {
      abandoned = true;
      int error = 0;
      EGifCloseFile(gif, &error);
    }
  }

  static int write(GifFileType* file, const GifByteType* data, int size) {
    auto* self = static_cast<State*>(file->UserData);
    if (self->abandoned) return size;
    self->output.insert(self->output.end(), data, data + size);
    if (self->output.size() >= kFlushBytes && !self->flush()) return 0;
    return size;
  }

  bool flush() {
    if (writeError) return false;
    if (!writeAll(fd, output.data(), output.size())) {
      writeError = {errno, std::system_category()};
      return false;
    }
    output.clear();
    return true;
  }

  ImageError failure(int gifError) const {
    if (writeError) return unwritable(writeError.message());
    const char* reason = GifErrorString(gifError);
    return unwritable(reason ? reason : "GIF");
  }

  std::expected<void, ImageError> writeLoopForever() {
    static constexpr std::array<GifByteType, 3> kLoopForever{1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif, static_cast<int>(kLoopForever.size()), kLoopForever.data()) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
      return std::unexpected(failure(gif->Error));
    return {};
  }

  void flatten(const PixelBuffer& frame) {
    current.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in =
          frame.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.bytesPerRow);
      RGBA* out = current.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      // Premultiplied colour is the colour over black.
      for (int x = 0; x < width; ++x, in += 4) out[x] = {in[2], in[1], in[0], 255};
    }
  }

  // The smallest rectangle holding every pixel that changed; empty when none did.
  Rect changedRect() const {
    if (previous.empty()) return {0, 0, width, height};
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
      const RGBA* now = current.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      const RGBA* before = previous.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      int x = 0;
      while (x < width && now[x] == before[x]) ++x;
      if (x == width) continue;
      int last = width - 1;
      while (now[last] == before[last]) --last;
      left = std::min(left, x);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = y;
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // An unchanged frame still takes its place in the animation: one transparent pixel.
  static Pending unchangedFrame(int delay) {
    Pending frame;
    frame.rect = {0, 0, 1, 1};
    frame.indices = {0};
    frame.palette = {GifColorType{0, 0, 0}, GifColorType{0, 0, 0}};
    frame.transparent = 0;
    frame.delay = delay;
    return frame;
  }

  std::expected<Pending, ImageError> quantise(const Rect& rect, int delay) {
    crop.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(rect.top + y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(rect.left);
      RGBA* out = crop.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width);
      for (int x = 0; x < rect.width; ++x) {
        const RGBA& pixel = current[row + static_cast<std::size_t>(x)];
        const bool unchanged = !previous.empty() && previous[row + static_cast<std::size_t>(x)] == pixel;
        out[x] = unchanged ? RGBA{0, 0, 0, 0} : pixel;
      }
    }
    // The quantiser's OpenMP threads spin while they wait; beside a renderer that has the cores
    // busy they make it several times slower than one thread, so parallel regions started from
    // this thread use just the one.
    omp_set_num_threads(1);
    liq_attr* attr = liq_attr_create();
    if (!attr) return std::unexpected(unwritable("palette"));
    liq_set_max_colors(attr, 256);
    liq_set_speed(attr, std::clamp(options.speed, 1, 10));
    liq_image* image = liq_image_create_rgba(attr, crop.data(), rect.width, rect.height, 0);
    liq_result* result = nullptr;
    Pending frame;
    frame.rect = rect;
    frame.delay = delay;
    const bool made = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (made) {
      liq_set_dithering_level(result, std::clamp(options.dithering, 0.0f, 1.0f));
      frame.indices.resize(crop.size());
      if (liq_write_remapped_image(result, image, frame.indices.data(), frame.indices.size()) == LIQ_OK) {
        const liq_palette* palette = liq_get_palette(result);
        frame.palette.assign(static_cast<std::size_t>(paletteSizeFor(static_cast<int>(palette->count))),
                             GifColorType{0, 0, 0});
        for (unsigned i = 0; i < palette->count; ++i) {
          const liq_color& c = palette->entries[i];
          frame.palette[i] = GifColorType{c.r, c.g, c.b};
          if (c.a < 128 && frame.transparent == NO_TRANSPARENT_COLOR) frame.transparent = static_cast<int>(i);
        }
      } else {
        frame.indices.clear();
      }
    }
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    liq_attr_destroy(attr);
    if (frame.indices.empty()) return std::unexpected(unwritable("palette"));
    return frame;
  }

  std::expected<void, ImageError> writePending() {
    if (!pending) return {};
    Pending& frame = *pending;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(frame.delay, 0, kMaxDelay);
    control.TransparentColor = frame.transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_ERROR)
      return std::unexpected(failure(gif->Error));
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(frame.palette.size()), frame.palette.data());
    if (!map) return std::unexpected(unwritable("palette"));
    // The image descriptor keeps a copy of the colour map.
    const int described = EGifPutImageDesc(gif, frame.rect.left, frame.rect.top, frame.rect.width,
                                           frame.rect.height, false, map);
    GifFreeMapObject(map);
    if (described == GIF_ERROR ||
        EGifPutLine(gif, frame.indices.data(), static_cast<int>(frame.indices.size())) == GIF_ERROR)
      return std::unexpected(failure(gif->Error));
    pending.reset();
    return {};
  }
};

GIFEncoder::GIFEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
GIFEncoder::GIFEncoder(GIFEncoder&&) noexcept = default;
GIFEncoder& GIFEncoder::operator=(GIFEncoder&&) noexcept = default;
GIFEncoder::~GIFEncoder() = default;

std::expected<GIFEncoder, ImageError> GIFEncoder::start(int fd, int width, int height, Options options) {
  if (fd < 0) return std::unexpected(unwritable("no file"));
  if (width < 1 || height < 1) return std::unexpected(unwritable("empty picture"));
  if (width > kMaxSide || height > kMaxSide) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
  auto state = std::make_unique<State>();
  state->fd = fd;
  state->width = width;
  state->height = height;
  state->options = options;
  int error = 0;
  state->gif = EGifOpen(state.get(), &State::write, &error);
  if (!state->gif) return std::unexpected(state->failure(error));
  // giflib declares 87a unless told otherwise, and 87a readers ignore the delays and the loop.
  EGifSetGifVersion(state->gif, true);
  if (EGifPutScreenDesc(state->gif, width, height, 8, 0, nullptr) == GIF_ERROR)
    return std::unexpected(state->failure(state->gif->Error));
  if (auto looped = state->writeLoopForever(); !looped) return std::unexpected(looped.error());
  return GIFEncoder(std::move(state));
}

std::expected<GIFEncoder, ImageError> GIFEncoder::start(int fd, int width, int height) {
  return start(fd, width, height, Options{});
}

std::expected<void, ImageError> GIFEncoder::addFrame(const PixelBuffer& frame, int delay) {
  State& s = *state_;
  if (s.finished) return std::unexpected(unwritable("finished"));
  if (!frame.isValid() || frame.width != s.width || frame.height != s.height)
    return std::unexpected(unwritable("frame size"));
  s.flatten(frame);
  const Rect rect = s.changedRect();
  std::expected<State::Pending, ImageError> next =
      rect.width == 0 ? State::unchangedFrame(delay) : s.quantise(rect, delay);
  if (!next) return std::unexpected(next.error());
  if (auto written = s.writePending(); !written) return written;
  s.pending = std::move(*next);
  s.previous.swap(s.current);
  ++s.frames;
  return {};
}

void GIFEncoder::extendLastFrame(int centiseconds) {
  if (state_->pending && centiseconds > 0)
    state_->pending->delay = std::min(kMaxDelay, state_->pending->delay + centiseconds);
}

int GIFEncoder::framesAdded() const { return state_->frames; }

std::expected<void, ImageError> GIFEncoder::finish() {
  State& s = *state_;
  if (s.finished) return std::unexpected(unwritable("finished"));
  s.finished = true;
  if (auto written = s.writePending(); !written) return written;
  int error = 0;
  const int closed = EGifCloseFile(s.gif, &error);
  s.gif = nullptr;
  if (closed == GIF_ERROR) return std::unexpected(s.failure(error));
  if (!s.flush()) return std::unexpected(s.failure(0));
  return {};
}

std::expected<void, std::error_code> GIFEncoder::stampGIF89a(const std::filesystem::path& file) {
  const auto lastError = [] { return std::unexpected(std::error_code(errno, std::system_category())); };
  FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid()) return lastError();
  char header[6];
  std::size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = ::pread(fd.get(), header + got, sizeof header - got, static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (std::string_view(header, got) != kStamp87a) return {};
  if (::pwrite(fd.get(), kStamp89a.data(), kStamp89a.size(), 0) != static_cast<ssize_t>(kStamp89a.size()))
    return lastError();
  return {};
}

}  // namespace vx
