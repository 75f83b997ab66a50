#include "app/Inspectors/ThumbnailPool.h"

#include "platform/dispatch/ThreadPriority.h"
#include "platform/image/ImageThumbnail.h"

namespace vx {

ThumbnailPool::ThumbnailPool(MainHandoff handoff, Decoder decoder)
    : handoff_(std::move(handoff)), decoder_(std::move(decoder)) {
  if (!decoder_) {
    decoder_ = [](const std::filesystem::path& file) -> std::optional<PixelBuffer> {
      auto decoded = ImageThumbnail::decodeFile(file);
      if (!decoded) return std::nullopt;
      return std::move(*decoded);
    };
  }
  for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { run(); });
}

ThumbnailPool::~ThumbnailPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void ThumbnailPool::request(std::filesystem::path file, std::weak_ptr<const void> owner,
                            std::function<void(std::optional<PixelBuffer>)> done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(file), std::move(owner), std::move(done)});
  }
  wake_.notify_one();
}

void ThumbnailPool::run() {
  ThreadPriority::lowerCallingThread(kNiceSteps);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A view gone before its decode started needs none.
    if (job.owner.expired()) continue;
    auto thumbnail = decoder_(job.file);
    handoff_([owner = job.owner, done = std::move(job.done), thumbnail = std::move(thumbnail)]() mutable {
      if (owner.expired()) return;
      done(std::move(thumbnail));
    });
  }
}

}  // namespace vx
