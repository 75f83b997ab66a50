#include "platform/image/GIFEncoder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Util/FileDescriptor.h"
#include "platform/image/codecs/GIFKeyPalette.h"
#include "platform/image/codecs/GIFQuantiser.h"

namespace vx {

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
constexpr int kMaxSide = 65535;
constexpr std::string_view kStamp87a = "GIF87a";
constexpr std::string_view kStamp89a = "GIF89a";

using GIFKeyPalette::KeyFrame;
using GIFQuantiser::Quantised;
using GIFQuantiser::Rect;
using GIFQuantiser::RGBA;

// Frames waiting to be quantised or written hold at most about this many bytes.
constexpr std::size_t kInFlightBytes = std::size_t{256} << 20;
constexpr std::size_t kInFlightPerThread = 3;
constexpr const char* kQuantiserThreadName = "gif.quantise";

// Two pixels compared as one word: comparing the arrays calls memcmp for every pixel.
bool samePixel(const RGBA& a, const RGBA& b) {
  std::uint32_t x, y;
  std::memcpy(&x, a.data(), sizeof x);
  std::memcpy(&y, b.data(), sizeof y);
  return x == y;
}

ImageError unwritable(std::string detail) {
  return ImageError(ImageError::Kind::unwritable, std::move(detail));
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

// A frame from the moment it is added until it is written: its changed pixels and the key frame
// whose palette it is mapped onto, then its palette and indices. `done` and `result` are the
// quantising thread's until `done` is set.
struct GIFFrameJob {
  Rect rect;
  std::vector<RGBA> pixels;
  std::shared_ptr<KeyFrame> key;
  bool isKey = false;
  int delay = 0;
  bool done = false;
  std::expected<Quantised, ImageError> result;
};

// Threads that quantise frames side by side; the frames are written in order by the encoder.
class GIFQuantiserThreads {
 public:
  GIFQuantiserThreads(int count, GIFQuantiser::Settings settings) : settings_(settings) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { run(); });
  }
  // Frames not yet started are left undone; those being quantised are finished first.
  ~GIFQuantiserThreads() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    waiting_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void submit(GIFFrameJob& job) {
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(&job);
    }
    waiting_.notify_one();
  }
  bool isDone(const GIFFrameJob& job) {
    std::lock_guard lock(mutex_);
    return job.done;
  }
  void waitFor(const GIFFrameJob& job) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return job.done; });
  }

 private:
  void run() {
    pthread_setname_np(pthread_self(), kQuantiserThreadName);
    GIFKeyPalette::Mapper mapper(settings_);
    std::unique_lock lock(mutex_);
    while (true) {
      waiting_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
      if (stopping_) return;
      GIFFrameJob* job = queued_.front();
      queued_.pop_front();
      lock.unlock();
      auto result = mapper.quantise(job->pixels, job->rect, job->key, job->isKey);
      std::vector<RGBA>().swap(job->pixels);
      job->key.reset();
      lock.lock();
      job->result = std::move(result);
      job->done = true;
      finished_.notify_all();
    }
  }

  const GIFQuantiser::Settings settings_;
  std::mutex mutex_;
  std::condition_variable waiting_, finished_;
  std::deque<GIFFrameJob*> queued_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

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
  // The first failure of a frame; the frames after it would be told against a picture the file
  // never got, so the encoder takes no more.
  std::optional<ImageError> failed;

  // The previous frame over black, so that unchanged pixels can be told.
  std::vector<RGBA> previous;
  std::vector<RGBA> current;

  // The key frame whose palette the next frames are mapped onto, and how many there have been.
  std::shared_ptr<KeyFrame> key;
  std::uint64_t keys = 0;
  // Maps the frames when there are no threads.
  std::unique_ptr<GIFKeyPalette::Mapper> mapper;

  // Frames added and not yet written, oldest first. The newest stays until the next arrives or
  // the GIF is finished, since its delay can still be lengthened.
  std::deque<std::unique_ptr<GIFFrameJob>> jobs;
  // A few frames a thread: while a key frame's palette is searched the frames after it wait for
  // it, and the caller goes on drawing rather than waiting with them.
  std::size_t maxInFlight = 1;
  // After `jobs`, so that its threads have ended before the frames they work on go.
  std::unique_ptr<GIFQuantiserThreads> threads;

  ~State() {
    threads.reset();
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

  void startThreads() {
    const int count = std::max(options.workers, 1);
    const std::size_t frameBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (sizeof(RGBA) + 1);
    maxInFlight = std::clamp(kInFlightBytes / std::max<std::size_t>(frameBytes, 1), std::size_t{2},
                             kInFlightPerThread * static_cast<std::size_t>(count) + 1);
    if (count > 1) {
      threads = std::make_unique<GIFQuantiserThreads>(count, settings());
    } else {
      mapper = std::make_unique<GIFKeyPalette::Mapper>(settings());
    }
  }

  GIFQuantiser::Settings settings() const { return {options.dithering, options.speed}; }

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
      while (x < width && samePixel(now[x], before[x])) ++x;
      if (x == width) continue;
      int last = width - 1;
      while (samePixel(now[last], before[last])) --last;
      left = std::min(left, x);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = y;
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // The pixels of `rect` in the current frame, those unchanged since the previous one transparent.
  std::vector<RGBA> changedPixels(const Rect& rect) const {
    std::vector<RGBA> pixels(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y) {
      const std::size_t row = static_cast<std::size_t>(rect.top + y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(rect.left);
      RGBA* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width);
      for (int x = 0; x < rect.width; ++x) {
        const RGBA& pixel = current[row + static_cast<std::size_t>(x)];
        const bool unchanged =
            !previous.empty() && samePixel(previous[row + static_cast<std::size_t>(x)], pixel);
        out[x] = unchanged ? RGBA{0, 0, 0, 0} : pixel;
      }
    }
    return pixels;
  }

  std::unique_ptr<GIFFrameJob> makeJob(int delay) {
    auto job = std::make_unique<GIFFrameJob>();
    job->delay = delay;
    job->rect = changedRect();
    if (job->rect.width == 0) {
      job->result = GIFQuantiser::unchanged();
      job->done = true;
      return job;
    }
    job->pixels = changedPixels(job->rect);
    if (!key || key->lacksColoursOf(job->pixels)) {
      key = KeyFrame::make(++keys, current, width, height);
      job->isKey = true;
    }
    job->key = key;
    if (!threads) {
      job->result = mapper->quantise(job->pixels, job->rect, job->key, job->isKey);
      job->pixels.clear();
      job->key.reset();
      job->done = true;
    }
    return job;
  }

  std::expected<void, ImageError> writeFrame(const Quantised& frame, int delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delay, 0, kMaxDelay);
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
    if (described == GIF_ERROR || EGifPutLine(gif, const_cast<GifByteType*>(frame.indices.data()),
                                              static_cast<int>(frame.indices.size())) == GIF_ERROR)
      return std::unexpected(failure(gif->Error));
    return {};
  }

  // Writes the oldest frames that are ready, keeping the newest (`all`: every frame, waiting for
  // each). Waits as well while more frames are in flight than the encoder holds.
  std::expected<void, ImageError> writeReady(bool all) {
    while (jobs.size() > (all ? 0u : 1u)) {
      GIFFrameJob& job = *jobs.front();
      if (threads && !threads->isDone(job)) {
        if (!all && jobs.size() <= maxInFlight) break;
        threads->waitFor(job);
      }
      std::expected<void, ImageError> written;
      if (job.result) {
        written = writeFrame(*job.result, job.delay);
      } else {
        written = std::unexpected(job.result.error());
      }
      jobs.pop_front();
      if (!written) {
        failed = written.error();
        return written;
      }
    }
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
  state->startThreads();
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
  if (s.failed) return std::unexpected(*s.failed);
  s.flatten(frame);
  auto job = s.makeJob(delay);
  if (job->done && !job->result) {
    s.failed = job->result.error();
    return std::unexpected(*s.failed);
  }
  if (!job->done) s.threads->submit(*job);
  s.jobs.push_back(std::move(job));
  s.previous.swap(s.current);
  ++s.frames;
  return s.writeReady(false);
}

void GIFEncoder::extendLastFrame(int centiseconds) {
  if (!state_->jobs.empty() && centiseconds > 0) {
    int& delay = state_->jobs.back()->delay;
    delay = std::min(kMaxDelay, delay + centiseconds);
  }
}

int GIFEncoder::framesAdded() const { return state_->frames; }

std::expected<void, ImageError> GIFEncoder::finish() {
  State& s = *state_;
  if (s.finished) return std::unexpected(unwritable("finished"));
  s.finished = true;
  if (s.failed) return std::unexpected(*s.failed);
  if (auto written = s.writeReady(true); !written) return written;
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
