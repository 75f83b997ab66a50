#pragma once
// The preview and playback object of one editor window. It keeps the playhead (presentation
// seconds: intro card, timeline, outro card) and the 60 Hz playback clock, opens the recording
// through a frame loader, builds the two frame composers, draws the frame at the playhead on its
// own render lanes into reused pictures (while playing, the frames ahead of the playhead, each shown
// at its time), and plays the project's mixed sound in step with the clock. Everything here is called on the
// main thread; the render thread, the loading worker and the audio worker report back only through the main
// queue.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Model/EditorPreview.h"
#include "app/Preview/PreviewImages.h"
#include "appmodel/Observable.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/Size2.h"
#include "platform/media/PixelBuffer.h"
#include "render/Audio/AudioMixer.h"
#include "render/Compose/FrameComposer.h"

namespace vx {

class AppModel;
class Clock;
struct MatteBuffer;
class MainQueue;
class PreviewFrameLoader;
class PreviewTimer;
class PreviewTimers;
class SeekableAudioPlayer;
class PreviewRenderThread;
class SerialQueue;

class PreviewController final : public EditorPreview {
 public:
  // Builds a finished mix into a player; none when it cannot play.
  using PlayerFactory = std::function<std::unique_ptr<SeekableAudioPlayer>(AudioMixer::Result)>;
  // Builds the mix of a document, off the main thread.
  using MixBuilder = std::function<std::expected<AudioMixer::Result, AudioMixError>(const DemoProject&,
                                                                                    const ProjectPackage&)>;

  // What the controller is given: the media clock, the two timers, the main thread, the sound.
  struct Services {
    const Clock* clock = nullptr;
    PreviewTimers* timers = nullptr;
    MainQueue* mainQueue = nullptr;
    // Empty: the preview plays silently.
    PlayerFactory makePlayer;
    // Empty: the project's own mix (AudioMixer).
    MixBuilder buildMix;
    // False leaves the controller without a renderer (nothing is ever drawn): tests of the clock.
    bool makesRenderer = true;
    // Render lanes drawing frames at once; 1 draws them in turn. Three: on llvmpipe a lane leaves
    // cores idle between its passes, which a third frame's passes fill; pinned to six cores a
    // 1080p60 recording at the 1280×720 proxy played at 47–49 fps on two lanes and at 60 on three
    // (four gave nothing more).
    int renderLanes = 3;
    // The first render lane draws the project's first frame, the others helping to build its
    // programs; each document shown is then drawn off screen at the background priority where its
    // other places need other programs, so that the lanes' later frames do not wait for them to
    // be built (see PreviewRenderThread and PreviewWarmUp).
    bool warmsRenderer = false;
    // Called on a render lane before each job is drawn: where tests hold the GPU.
    std::function<void()> beforeComposite;
    // Objects the pointers above point into, kept as long as the controller.
    std::vector<std::shared_ptr<void>> owned;
  };

  // Constants of the design.
  static constexpr double kClockInterval = 1.0 / 60.0;
  static constexpr double kSettleInterval = 0.12;
  static constexpr double kAudioRefreshDelay = 0.25;
  static constexpr double kDriftLimit = 0.2;
  static constexpr double kDriftCheckInterval = 1.0;
  static constexpr double kDriftLead = 0.05;
  static constexpr double kStartSlack = 0.08;
  static constexpr std::int64_t kInitialProxyLongEdge = 1280;
  // While playing, the frames of this many refreshes after the playhead's are decoded and drawn
  // ahead, so that each is on time though drawing one takes longer than a refresh; more when the
  // render lanes have lately taken longer than that to draw one (their drawing time and
  // kLeadMargin refreshes), up to kMaxFramesAhead.
  static constexpr std::int64_t kFramesAhead = 6;
  static constexpr std::int64_t kLeadMargin = 3;
  static constexpr std::int64_t kMaxFramesAhead = 36;
  // A picture drawn ahead is shown at the first refresh at or after half a refresh before its
  // time, and never later than this after it: one refresh for a picture finished just after a
  // refresh, half of one for a refresh that came late. Later it is thrown away and the picture on
  // screen stays; the render lanes leave the frames they would finish more than half a refresh
  // after their time (kFinishWithin), so that on a machine that cannot draw every frame the ones
  // drawn are on time.
  static constexpr double kLateLimit = 1.5 * kClockInterval;
  static constexpr double kFinishWithin = 0.5 * kClockInterval;
  // After play() the clock waits, this long at most, until the frame at the playhead and those of
  // the kStartLead refreshes after it are drawn ahead and the sound from the playhead is queued;
  // the first of them is put on screen as the clock starts, and the sound starts with it (a sound
  // started only then came tens of milliseconds after the picture on a busy machine). Meanwhile
  // the picture before play() stays. On llvmpipe the first picture after a seek takes about a
  // tenth of a second (the decoder starts from a key frame): a hold shorter than that starts the
  // clock before it and begins playback with missed refreshes.
  static constexpr double kStartHold = 0.25;
  // A clock started on the first frame alone has nothing in hand: the lanes draw the next ones at
  // once, and a lane's first picture after a while takes three times its usual time on llvmpipe (its
  // textures made anew), so the second and third refreshes came before their frames.
  static constexpr std::int64_t kStartLead = 3;
  // The colour the preview is cleared to (red, green, blue).
  static constexpr double kClearColour[3] = {0.04, 0.045, 0.055};

  explicit PreviewController(Services services);
  // Stops the clock, the render thread and the workers; results still under way are dropped.
  ~PreviewController() override;
  PreviewController(const PreviewController&) = delete;
  PreviewController& operator=(const PreviewController&) = delete;

  // --- Loading and following the document ---

  // Opens the document's recording (off the main thread) and rebuilds the composers; problems end
  // in loadError(). `completion` runs on the main thread when the load has finished, also when a
  // newer load superseded it (that one then installs nothing).
  void load(DemoProject project, ProjectPackage package, std::function<void()> completion = {});
  // Loads the movies' library and opens the movies `assets` of `package` on the loading thread,
  // ahead of a load of that package still to come (a launch's project, while its document is
  // read): the load takes those it uses instead of opening them again, and forgets the rest. An
  // asset that is no file is left alone.
  void openAhead(const ProjectPackage& package, std::vector<std::string> assets);
  // Follows the model from now on: each new state of the document it shows (an edit from any
  // panel, the agent, an undo) goes through update(), and the model's playhead is this
  // controller's playhead. Called once, before anything observes the time.
  void follow(AppModel& model);
  // Follows an edit of the open document; reopens the recording only when the first clip's
  // asset, the camera's use or its cutout changed, or nothing was loaded, and rebuilds the sound
  // (after kAudioRefreshDelay) when the edit changed what the mix is made from.
  void update(const DemoProject& project);
  // The shown project's package now lies at `package` (kept, renamed): later reads go there.
  void packageMoved(const ProjectPackage& package);
  // Rebuilds the sound 250 ms after the last of a burst of calls.
  void refreshAudio();
  // Pauses, cancels the loader's pending work and drops it. Project, composers and player stay.
  void unload();

  // --- Playhead ---

  // Moves the playhead (clamped to the presentation). Paused, the picture of the new place is asked
  // for at once, once a draw() has asked for one before; playing, the frames ahead from there.
  void seek(double presentationTime) override;
  void step(std::int64_t frames);
  void play();
  void pause();
  // The clock step (the 1/60 s timer calls it).
  void tick();

  double time() const override { return time_->get(); }
  bool isPlaying() const override { return isPlaying_.get(); }
  std::int64_t revision() const { return revision_.get(); }
  bool isScrubbing() const { return isScrubbing_.get(); }
  void setScrubbing(bool scrubbing) override;
  bool editingCrop() const override { return editingCrop_.get(); }
  void setEditingCrop(bool editing) override;
  const std::optional<std::string>& loadError() const { return loadError_.get(); }
  Size2 previewCanvas() const { return previewCanvas_.get(); }
  // The composer at the full export size; the canvas overlay maps points with it.
  const std::optional<FrameComposer>& canvasComposer() const { return canvasComposer_.get(); }
  const std::shared_ptr<PreviewFrameLoader>& loader() const { return loader_.get(); }
  bool hasRenderer() const { return hasRenderer_; }
  // Whether a player of the project's sound is installed.
  bool hasAudioPlayer() const;
  // The document as last loaded or updated.
  const std::optional<DemoProject>& project() const { return project_.get(); }
  std::int64_t proxyLongEdge() const { return proxyLongEdge_.get(); }
  // Exact frames are asked for unless a scrub has not settled yet.
  bool wantsExactFrames() const { return !isScrubbing_.get() || scrubSettled_.get(); }

  void setOnTimeChange(std::function<void(double)> callback);
  void setOnEnded(std::function<void()> callback);

  Subscription observeTime(std::function<void(double)> observer) override;
  Subscription observeEditingCrop(std::function<void(bool)> observer) override;
  Subscription observeIsPlaying(std::function<void(bool)> observer) override;
  Subscription observeLoadError(std::function<void(const std::optional<std::string>&)> observer);
  Subscription observePreviewCanvas(std::function<void(Size2)> observer);
  Subscription observeCanvasComposer(std::function<void(const std::optional<FrameComposer>&)> observer);
  // Told (on the main thread) each time the render thread has finished a newer picture.
  Subscription observeImage(std::function<void(std::uint64_t)> observer);

  // --- Drawing ---

  // Paused: asks the loader for the frame at the playhead and hands one render job to the render
  // thread (a newer job replaces one that has not started). Playing: shows the picture drawn ahead
  // for the playback clock's time, and asks for and hands in the frames ahead of it.
  void draw();
  // The proxy canvas of `project` at the current proxy size: the export size scaled so that its
  // long side is at most proxyLongEdge(), each side even.
  Size2 proxyCanvas(const DemoProject& project) const;
  // The fitted canvas box in points and the screen's backing scale; picks the proxy size.
  void setPreviewSize(double width, double height, double scale);
  // Runs `paint` with the newest finished picture while the render thread keeps its hands off it;
  // false (and `paint` not run) before the first picture.
  bool withNewestImage(const std::function<void(const PixelBuffer&)>& paint) const;
  // Serial number of the newest finished picture (0: none yet).
  std::uint64_t imageSerial() const { return imageSerial_.get(); }
  // Counts the finished pictures that look different from the one before them.
  std::uint64_t pictureChanges() const;
  // A copy of the newest picture; none before the first, while a load error is shown, and while
  // the crop is edited (that picture shows what the crop hides).
  std::optional<PixelBuffer> snapshot() const;
  // Waits until the render thread has finished every job handed to it (tests and benchmarks).
  void waitForRenderThread() const;
  // Waits until the warm-up of the documents drawn has drawn what it would (benchmarks).
  void waitForWarmUp() const;
  // Frames handed to the render thread, finished, and replaced by a newer one before they started.
  // `newFrames`: finished pictures that show another recording frame than the one before.
  struct RenderCounts {
    std::uint64_t submitted = 0;
    std::uint64_t rendered = 0;
    std::uint64_t dropped = 0;
    std::uint64_t newFrames = 0;
    // Frames ahead left or thrown away because they would have been shown later than kLateLimit
    // after their time.
    std::uint64_t late = 0;
    // Jobs during which their lane ran programs for the first time (PreviewRenderThread::coldJobs).
    std::uint64_t coldJobs = 0;
    // The render lanes' steps of the jobs that drew a frame: jobs, and seconds summed.
    std::uint64_t drawnJobs = 0;
    double uploadSeconds = 0;
    double compositeSeconds = 0;
    double readBackSeconds = 0;
  };
  RenderCounts renderCounts() const;
  // What the newest finished picture shows (the recording's time, the time it was drawn ahead for).
  std::optional<PreviewImages::Shows> shownPicture() const;
  // The newest job handed in for the paused playhead: its number among those handed in
  // (RenderCounts::submitted) and the timeline time of the frame it draws (benchmarks).
  struct PausedJob {
    std::uint64_t number = 0;
    std::optional<double> frameTime;
  };
  std::optional<PausedJob> lastPausedJob() const;

 private:
  struct Lifetime;
  struct AudioState;
  // Composers built away from the main thread, with what they were built for.
  struct BuiltComposers;
  // What a job for the paused playhead draws: a draw that would hand in the same again (while the
  // frame asked for is still being decoded) hands in nothing.
  struct PausedDraw {
    std::shared_ptr<const DemoProject> document;
    std::optional<std::filesystem::path> package;
    Size2 canvas;
    std::shared_ptr<const PixelBuffer> screen;
    std::shared_ptr<const PixelBuffer> camera;
    std::shared_ptr<const MatteBuffer> cameraMatte;
    std::optional<double> frameTime;
    std::optional<double> sourceTime;
    bool operator==(const PausedDraw&) const = default;
  };
  // Movies opened by openAhead(), by file; touched only on the loading thread.
  struct OpenedAhead;

  // The document the composers draw (without crop and zooms while the crop is edited).
  DemoProject shownDocument(const DemoProject& project) const;
  void rebuildComposers(const DemoProject& project);
  // The same on the compose queue, the composers before drawing until the new ones are installed:
  // for an edit of the pointer's path alone, which each composer follows over the whole recording.
  void rebuildComposersAway(const DemoProject& project);
  void installBuiltAway(std::uint64_t ask, const std::shared_ptr<BuiltComposers>& built);
  void installComposers(FrameComposer drawing, FrameComposer canvas, DemoProject shown);
  void bumpRevision();
  void reportTime();
  void armSettleTimer();
  void finishLoad(std::uint64_t generation, DemoProject project, std::shared_ptr<PreviewFrameLoader> loader,
                  std::optional<std::string> error, bool fileMissing,
                  std::shared_ptr<BuiltComposers> composers, std::function<void()> completion);
  void prepareAudio();
  void installPlayer(std::uint64_t generation, std::unique_ptr<SeekableAudioPlayer> player);
  void startAudio();
  void checkDrift();
  void dropPictures();
  void stopPlaying();
  void releaseStart();
  // Whether the frame at the held playhead and those of the kStartLead refreshes after it (up to
  // the last frame) wait to be shown.
  bool startLeadDrawn() const;
  // Whether the sound of the start, if any, waits queued (its seek has completed).
  bool startSoundQueued() const;
  // The playback clock's time, at most the presentation's end.
  double playbackTime() const;
  // Playing: hands in the frames ahead of `time` that are decoded, asks for the next ones.
  void feedAhead(double time);
  // Forgets the frames asked for and drawn ahead (a seek, an edit, a pause).
  void restartAhead();
  // Tells the render lanes where the running playback clock stands, or that it does not run.
  void tellPlaybackClock();
  // How many refreshes ahead of the playhead frames are asked for and drawn.
  std::int64_t framesAhead() const;
  void frameDecoded();
  // Once the first picture of a recording is shown, the loader readies a scrub from the playhead
  // (its neighbouring key frames and the readers of key frames), out of the way of that picture.
  void prepareScrub();
  double now() const;

  Services services_;
  std::shared_ptr<Lifetime> lifetime_;

  // Observed.
  Observable<std::shared_ptr<PreviewFrameLoader>, ObserveRule::always> loader_;
  Observable<std::optional<DemoProject>> project_;
  Observable<std::optional<ProjectPackage>, ObserveRule::always> package_;
  Observable<std::optional<FrameComposer>, ObserveRule::always> canvasComposer_;
  Observable<Size2> previewCanvas_{Size2{1920, 1080}};
  Observable<bool> editingCrop_{false};
  Observable<bool> isPlaying_{false};
  // The playhead: the controller's own, or the model's once it follows one.
  Observable<double> ownTime_{0};
  Observable<double>* time_ = &ownTime_;
  Observable<bool> isScrubbing_{false};
  Observable<bool> scrubSettled_{false};
  Observable<std::optional<std::string>> loadError_;
  Observable<std::int64_t> revision_{0};
  Observable<std::int64_t> proxyLongEdge_{kInitialProxyLongEdge};
  Observable<std::uint64_t> imageSerial_{0};

  // Not observed.
  std::optional<FrameComposer> composer_;
  // The document the composers were built from (without crop and zooms while the crop is edited).
  std::shared_ptr<const DemoProject> renderDocument_;
  std::function<void(double)> onTimeChange_;
  std::function<void()> onEnded_;
  std::unique_ptr<PreviewTimer> displayTimer_;
  std::unique_ptr<PreviewTimer> settleTimer_;
  std::unique_ptr<PreviewTimer> audioRefresh_;
  double playbackStart_ = 0;
  double playbackStartTime_ = 0;
  std::uint64_t loadGeneration_ = 0;
  // Counts the composers installed on the main thread, so that composers built meanwhile elsewhere
  // for an older state are dropped.
  std::uint64_t composerInstalls_ = 0;
  // Counts the composers asked for (here or on the compose queue): only the newest ask installs.
  std::uint64_t composerAsks_ = 0;
  // The next frame ahead (on the refresh grid) to ask the loader for and to hand in; -1: from the
  // playhead's.
  std::int64_t nextAheadDecode_ = -1;
  std::int64_t nextAheadDraw_ = -1;
  // The clock time until which the playback clock waits for its first frame.
  std::optional<double> startHeldUntil_;
  // The last job handed in for the paused playhead and its number; forgotten whenever a picture
  // alike might differ (pictures dropped, frames drawn ahead, a background made).
  std::optional<PausedDraw> pausedDraw_;
  // The loader installed has readied a scrub (prepareScrub()).
  bool scrubPrepared_ = false;
  // draw() has been called with something to draw: the view draws this controller's pictures, so
  // a paused seek asks for its picture at once.
  bool drawsForView_ = false;
  std::uint64_t pausedJobNumber_ = 0;
  // The package whose pictures the render thread holds; a failed load of another drops them.
  std::optional<std::filesystem::path> picturesOf_;
  bool hasRenderer_ = false;
  Subscription following_;
  Subscription followingPackage_;
  // The model's count of opens when its package was last seen: a package that arrives without a
  // new open is the shown project's, moved.
  std::int64_t opensFollowed_ = 0;
  std::unique_ptr<AudioState> audio_;
  std::unique_ptr<PreviewRenderThread> render_;
  // The first composers of a load are built here, and the load waits for them: it stops after the
  // load. Later, the composer at the export size is built here while the main thread builds the
  // drawing one.
  std::unique_ptr<SerialQueue> composeQueue_;
  std::shared_ptr<OpenedAhead> openedAhead_;
  // Movies are opened and mixes built here; last, so that it stops first.
  std::unique_ptr<SerialQueue> loadQueue_;
  std::unique_ptr<SerialQueue> audioQueue_;
};

}  // namespace vx
