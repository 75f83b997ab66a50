#include "render/Source/PreviewFrameLoader.h"

#include <algorithm>
#include <cmath>

#include "render/Analysis/PersonMatte.h"

namespace vx {

namespace {

// Camera time for a source time: the camera recording has no picture before its own start.
double cameraTime(double sourceTime, double offset) {
  const double time = sourceTime - offset;
  return std::isnan(time) ? 0.0 : std::max(time, 0.0);
}

std::shared_ptr<const MatteBuffer> matteOf(const std::shared_ptr<PersonMatte>& matte,
                                           const std::shared_ptr<const PixelBuffer>& camera) {
  return matte && camera ? matte->matte(camera) : nullptr;
}

}  // namespace

PreviewFrameLoader::PreviewFrameLoader(std::shared_ptr<FrameSource> screen,
                                       std::shared_ptr<FrameSource> camera,
                                       std::chrono::milliseconds keyFrameWait)
    : screenSource_(std::move(screen)),
      cameraSource_(std::move(camera)),
      keyframeScrub_(keyFrameWait),
      cameraScrub_(keyFrameWait),
      queue_(kQueueLabel, QueuePriority::userInteractive) {}

PreviewFrameLoader::~PreviewFrameLoader() {
  std::lock_guard lock(lock_);
  pending_.reset();
  aheadWanted_.clear();
}

std::shared_ptr<PersonMatte> PreviewFrameLoader::matte() const {
  std::lock_guard lock(lock_);
  return matte_;
}

void PreviewFrameLoader::setMatte(std::shared_ptr<PersonMatte> matte) {
  std::lock_guard lock(lock_);
  matte_ = std::move(matte);
}

double PreviewFrameLoader::cameraOffset() const {
  std::lock_guard lock(lock_);
  return cameraOffset_;
}

void PreviewFrameLoader::setCameraOffset(double seconds) {
  std::lock_guard lock(lock_);
  cameraOffset_ = seconds;
}

std::function<void()> PreviewFrameLoader::onFrame() const {
  std::lock_guard lock(lock_);
  return onFrame_;
}

void PreviewFrameLoader::setOnFrame(std::function<void()> callback) {
  std::lock_guard lock(lock_);
  onFrame_ = std::move(callback);
}

PreviewFrameLoader::DecodeTimes PreviewFrameLoader::decodeTimes() const {
  std::lock_guard lock(lock_);
  return decodeTimes_;
}

std::optional<PreviewFrameLoader::Frame> PreviewFrameLoader::latestFrame() const {
  std::lock_guard lock(lock_);
  return latest_;
}

void PreviewFrameLoader::request(double time, double sourceTime, bool exact) {
  bool wasDraining = false;
  std::function<void()> answered;
  // Set when a kept picture answered: the camera time of that answer.
  std::optional<double> nearCamera;
  {
    std::lock_guard lock(lock_);
    if (latest_ && latest_->time == time && (!exact || latest_->isExact)) return;
    if (inFlight_ && *inFlight_ == time) return;
    if (pending_ && pending_->time == time && (!exact || pending_->exact)) return;
    // The playhead paused on a frame just drawn ahead: that frame answers at once.
    const auto shown = std::find_if(aheadTaken_.begin(), aheadTaken_.end(),
                                    [&](const Frame& frame) { return frame.time == time; });
    const Request asked{time, sourceTime, exact, ++requests_};
    if (shown != aheadTaken_.end()) {
      latest_ = *shown;
      latestNumber_ = asked.number;
      pending_.reset();
      answered = onFrame_;
    } else if (auto frame = exact ? std::nullopt : kept(asked)) {
      latest_ = std::move(*frame);
      latestNumber_ = asked.number;
      pending_.reset();
      nearCamera = cameraTime(sourceTime, cameraOffset_);
    } else {
      pending_ = asked;
      wasDraining = std::exchange(isDraining_, true);
    }
  }
  if (nearCamera) return keepNear(sourceTime, *nearCamera);
  if (answered) return answered();
  if (!wasDraining) queue_.async([this] { drain(); });
}

void PreviewFrameLoader::prepareScrub(double sourceTime) {
  keepNear(sourceTime, cameraTime(sourceTime, this->cameraOffset()));
}

void PreviewFrameLoader::keepNear(double sourceTime, double cameraTime) {
  screenSource_->keepKeyFramesNear(sourceTime);
  if (cameraSource_) cameraSource_->keepKeyFramesNear(cameraTime);
}

void PreviewFrameLoader::requestAhead(double time, double sourceTime) {
  bool wasDraining = false;
  {
    std::lock_guard lock(lock_);
    const auto asks = [&](const auto& list) {
      return std::any_of(list.begin(), list.end(), [&](const auto& item) { return item.time == time; });
    };
    if ((aheadInFlight_ && *aheadInFlight_ == time) || asks(aheadWanted_) || asks(aheadDecoded_)) return;
    aheadWanted_.push_back(Request{time, sourceTime, true});
    while (aheadWanted_.size() + aheadDecoded_.size() > kAheadFrames) {
      if (!aheadDecoded_.empty())
        aheadDecoded_.pop_front();
      else
        aheadWanted_.pop_front();
    }
    wasDraining = std::exchange(isDraining_, true);
  }
  if (!wasDraining) queue_.async([this] { drain(); });
}

std::optional<PreviewFrameLoader::Frame> PreviewFrameLoader::takeAhead(double time) {
  std::lock_guard lock(lock_);
  const auto found = std::find_if(aheadDecoded_.begin(), aheadDecoded_.end(),
                                  [&](const Frame& frame) { return frame.time == time; });
  if (found == aheadDecoded_.end()) return std::nullopt;
  Frame frame = std::move(*found);
  aheadDecoded_.erase(found);
  aheadTaken_.push_back(frame);
  if (aheadTaken_.size() > kTakenFrames) aheadTaken_.pop_front();
  return frame;
}

void PreviewFrameLoader::dropAhead() {
  std::lock_guard lock(lock_);
  aheadWanted_.clear();
  aheadDecoded_.clear();
  aheadTaken_.clear();
  ++aheadGeneration_;
}

void PreviewFrameLoader::cancel() {
  {
    std::lock_guard lock(lock_);
    pending_.reset();
    aheadWanted_.clear();
    ++aheadGeneration_;
    stopReaders_ = true;
  }
  queue_.async([this] {
    std::unique_lock lock(lock_);
    stopReadersIfAsked(lock);
  });
}

void PreviewFrameLoader::stopReadersIfAsked(std::unique_lock<std::mutex>& lock) {
  if (!std::exchange(stopReaders_, false)) return;
  lock.unlock();
  screenSource_->cancel();
  if (cameraSource_) cameraSource_->cancel();
  lock.lock();
}

void PreviewFrameLoader::drain() {
  std::unique_lock lock(lock_);
  while (pending_ || !aheadWanted_.empty()) {
    // The paused playhead's request first; then the frames ahead, in order.
    const bool ahead = !pending_;
    Request request;
    if (ahead) {
      request = aheadWanted_.front();
      aheadWanted_.pop_front();
      aheadInFlight_ = request.time;
    } else {
      request = *pending_;
      pending_.reset();
      inFlight_ = request.time;
    }
    const std::uint64_t generation = aheadGeneration_;
    // A request made after cancel() is decoded with fresh readers, even when it comes before the
    // queued job that stops them.
    stopReadersIfAsked(lock);
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    std::optional<Frame> frame = decode(request);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lock.lock();
    if (frame && frame->isExact) {
      ++decodeTimes_.frames;
      decodeTimes_.seconds += took;
    }
    // Done before the callback: a preview that asks again from it (the exact frame after an
    // approximate one) must not find this time still in flight.
    if (ahead) {
      aheadInFlight_.reset();
      if (!frame || generation != aheadGeneration_) continue;
      aheadDecoded_.push_back(std::move(*frame));
    } else {
      inFlight_.reset();
      if (!frame || request.number < latestNumber_) continue;
      latest_ = std::move(*frame);
      latestNumber_ = request.number;
    }
    if (std::function<void()> callback = onFrame_) {
      lock.unlock();
      callback();
      lock.lock();
    }
  }
  isDraining_ = false;
}

std::optional<PreviewFrameLoader::Frame> PreviewFrameLoader::decode(const Request& request) {
  std::shared_ptr<PersonMatte> matte;
  double offset = 0;
  {
    std::lock_guard lock(lock_);
    matte = matte_;
    offset = cameraOffset_;
  }
  const double camera = cameraTime(request.sourceTime, offset);
  if (!request.exact) {
    if (auto frame = approximate(request, camera, matte)) return frame;
  }
  return exactly(request, camera, matte);
}

std::optional<PreviewFrameLoader::Frame> PreviewFrameLoader::kept(const Request& request) const {
  if (cameraSource_ && matte_) return std::nullopt;
  auto screen = screenSource_->keptKeyFramePicture(request.sourceTime);
  if (!screen || !screen->picture) return std::nullopt;
  Frame frame;
  frame.time = request.time;
  frame.sourceTime = screen->time;
  frame.screen = std::move(screen->picture);
  frame.isExact = false;
  if (cameraSource_) {
    auto camera = cameraSource_->keptKeyFramePicture(cameraTime(request.sourceTime, cameraOffset_));
    if (!camera || !camera->picture) return std::nullopt;
    frame.camera = std::move(camera->picture);
  }
  return frame;
}

std::optional<PreviewFrameLoader::Frame> PreviewFrameLoader::approximate(
    const Request& request, double cameraTime, const std::shared_ptr<PersonMatte>& matte) {
  // The camera's key frame decodes on its worker while the screen's does on the other: a scrub's
  // picture waits for the slower of the two, not for both one after the other.
  const bool cameraAsked = cameraSource_ && cameraScrub_.ask(cameraTime, cameraSource_);
  TimedPicture screen = keyframeScrub_.frame(request.sourceTime, screenSource_);
  if (!screen.picture) return std::nullopt;
  keepNear(request.sourceTime, cameraTime);
  Frame frame;
  frame.time = request.time;
  frame.sourceTime = screen.time;
  frame.screen = std::move(screen.picture);
  frame.isExact = false;
  if (cameraAsked) {
    frame.camera = cameraScrub_.answer().picture;
    frame.cameraMatte = matteOf(matte, frame.camera);
  }
  return frame;
}

std::optional<PreviewFrameLoader::Frame> PreviewFrameLoader::exactly(
    const Request& request, double cameraTime, const std::shared_ptr<PersonMatte>& matte) {
  auto screen = screenSource_->frame(request.sourceTime);
  if (!screen || !*screen) return std::nullopt;
  Frame frame;
  frame.time = request.time;
  frame.sourceTime = request.sourceTime;
  frame.screen = std::move(*screen);
  if (cameraSource_) {
    if (auto camera = cameraSource_->frame(cameraTime)) frame.camera = std::move(*camera);
    frame.cameraMatte = matteOf(matte, frame.camera);
  }
  return frame;
}

}  // namespace vx
