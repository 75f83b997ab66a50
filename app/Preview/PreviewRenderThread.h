#pragma once
// The preview's GPU work on render lanes of their own ("com.vexmara.preview.render", then
// ".render.2", ".render.3"): each lane has its renderer, made and used there only, and uploads a job's
// pictures, draws its proxy canvas and reads it back into a picture of PreviewImages, one job after
// another; the lanes take jobs in the order they were handed in and draw at once, so a frame that
// takes longer than a refresh to draw does not hold up the next. The main thread hands in jobs and
// returns at once. A job for the paused playhead replaces one not yet taken (scrubbing drops
// frames rather than falls behind) and is shown as soon as it is drawn; at most two lanes at a time
// draw such jobs, so that the newest starts at once beside the one under way, which it shares the
// processor with only for what that one has left (a software rasteriser spreads each over every
// core of its own), rather than with more pictures that are no longer wanted; the first lane draws
// them unless it is busy with another, so that a scrub's pictures find its textures, kept layers and
// background made. While playing, the jobs of the frames ahead of the playhead queue up in order, and their
// pictures wait until present() reaches their time. dropAhead() forgets the frames ahead: those queued, those
// being drawn and those waiting, so a picture of an earlier document or playhead never appears. Once the
// playback clock runs (setPlayback()), a lane leaves each frame ahead that it would finish too late to be
// shown, by how long its last frames took, and takes the first it can finish in time: a machine
// that cannot draw every frame draws fewer, each on time, rather than all of them late. A job for
// which its lane ran programs for the first time (on llvmpipe each is compiled then, a tenth of a
// second and more) is drawn again, for nothing, by every other lane that has not run them, once it
// is idle: a lane that compiled them on a job of its own finished that job after the next lane's,
// too late to be shown. With `warmsUp`, each document a lane has drawn is drawn again by
// PreviewWarmUp, off screen and at the background priority, at the places whose programs no
// earlier place ran, so that a lane meeting them later finds them in the shader cache.

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Preview/PreviewImages.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/Size2.h"
#include "render/Compose/FrameState.h"
#include "render/Source/PreviewFrameLoader.h"

namespace vx {

class Clock;
class PreviewWarmUp;
class ProgramClaims;
class SerialQueue;

class PreviewRenderThread {
 public:
  struct Job {
    FrameState state;
    std::shared_ptr<const DemoProject> project;
    // None: only make the picture anew at `canvas`, cleared, when its size changed.
    std::optional<PreviewFrameLoader::Frame> frame;
    std::optional<ProjectPackage> package;
    Size2 canvas;
    // Drawn ahead: the playhead time at which its picture is shown (see present()).
    std::optional<double> due;
  };
  // The playback clock the jobs' `due` times run on: playback time is `clock`'s seconds less
  // `origin`. A picture finished more than `finishWithin` after its time is too late.
  struct Playback {
    const Clock* clock = nullptr;
    double origin = 0;
    double finishWithin = 0;
  };
  struct Callbacks {
    // After a picture was made the front one on a lane, with its serial number; on that lane.
    std::function<void(std::uint64_t)> onImage;
    // A background texture that was missing can now be made; on a background thread.
    std::function<void()> onBackgroundReady;
    // No renderer could be made; on a render lane.
    std::function<void()> onNoRenderer;
    // Before each job is drawn, on its lane: where tests hold the GPU.
    std::function<void()> beforeComposite;
  };

  static constexpr const char* kQueueLabel = "com.vexmara.preview.render";
  // Lanes drawing at once, at most.
  static constexpr int kLanes = 3;
  // Lanes drawing the paused playhead's jobs at once, at most: beside an export a scrub's picture
  // takes longer than a refresh, and each would otherwise wait for the whole picture before it.
  static constexpr int kPausedLanes = 2;
  // Jobs drawn ahead that wait for a lane, at most; the oldest is dropped beyond it.
  static constexpr std::size_t kAheadJobs = 8;

  // With `warmsUp` the first lane makes its renderer alone and draws the first job with a frame
  // (the project's picture at the playhead, which the person waits for); the later lanes make
  // theirs once it has made its own, and draw no job until it has drawn that frame. Meanwhile they
  // draw the same frame for nothing, each compiling the programs of it that no other lane has
  // taken (ProgramClaims), which the first lane then finds in the driver's shader cache: with an
  // empty cache the programs are compiled on the processor, one at a time on a lane, and the
  // first frame's took three quarters of a second on the first lane alone. The programs of the
  // document's other places are then compiled by its warm-up (documentWarmUp()), not by a stock
  // frame on each lane, most of whose programs a document does not use.
  explicit PreviewRenderThread(Callbacks callbacks, int lanes = kLanes, bool warmsUp = false);
  // Finishes the jobs under way; those waiting are dropped.
  ~PreviewRenderThread();
  PreviewRenderThread(const PreviewRenderThread&) = delete;
  PreviewRenderThread& operator=(const PreviewRenderThread&) = delete;

  // Returns at once. Never waits for the GPU. A job without `due` replaces one without that has not
  // been taken; one with it queues behind those drawn ahead before it.
  void submit(Job job);
  // Shows the picture drawn ahead that is due at `time` (the latest not after it) unless it was due
  // before `notBefore` (too late: it is thrown away); its serial number, or 0 when none became the
  // front one.
  std::uint64_t present(double time, double notBefore = -INFINITY);
  // While playing, the clock by which lanes leave the frames ahead they would finish too late;
  // none (paused, or the clock held at the start): every frame handed in is drawn.
  void setPlayback(std::optional<Playback> playback);
  // How long drawing a frame ahead has lately taken on the slowest lane, on the playback clock (0
  // before the first drawn while it ran): how far ahead of the playhead frames must be handed in
  // to be drawn on time.
  double drawSeconds() const;
  // Forgets the frames drawn ahead: queued, under way and finished.
  void dropAhead();
  // Forgets the pictures; the next job makes its picture anew.
  void clearPictures();
  // Waits until no job waits or runs.
  void waitUntilIdle() const;

  const PreviewImages& images() const { return images_; }
  int lanes() const { return static_cast<int>(lanes_.size()); }
  // Frames handed in, made the front picture, and dropped (replaced before they started, or
  // finished after a newer job's picture of the paused playhead); `newFrames` counts the front
  // pictures that show another recording frame than the picture before them.
  std::uint64_t submitted() const { return submitted_.load(); }
  std::uint64_t rendered() const { return rendered_.load(); }
  std::uint64_t dropped() const { return dropped_.load(); }
  std::uint64_t newFrames() const { return images_.newFrames(); }
  // Frames ahead left by a lane because it would have finished them too late, and pictures that
  // present() found too late to show.
  std::uint64_t late() const { return leftLate_.load() + images_.late(); }
  // Jobs during which their lane ran programs for the first time (their compiles in the job's time).
  std::uint64_t coldJobs() const { return coldJobs_.load(); }
  // Seconds the lanes spent on the steps of the jobs that drew a frame, summed (benchmarks).
  struct StepTimes {
    std::uint64_t jobs = 0;
    double upload = 0;
    double composite = 0;
    double readBack = 0;
  };
  StepTimes stepTimes() const;
  // The warm-up of the documents drawn, with `warmsUp`; none without.
  const PreviewWarmUp* documentWarmUp() const { return warmUp_.get(); }

 private:
  struct Lane;
  // A job as taken, with its number and the generations it was handed in under.
  struct Taken {
    Job job;
    std::uint64_t number = 0;
    std::uint64_t epoch = 0;
    std::uint64_t aheadGeneration = 0;
    // A job for the paused playhead.
    bool paused = false;
    // A frame ahead taken while the playback clock ran: that clock, and its time then.
    const Clock* clock = nullptr;
    double takenAt = 0;
  };
  struct Queued {
    Job job;
    std::uint64_t number = 0;
  };

  void runLane(Lane& lane, bool warmsUp);
  // A later lane's start with `warmsUp`: it helps compile the first frame's programs, and waits
  // until the first lane has drawn the first frame.
  void helpWithFirstFrame(Lane& lane);
  // Blocks for a job for `lane`; false once stopping.
  bool takeJob(Lane& lane, Taken& taken);
  // Whether `lane` may take the paused playhead's job now. Under mutex_.
  bool drawsPaused(const Lane& lane) const;
  // Takes off the queue the frames ahead `lane` would finish too late. Under mutex_.
  void leaveLateJobs(Lane& lane);
  // Whether `lane` has yet to draw the last job that ran programs for the first time. Under mutex_.
  bool learns(const Lane& lane) const;
  // Draws that job on `lane` for nothing unless it has run all of its programs, with `lock` released
  // meanwhile.
  void learn(Lane& lane, std::unique_lock<std::mutex>& lock);
  void upload(Lane& lane, const Job& job);
  // `helping`: the job is the first frame drawn for its programs alone (no callback).
  void composite(Lane& lane, const Job& job, bool helping = false);
  void readBack(Lane& lane, const Taken& taken);
  void finished(Lane& lane, const Taken& taken);

  Callbacks callbacks_;
  PreviewImages images_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<Queued> pending_;
  // Lanes drawing a job for the paused playhead, at most kPausedLanes.
  int drawingPaused_ = 0;
  std::deque<Queued> ahead_;
  std::optional<Playback> playback_;
  // Lanes whose renderer was made or could not be.
  int lanesReady_ = 0;
  // Whether the lanes after the first may make their renderers (see the constructor).
  bool laterLanesBegin_ = true;
  // The first frame's job while the first lane draws it, with the claims on its programs; whether
  // the first lane has drawn a frame (or has none to draw with); lanes helping with it.
  std::optional<Job> firstFrame_;
  std::shared_ptr<ProgramClaims> firstFrameClaims_;
  bool firstDrawn_ = false;
  int lanesHelping_ = 0;
  // The last job that ran programs for the first time on its lane, their names, and how many such
  // jobs there were: each lane that has not run them all draws the one numbered lessons_ once.
  std::optional<Job> lesson_;
  std::vector<std::string> lessonPrograms_;
  std::uint64_t lessons_ = 0;
  int lanesLearning_ = 0;
  int lanesFailed_ = 0;
  bool stopping_ = false;
  std::uint64_t numbered_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t finished_ = 0;
  std::atomic<std::uint64_t> submitted_{0};
  std::atomic<std::uint64_t> rendered_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> leftLate_{0};
  std::atomic<std::uint64_t> coldJobs_{0};
  // Under mutex_.
  StepTimes stepTimes_;
  // Outlives the lanes, which hand it their documents.
  std::unique_ptr<PreviewWarmUp> warmUp_;
  std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace vx
