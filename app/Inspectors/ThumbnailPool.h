#pragma once
// Decodes wallpaper thumbnails on two workers of its own, newest request last. A result reaches the
// main thread only while the view that asked for it still exists; requests not yet started are
// dropped when the pool goes, and the pool waits for the decodes under way.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "appmodel/MainHandoff.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

class ThumbnailPool {
 public:
  static constexpr int kWorkers = 2;
  // The workers' nice steps: they yield the processor to the preview's decodes and render lanes,
  // which a person scrubbing waits for, as the preview's own work ahead of a scrub does.
  static constexpr int kNiceSteps = 5;
  using Decoder = std::function<std::optional<PixelBuffer>(const std::filesystem::path&)>;

  // `decoder` empty: ImageThumbnail's decode at its default size.
  explicit ThumbnailPool(MainHandoff handoff, Decoder decoder = {});
  ~ThumbnailPool();
  ThumbnailPool(const ThumbnailPool&) = delete;
  ThumbnailPool& operator=(const ThumbnailPool&) = delete;

  // `done` gets the thumbnail (none for a file that cannot be read) on the main thread, unless
  // `owner` has expired by then.
  void request(std::filesystem::path file, std::weak_ptr<const void> owner,
               std::function<void(std::optional<PixelBuffer>)> done);

 private:
  struct Job {
    std::filesystem::path file;
    std::weak_ptr<const void> owner;
    std::function<void(std::optional<PixelBuffer>)> done;
  };
  void run();

  MainHandoff handoff_;
  Decoder decoder_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vx
