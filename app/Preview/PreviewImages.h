#pragma once
// The preview's reused pictures. Each render lane draws into a picture it takes from a small pool.
// A finished picture of the paused playhead becomes the front one at once, unless a newer job's
// picture is already there; a picture drawn ahead while playing waits until the playhead reaches
// its time, when present() makes it the front one. The main thread paints the front picture under
// a short lock, so that no side ever copies a whole picture or sees half of one. A picture that is
// ready only after its time has gone by too far is never shown: the one in front stays.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/PixelBuffer.h"

namespace vx {

class PreviewImages {
 public:
  // What a finished picture shows and which job drew it (jobs are numbered as handed in).
  struct Shows {
    std::uint64_t job = 0;
    // The recording's time of the picture drawn; none for a cleared canvas.
    std::optional<double> sourceTime;
    // The playhead time it was drawn ahead for.
    std::optional<double> due;
  };

  // A picture to draw into, from the pool (made when none is free); only its taker writes it
  // until it is handed back through publish(), keepUntil() or giveBack().
  PixelBuffer* take() {
    std::lock_guard lock(mutex_);
    for (auto& picture : pool_) {
      if (picture->state == State::free) {
        picture->state = State::drawing;
        return &picture->pixels;
      }
    }
    pool_.push_back(std::make_unique<Picture>());
    pool_.back()->state = State::drawing;
    return &pool_.back()->pixels;
  }
  void giveBack(PixelBuffer* pixels) {
    std::lock_guard lock(mutex_);
    if (Picture* picture = find(pixels)) picture->state = State::free;
  }

  // Counts clear() calls; a picture begun before one is not published.
  std::uint64_t epoch() const {
    std::lock_guard lock(mutex_);
    return epoch_;
  }
  // Counts dropAhead() calls; a picture drawn ahead for an earlier count is not shown.
  std::uint64_t aheadGeneration() const {
    std::lock_guard lock(mutex_);
    return aheadGeneration_;
  }

  // Makes the picture the front one; its serial number (1 for the first), or 0 when the pictures
  // were cleared since `epoch` was read or a later job's picture is in front (it is then freed).
  std::uint64_t publish(PixelBuffer* pixels, std::uint64_t epoch, Shows shows) {
    std::lock_guard lock(mutex_);
    Picture* picture = find(pixels);
    if (!picture) return 0;
    if (epoch != epoch_ || (front_ && shows.job < frontShows_.job)) {
      picture->state = State::free;
      return 0;
    }
    // A paused frame drawn again for an edit that changed nothing in it shows nothing new.
    const bool samePixels = front_ && front_ != picture && front_->pixels == picture->pixels;
    return makeFront(*picture, shows, samePixels);
  }
  // Keeps a picture drawn ahead until present() reaches `due`; freed at once when the pictures were
  // cleared or the frames ahead dropped since `epoch` and `generation` were read.
  void keepUntil(PixelBuffer* pixels, std::uint64_t epoch, std::uint64_t generation, double due,
                 Shows shows) {
    std::lock_guard lock(mutex_);
    Picture* picture = find(pixels);
    if (!picture) return;
    if (epoch != epoch_ || generation != aheadGeneration_) {
      picture->state = State::free;
      return;
    }
    picture->state = State::waiting;
    picture->shows = shows;
    picture->shows.due = due;
  }
  // Makes the waiting picture with the latest time not after `time` the front one and frees the
  // earlier ones; its serial number, or 0 when none is due. A picture due before `notBefore` is too
  // late to show: it is freed too, counted in late(), and the front picture stays.
  std::uint64_t present(double time, double notBefore = -INFINITY) {
    std::lock_guard lock(mutex_);
    Picture* chosen = nullptr;
    for (auto& picture : pool_) {
      if (picture->state != State::waiting || !(*picture->shows.due <= time + kDueSlack)) continue;
      if (chosen && *chosen->shows.due > *picture->shows.due) {
        picture->state = State::free;
        continue;
      }
      if (chosen) chosen->state = State::free;
      chosen = picture.get();
    }
    if (!chosen) return 0;
    // A picture of an earlier job than the front one (a paused frame drawn since) is not shown.
    if (front_ && chosen->shows.job < frontShows_.job) {
      chosen->state = State::free;
      return 0;
    }
    if (*chosen->shows.due < notBefore - kDueSlack) {
      chosen->state = State::free;
      ++late_;
      return 0;
    }
    return makeFront(*chosen, chosen->shows);
  }
  // Frees the waiting pictures; those being drawn ahead are freed as they finish.
  void dropAhead() {
    std::lock_guard lock(mutex_);
    ++aheadGeneration_;
    for (auto& picture : pool_)
      if (picture->state == State::waiting) picture->state = State::free;
  }
  // Forgets every picture but those being drawn (their memory stays for reuse).
  void clear() {
    std::lock_guard lock(mutex_);
    ++epoch_;
    ++aheadGeneration_;
    for (auto& picture : pool_)
      if (picture->state != State::drawing) picture->state = State::free;
    front_ = nullptr;
  }

  bool withFront(const std::function<void(const PixelBuffer&)>& use) const {
    std::lock_guard lock(mutex_);
    if (!front_) return false;
    use(front_->pixels);
    return true;
  }
  // What the front picture shows; none before the first.
  std::optional<Shows> front() const {
    std::lock_guard lock(mutex_);
    if (!front_) return std::nullopt;
    return frontShows_;
  }
  // Front pictures whose pixels differ from the front picture's before them (the first counts).
  std::uint64_t pictureChanges() const {
    std::lock_guard lock(mutex_);
    return pictureChanges_;
  }
  // Front pictures that showed another recording frame than the front picture before them.
  std::uint64_t newFrames() const {
    std::lock_guard lock(mutex_);
    return newFrames_;
  }
  // Pictures drawn ahead that present() found too late to show.
  std::uint64_t late() const {
    std::lock_guard lock(mutex_);
    return late_;
  }
  // Whether a picture drawn ahead for `due` waits to be shown.
  bool waitingFor(double due) const {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(pool_, [&](const auto& picture) {
      return picture->state == State::waiting && std::abs(*picture->shows.due - due) <= kDueSlack;
    });
  }
  std::size_t waiting() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& picture : pool_) count += picture->state == State::waiting;
    return count;
  }

 private:
  // Times a refresh may come early by and still show the picture due then.
  static constexpr double kDueSlack = 1e-6;

  enum class State { free, drawing, waiting, front };
  struct Picture {
    PixelBuffer pixels;
    State state = State::free;
    // A waiting picture's `shows.due` is set.
    Shows shows;
  };

  Picture* find(const PixelBuffer* pixels) {
    for (auto& picture : pool_)
      if (&picture->pixels == pixels) return picture.get();
    return nullptr;
  }
  std::uint64_t makeFront(Picture& picture, const Shows& shows, bool samePixels = false) {
    if (!samePixels) ++pictureChanges_;
    if (front_ && front_ != &picture) front_->state = State::free;
    if (shows.sourceTime && shows.sourceTime != lastSourceTime_) ++newFrames_;
    if (shows.sourceTime) lastSourceTime_ = shows.sourceTime;
    front_ = &picture;
    picture.state = State::front;
    frontShows_ = shows;
    return ++serial_;
  }

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Picture>> pool_;
  Picture* front_ = nullptr;
  Shows frontShows_;
  std::optional<double> lastSourceTime_;
  std::uint64_t serial_ = 0;
  std::uint64_t epoch_ = 0;
  std::uint64_t aheadGeneration_ = 0;
  std::uint64_t newFrames_ = 0;
  std::uint64_t pictureChanges_ = 0;
  std::uint64_t late_ = 0;
};

}  // namespace vx
