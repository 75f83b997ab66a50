#pragma once
// Keeps the editor's preview fed with decoded frames without ever blocking the drawing thread. The
// preview asks for the frame of a timeline time (with its source time) on every draw; the loader
// decodes on one serial queue, keeps only the newest unanswered request (latest wins), publishes
// the result and calls back so the preview redraws. While the user scrubs, an approximate request
// may be answered by a key-frame picture instead of an exact decode. The camera recording is
// decoded alongside the screen, shifted by the camera offset, with the person matte of each
// camera picture when a matte is set. While the preview plays, the times of the frames ahead of the
// playhead are known: they are asked for in order, decoded exactly after any request of the
// paused playhead, and kept until the preview takes them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/dispatch/SerialQueue.h"
#include "platform/media/PixelBuffer.h"
#include "render/GPU/MatteBuffer.h"
#include "render/Source/FrameSource.h"
#include "render/Source/KeyframeScrubber.h"

namespace vx {

class PersonMatte;

class PreviewFrameLoader {
 public:
  static constexpr const char* kQueueLabel = "com.vexmara.preview.decode";

  struct Frame {
    // The timeline time the frame answers.
    double time = 0;
    // The source time the screen picture shows: the one asked for when exact, the key frame's own
    // time otherwise. Whatever is drawn over the picture (covered regions above all) belongs to
    // this time, not to the one asked for.
    double sourceTime = 0;
    std::shared_ptr<const PixelBuffer> screen;
    std::shared_ptr<const PixelBuffer> camera;
    std::shared_ptr<const MatteBuffer> cameraMatte;
    // False for a key-frame approximation.
    bool isExact = true;
  };

  // `keyFrameWait` bounds how long a key-frame picture is waited for before the exact decode.
  explicit PreviewFrameLoader(std::shared_ptr<FrameSource> screen,
                              std::shared_ptr<FrameSource> camera = nullptr,
                              std::chrono::milliseconds keyFrameWait = KeyframeScrubber::kDecodeWait);
  // Waits for the decode in progress; requests still waiting are dropped.
  ~PreviewFrameLoader();
  PreviewFrameLoader(const PreviewFrameLoader&) = delete;
  PreviewFrameLoader& operator=(const PreviewFrameLoader&) = delete;

  // Each of these may be set at any time, from any thread; a decode uses the values of when it began.
  std::shared_ptr<PersonMatte> matte() const;
  void setMatte(std::shared_ptr<PersonMatte> matte);
  // Camera time = source time − offset.
  double cameraOffset() const;
  void setCameraOffset(double seconds);
  // Called on the decode queue after each publication.
  std::function<void()> onFrame() const;
  void setOnFrame(std::function<void()> callback);

  std::optional<Frame> latestFrame() const;

  // Returns at once. Asks for nothing when the frame for `time` is already published, in flight or
  // waiting (an exact request is not answered by an approximate frame). An approximate request that
  // the sources' kept key-frame pictures answer is published before this returns, without the
  // callback; a decode for an earlier request that ends after it is not published. Either way the
  // sources are asked to keep the key frames beside it.
  void request(double time, double sourceTime, bool exact);
  // Asks the sources, without waiting, to keep the key-frame pictures beside `sourceTime` and to
  // open their readers of key frames, so that a scrub beginning there needs neither.
  void prepareScrub(double sourceTime);
  // Asks for the exact frame of `time` after the frames ahead asked for before it (a time already
  // asked for is skipped). At most kAheadFrames wait or are kept; the oldest beyond them goes.
  void requestAhead(double time, double sourceTime);
  // The frame decoded ahead for `time`, taken out of those kept; none when it is not decoded yet.
  std::optional<Frame> takeAhead(double time);
  // Forgets the frames ahead, asked for, decoded and taken (a seek, an edit, a pause).
  void dropAhead();
  static constexpr std::size_t kAheadFrames = 40;
  // Frames taken ahead kept for a pause on one of them, at most.
  static constexpr std::size_t kTakenFrames = 8;
  // Exact frames decoded (with their camera picture and matte) and the seconds that took, summed
  // (benchmarks).
  struct DecodeTimes {
    std::uint64_t frames = 0;
    double seconds = 0;
  };
  DecodeTimes decodeTimes() const;

  // Drops the waiting request and the frames ahead still to decode, and stops the sources' readers
  // once the decode in progress is done. The loader stays usable: a later request starts new
  // readers, even one made while that decode still runs.
  void cancel();

 private:
  struct Request {
    double time = 0;
    double sourceTime = 0;
    bool exact = true;
    // Grows with each request of the paused playhead, so that an older one never replaces the
    // answer to a newer one.
    std::uint64_t number = 0;
  };

  void drain();
  // Stops the sources' readers when cancel() asked for it; `lock` holds lock_ and is released
  // meanwhile.
  void stopReadersIfAsked(std::unique_lock<std::mutex>& lock);
  std::optional<Frame> decode(const Request& request);
  std::optional<Frame> approximate(const Request& request, double cameraTime,
                                   const std::shared_ptr<PersonMatte>& matte);
  std::optional<Frame> exactly(const Request& request, double cameraTime,
                               const std::shared_ptr<PersonMatte>& matte);
  // Asks the sources to keep the key frames near a scrub's picture, so that one moving on finds them.
  void keepNear(double sourceTime, double cameraTime);
  // The key-frame pictures the sources keep for `request`, when they answer it whole (a camera
  // with a person matte is never answered this way: the matte takes a while to make). Under lock_.
  std::optional<Frame> kept(const Request& request) const;

  const std::shared_ptr<FrameSource> screenSource_;
  const std::shared_ptr<FrameSource> cameraSource_;
  // Used on the decode queue only.
  KeyframeScrubber keyframeScrub_;
  KeyframeScrubber cameraScrub_;

  // Guards what follows; never held while decoding, making a matte or calling back.
  mutable std::mutex lock_;
  std::optional<Request> pending_;
  std::optional<double> inFlight_;
  bool isDraining_ = false;
  std::optional<Frame> latest_;
  std::uint64_t latestNumber_ = 0;
  std::uint64_t requests_ = 0;
  std::deque<Request> aheadWanted_;
  std::deque<Frame> aheadDecoded_;
  // The last frames taken ahead, so that the paused playhead on one of them needs no decode.
  std::deque<Frame> aheadTaken_;
  std::optional<double> aheadInFlight_;
  // Grows with every dropAhead(), so that a decode under way then is not kept.
  std::uint64_t aheadGeneration_ = 0;
  DecodeTimes decodeTimes_;
  std::shared_ptr<PersonMatte> matte_;
  double cameraOffset_ = 0;
  std::function<void()> onFrame_;
  // cancel() was called and the readers have not been stopped since.
  bool stopReaders_ = false;

  // Last, so that it is stopped first, while everything its jobs use still exists.
  SerialQueue queue_;
};

}  // namespace vx
