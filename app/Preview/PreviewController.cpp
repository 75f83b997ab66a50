#include "app/Preview/PreviewController.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <map>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/Preview/PreviewRenderThread.h"
#include "app/Preview/PreviewTimers.h"
#include "app/Preview/PreviewWarmUp.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "core/Project/PresentationTime.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/media/MediaLoading.h"
#include "render/Analysis/PersonMatte.h"
#include "render/Export/FrameClock.h"
#include "render/Source/PreviewFrameLoader.h"
#include "render/Source/VideoFrameSource.h"

namespace vx {

namespace {

constexpr const char* kPreviewLoadQueue = "com.vexmara.preview.load";
constexpr const char* kPreviewAudioQueue = "com.vexmara.preview.audio";
constexpr const char* kPreviewComposeQueue = "com.vexmara.preview.compose";
constexpr const char* kMissingRecording = "The recording file is missing from this project.";

// Whether `b` is `a` with another pointer path (and the smoothing that made it) and nothing else.
bool onlyThePointerPathDiffers(const DemoProject& a, const DemoProject& b) {
  if (a.metadata.cursorSamples == b.metadata.cursorSamples) return false;
  DemoProject withPath = a;
  withPath.cursor.smoothing = b.cursor.smoothing;
  withPath.metadata.cursorSamples = b.metadata.cursorSamples;
  withPath.metadata.rawCursorSamples = b.metadata.rawCursorSamples;
  return withPath == b;
}

std::optional<std::string> firstClipAsset(const DemoProject& project) {
  if (project.timeline.clips.empty()) return std::nullopt;
  return project.timeline.clips.front().asset;
}

}  // namespace

// Lets tasks posted from other threads find out on the main thread whether the controller still
// exists: they hold it weakly.
struct PreviewController::Lifetime {
  PreviewController* controller = nullptr;
};

struct PreviewController::BuiltComposers {
  DemoProject shown;
  Size2 canvas;
  // composerInstalls_ when they were asked for: another install since makes them stale.
  std::uint64_t installsBefore = 0;
  std::optional<FrameComposer> drawing;
  std::optional<FrameComposer> forCanvas;

  void make() {
    drawing.emplace(shown, canvas, shown.export_.fit);
    forCanvas.emplace(shown, shown.export_.size, shown.export_.fit, &*drawing);
  }
};

struct PreviewController::OpenedAhead {
  std::map<std::filesystem::path, std::shared_ptr<FrameSource>> sources;

  // The movie at `url`: the one opened ahead for it, else opened now.
  std::expected<std::shared_ptr<FrameSource>, ExportError> take(const std::filesystem::path& url) {
    if (auto found = sources.extract(url)) return std::move(found.mapped());
    auto opened = VideoFrameSource::open(url);
    if (!opened) return std::unexpected(opened.error());
    return std::shared_ptr<FrameSource>(std::move(*opened));
  }
};

struct PreviewController::AudioState {
  std::unique_ptr<SeekableAudioPlayer> player;
  // Grows with every player installed or cleared, so that a late seek completion knows its player.
  std::uint64_t playerSerial = 0;
  bool seeking = false;
  // The start's sound is queued, and waits for the held clock to start with it.
  bool queued = false;
  std::uint64_t generation = 0;
  double lastCorrection = 0;
};

PreviewController::PreviewController(Services services)
    : services_(std::move(services)),
      lifetime_(std::make_shared<Lifetime>(Lifetime{this})),
      audio_(std::make_unique<AudioState>()),
      openedAhead_(std::make_shared<OpenedAhead>()) {
  if (!services_.buildMix) {
    services_.buildMix = [](const DemoProject& project, const ProjectPackage& package) {
      return AudioMixer(project, package).build();
    };
  }
  loadQueue_ = std::make_unique<SerialQueue>(kPreviewLoadQueue, QueuePriority::userInitiated);
  audioQueue_ = std::make_unique<SerialQueue>(kPreviewAudioQueue, QueuePriority::userInitiated);
  composeQueue_ = std::make_unique<SerialQueue>(kPreviewComposeQueue, QueuePriority::userInteractive);
  if (services_.makesRenderer) {
    hasRenderer_ = true;
    std::weak_ptr<Lifetime> weak = lifetime_;
    MainQueue* main = services_.mainQueue;
    PreviewRenderThread::Callbacks callbacks;
    callbacks.onImage = [weak, main](std::uint64_t serial) {
      main->async([weak, serial] {
        auto alive = weak.lock();
        // A picture shown since by present() has a higher number.
        if (alive && alive->controller && serial > alive->controller->imageSerial_.get()) {
          alive->controller->imageSerial_.set(serial);
          alive->controller->prepareScrub();
        }
      });
    };
    callbacks.onBackgroundReady = [weak, main] {
      main->async([weak] {
        auto alive = weak.lock();
        if (!alive || !alive->controller) return;
        // The picture drawn before it lacks the background: the next draw is not the same.
        alive->controller->pausedDraw_.reset();
        alive->controller->bumpRevision();
      });
    };
    callbacks.onNoRenderer = [weak, main] {
      main->async([weak] {
        auto alive = weak.lock();
        if (alive && alive->controller) alive->controller->hasRenderer_ = false;
      });
    };
    callbacks.beforeComposite = services_.beforeComposite;
    render_ = std::make_unique<PreviewRenderThread>(std::move(callbacks), services_.renderLanes,
                                                    services_.warmsRenderer);
  }
}

PreviewController::~PreviewController() {
  lifetime_->controller = nullptr;
  following_.reset();
  displayTimer_.reset();
  settleTimer_.reset();
  audioRefresh_.reset();
  if (audio_->player) audio_->player->pause();
  if (loader_.get()) loader_.get()->cancel();
  audioQueue_.reset();
  // A load waits for the composers it asked for: they stop after it.
  loadQueue_.reset();
  composeQueue_.reset();
  render_.reset();
}

double PreviewController::now() const {
  return services_.clock ? services_.clock->seconds() : hostClock().seconds();
}

bool PreviewController::hasAudioPlayer() const { return audio_->player != nullptr; }

void PreviewController::bumpRevision() { revision_.set(revision_.get() + 1); }

void PreviewController::reportTime() {
  if (onTimeChange_) onTimeChange_(time_->get());
}

// --- Observation ---

Subscription PreviewController::observeTime(std::function<void(double)> observer) {
  return time_->subscribe([observer = std::move(observer)](const double& t) { observer(t); });
}
Subscription PreviewController::observeEditingCrop(std::function<void(bool)> observer) {
  return editingCrop_.subscribe([observer = std::move(observer)](const bool& v) { observer(v); });
}
Subscription PreviewController::observeIsPlaying(std::function<void(bool)> observer) {
  return isPlaying_.subscribe([observer = std::move(observer)](const bool& v) { observer(v); });
}
Subscription PreviewController::observeLoadError(
    std::function<void(const std::optional<std::string>&)> observer) {
  return loadError_.subscribe(std::move(observer));
}
Subscription PreviewController::observePreviewCanvas(std::function<void(Size2)> observer) {
  return previewCanvas_.subscribe([observer = std::move(observer)](const Size2& v) { observer(v); });
}
Subscription PreviewController::observeCanvasComposer(
    std::function<void(const std::optional<FrameComposer>&)> observer) {
  return canvasComposer_.subscribe(std::move(observer));
}
Subscription PreviewController::observeImage(std::function<void(std::uint64_t)> observer) {
  return imageSerial_.subscribe([observer = std::move(observer)](const std::uint64_t& v) { observer(v); });
}

void PreviewController::setOnTimeChange(std::function<void(double)> callback) {
  onTimeChange_ = std::move(callback);
}
void PreviewController::setOnEnded(std::function<void()> callback) { onEnded_ = std::move(callback); }

// --- Playhead ---

void PreviewController::seek(double presentationTime) {
  const double duration = project_.get() ? PresentationTime::presentationDuration(*project_.get()) : 0.0;
  double t = std::isnan(presentationTime) ? 0.0 : std::max(std::min(presentationTime, duration), 0.0);
  time_->set(t);
  if (isScrubbing_.get()) armSettleTimer();
  bumpRevision();
  reportTime();
  if (isPlaying_.get()) {
    playbackStart_ = now();
    playbackStartTime_ = time_->get();
    tellPlaybackClock();
    if (audio_->player) audio_->player->seek(time_->get(), nullptr);
    restartAhead();
    feedAhead(time_->get());
  } else if (drawsForView_) {
    // The new place's picture is asked for on the seek itself, as the input event that moved the
    // playhead comes, rather than at the view's next refresh up to a refresh later; that refresh
    // then finds it asked for. A controller whose view never had it draw waits for its view.
    draw();
  }
}

void PreviewController::armSettleTimer() {
  scrubSettled_.set(false);
  if (settleTimer_) settleTimer_->invalidate();
  std::weak_ptr<Lifetime> weak = lifetime_;
  settleTimer_ = services_.timers->once(kSettleInterval, [weak] {
    auto alive = weak.lock();
    if (!alive || !alive->controller) return;
    alive->controller->scrubSettled_.set(true);
    alive->controller->bumpRevision();
  });
}

void PreviewController::step(std::int64_t frames) {
  if (!project_.get()) return;
  if (isPlaying_.get()) pause();
  const DemoProject& project = *project_.get();
  const double fps = project.export_.fps >= 2 ? static_cast<double>(project.export_.fps) : 1.0;
  const double duration = PresentationTime::presentationDuration(project);
  const double current = std::floor(time_->get() * fps + 0.000001);
  const double last = std::floor(std::max(duration, 0.0) * fps - 0.000001);
  double target = std::min(last, current + static_cast<double>(frames));
  target = std::max(target, 0.0);
  seek(target / fps);
}

void PreviewController::play() {
  if (isPlaying_.get() || !project_.get()) return;
  const double duration = PresentationTime::presentationDuration(*project_.get());
  if (!(duration > 0)) return;
  if (time_->get() >= duration - 0.01) time_->set(0);
  isPlaying_.set(true);
  playbackStart_ = now();
  playbackStartTime_ = time_->get();
  // With a picture to wait for, the clock and the sound start with it: the sound is queued
  // meanwhile.
  if (hasRenderer_ && render_ && loader_.get()) startHeldUntil_ = now() + kStartHold;
  startAudio();
  restartAhead();
  feedAhead(time_->get());
  std::weak_ptr<Lifetime> weak = lifetime_;
  MainQueue* main = services_.mainQueue;
  displayTimer_ = services_.timers->repeating(kClockInterval, [weak, main] {
    main->async([weak] {
      auto alive = weak.lock();
      if (alive && alive->controller) alive->controller->tick();
    });
  });
}

void PreviewController::pause() {
  if (!isPlaying_.get()) return stopPlaying();
  // The playhead stops on the frame on screen, and that frame answers the paused playhead.
  if (const auto shown = shownPicture();
      shown && shown->due && std::abs(*shown->due - time_->get()) < 2 * kClockInterval) {
    time_->set(*shown->due);
    reportTime();
  }
  stopPlaying();
  if (const auto& loader = loader_.get(); loader && project_.get()) {
    loader->request(time_->get(), FrameClock::at(*project_.get(), time_->get()).sourceTime, true);
  }
  restartAhead();
  bumpRevision();
}

void PreviewController::releaseStart() {
  startHeldUntil_.reset();
  playbackStart_ = now();
  tellPlaybackClock();
  if (!audio_->player) return;
  if (audio_->queued) {
    audio_->queued = false;
    // Its first sound is heard with the first frame.
    audio_->player->play();
  } else if (!audio_->seeking) {
    // A player installed during the hold.
    startAudio();
  }
}

bool PreviewController::startSoundQueued() const { return !audio_->player || !audio_->seeking; }

bool PreviewController::startLeadDrawn() const {
  if (!render_ || !project_.get()) return false;
  const double rate = 1.0 / kClockInterval;
  const double duration = PresentationTime::presentationDuration(*project_.get());
  // The frame present() shows first: the one nearest the playhead.
  const auto first = static_cast<std::int64_t>(std::floor(playbackStartTime_ * rate + 0.5 + 1e-6));
  const auto last = static_cast<std::int64_t>(std::ceil(duration * rate - 1e-6)) - 1;
  for (std::int64_t frame = first; frame <= std::min(first + kStartLead, last); ++frame)
    if (!render_->images().waitingFor(static_cast<double>(frame) / rate)) return false;
  return true;
}

void PreviewController::stopPlaying() {
  isPlaying_.set(false);
  startHeldUntil_.reset();
  tellPlaybackClock();
  audio_->queued = false;
  if (displayTimer_) {
    displayTimer_->invalidate();
    displayTimer_.reset();
  }
  if (audio_->player) audio_->player->pause();
}

void PreviewController::tick() {
  if (!isPlaying_.get() || !project_.get()) return;
  if (startHeldUntil_) {
    if (now() < *startHeldUntil_) return;
    releaseStart();
  }
  const double duration = PresentationTime::presentationDuration(*project_.get());
  const double t = now() - playbackStart_ + playbackStartTime_;
  time_->set(t);
  if (t >= duration) {
    time_->set(duration);
    stopPlaying();
    restartAhead();
    reportTime();
    if (onEnded_) onEnded_();
    return;
  }
  checkDrift();
  reportTime();
}

void PreviewController::unload() {
  stopPlaying();
  restartAhead();
  if (loader_.get()) loader_.get()->cancel();
  loader_.set(nullptr);
}

void PreviewController::setScrubbing(bool scrubbing) {
  if (scrubbing == isScrubbing_.get()) return;
  isScrubbing_.set(scrubbing);
  scrubSettled_.set(false);
  if (settleTimer_) settleTimer_->invalidate();
  bumpRevision();
}

void PreviewController::setEditingCrop(bool editing) {
  if (editing == editingCrop_.get()) return;
  editingCrop_.set(editing);
  restartAhead();
  if (project_.get()) {
    rebuildComposers(*project_.get());
    bumpRevision();
  }
}

// --- Loading ---

void PreviewController::load(DemoProject project, ProjectPackage package, std::function<void()> completion) {
  ++composerAsks_;
  project_.set(project);
  package_.set(package);
  const std::optional<std::string> asset = firstClipAsset(project);
  if (!asset) {
    rebuildComposers(*project_.get());
    if (completion) completion();
    return;
  }
  const std::uint64_t generation = ++loadGeneration_;
  std::weak_ptr<Lifetime> weak = lifetime_;
  MainQueue* main = services_.mainQueue;
  // The recording is opened, and the frame at the playhead decoded, on the load thread while this one
  // builds whatever else shows the project.
  const double playhead = time_->get();
  const bool exact = wantsExactFrames();
  // The first document's composers are built beside them, on a thread of their own; later ones
  // here, from those before.
  std::shared_ptr<BuiltComposers> built;
  std::shared_future<void> composed;
  if (!composer_) {
    DemoProject shown = shownDocument(*project_.get());
    const Size2 canvas = proxyCanvas(shown);
    previewCanvas_.set(canvas);
    built =
        std::make_shared<BuiltComposers>(BuiltComposers{std::move(shown), canvas, composerInstalls_, {}, {}});
    auto making = std::make_shared<std::packaged_task<void()>>([built] { built->make(); });
    composed = making->get_future().share();
    composeQueue_->async([making] { (*making)(); });
  }
  loadQueue_->async([weak, main, generation, project = std::move(project), package = std::move(package),
                     asset = *asset, playhead, exact, built, composed, ahead = openedAhead_,
                     completion = std::move(completion)]() mutable {
    const std::filesystem::path url = package.assetURL(asset);
    std::error_code error;
    std::shared_ptr<PreviewFrameLoader> loader;
    std::optional<std::string> message;
    bool missing = false;
    if (const auto problem = package.assetProblem(asset)) {
      // There, but no movie file: said as it is, as a project file's problem is.
      missing = true;
      message = fmt::format("The recording file {}.", *problem);
    } else if (!std::filesystem::exists(url, error)) {
      missing = true;
      message = kMissingRecording;
    } else if (auto screen = ahead->take(url); !screen) {
      message = screen.error().message();
    } else {
      std::shared_ptr<FrameSource> camera;
      if (project.cameraAsset && project.usesCamera()) {
        if (auto opened = ahead->take(package.assetURL(*project.cameraAsset))) camera = std::move(*opened);
      }
      loader = std::make_shared<PreviewFrameLoader>(std::move(*screen), std::move(camera));
      loader->setCameraOffset(project.cameraOffset);
      if (project.camera.cutout) loader->setMatte(PersonMatte::make(PersonMatte::Quality::fast));
      loader->setOnFrame([weak, main] {
        main->async([weak] {
          auto alive = weak.lock();
          if (alive && alive->controller) alive->controller->frameDecoded();
        });
      });
      loader->request(playhead, FrameClock::at(project, playhead).sourceTime, exact);
    }
    // What was opened ahead and not taken is for no load to come.
    ahead->sources.clear();
    if (composed.valid()) composed.wait();
    main->async([weak, generation, project = std::move(project), loader = std::move(loader),
                 message = std::move(message), missing, built = std::move(built),
                 completion = std::move(completion)]() mutable {
      auto alive = weak.lock();
      if (alive && alive->controller)
        alive->controller->finishLoad(generation, std::move(project), std::move(loader), std::move(message),
                                      missing, std::move(built), std::move(completion));
      else if (loader)
        loader->cancel();
    });
  });
  if (!built) rebuildComposers(*project_.get());
}

void PreviewController::openAhead(const ProjectPackage& package, std::vector<std::string> assets) {
  loadQueue_->async([ahead = openedAhead_, package, assets = std::move(assets)] {
    // The movies' library first, also when none of the assets is there: the load then finds it.
    (void)MediaLoading::load();
    for (const std::string& asset : assets) {
      const std::filesystem::path url = package.assetURL(asset);
      std::error_code error;
      if (!std::filesystem::is_regular_file(url, error)) continue;
      if (auto opened = VideoFrameSource::open(url)) ahead->sources[url] = std::move(*opened);
    }
  });
}

void PreviewController::finishLoad(std::uint64_t generation, DemoProject project,
                                   std::shared_ptr<PreviewFrameLoader> loader,
                                   std::optional<std::string> error, bool fileMissing,
                                   std::shared_ptr<BuiltComposers> composers,
                                   std::function<void()> completion) {
  // A newer load is under way: this one installs nothing.
  if (generation != loadGeneration_) {
    if (loader) loader->cancel();
    if (completion) completion();
    return;
  }
  if (composers && composers->installsBefore == composerInstalls_) {
    installComposers(std::move(*composers->drawing), std::move(*composers->forCanvas),
                     std::move(composers->shown));
  }
  const std::optional<std::filesystem::path> packageURL =
      package_.get() ? std::optional(package_.get()->url) : std::nullopt;
  const bool otherRecording = picturesOf_ != packageURL;
  if (error) {
    loadError_.set(error);
    // The pictures of another recording must not stay behind this one's error.
    if (!fileMissing || otherRecording) {
      if (loader_.get()) loader_.get()->cancel();
      loader_.set(nullptr);
      if (otherRecording) dropPictures();
    }
    bumpRevision();
    if (!fileMissing) prepareAudio();
    if (completion) completion();
    return;
  }
  (void)project;
  restartAhead();
  if (loader_.get()) loader_.get()->cancel();
  if (otherRecording) dropPictures();
  loader_.set(std::move(loader));
  scrubPrepared_ = false;
  picturesOf_ = packageURL;
  loadError_.set(std::nullopt);
  bumpRevision();
  prepareAudio();
  if (completion) completion();
}

void PreviewController::dropPictures() {
  restartAhead();
  pausedDraw_.reset();
  if (render_) render_->clearPictures();
  imageSerial_.set(0);
  picturesOf_.reset();
}

void PreviewController::follow(AppModel& model) {
  time_ = &model.document().playhead;
  // Another document is opened by the editor (load()); this follows the edits of the one shown.
  following_ = model.document().project.subscribe([this](const std::optional<DemoProject>& project) {
    const std::optional<DemoProject>& shown = project_.get();
    if (project && shown && project->id == shown->id && *project != *shown) update(*project);
  });
  // Keeping a recording or renaming the project moves its package while the editor stays open;
  // what is read later (a reload, the sound, an overlay's picture) is read at the new place. An open
  // brings its own load, so only a package that changes between opens is followed here.
  opensFollowed_ = *model.projectFiles().projectOpens;
  followingPackage_ =
      model.document().package.subscribe([this, &model](const std::optional<ProjectPackage>& package) {
        const bool opening = *model.projectFiles().projectOpens != opensFollowed_;
        opensFollowed_ = *model.projectFiles().projectOpens;
        if (!opening && package) packageMoved(*package);
      });
}

void PreviewController::packageMoved(const ProjectPackage& package) {
  const std::optional<ProjectPackage>& current = package_.get();
  if (!current || current->url == package.url) return;
  // The folder gone from the old place went to the new one: the pictures held are still this
  // recording's. A new recording's package leaves the old folder where it was.
  std::error_code error;
  const bool moved = !std::filesystem::exists(current->url, error) && !error;
  if (moved && picturesOf_ == current->url) picturesOf_ = package.url;
  package_.set(package);
}

void PreviewController::update(const DemoProject& project) {
  const std::optional<DemoProject>& stored = project_.get();
  const bool reload = !stored || firstClipAsset(*stored) != firstClipAsset(project) ||
                      stored->usesCamera() != project.usesCamera() ||
                      stored->camera.cutout != project.camera.cutout;
  const bool soundChanged = stored && AudioMixer::readsDiffer(*stored, project);
  const bool pathOnly = stored && composer_ && onlyThePointerPathDiffers(*stored, project);
  project_.set(project);
  if (pathOnly) {
    rebuildComposersAway(project);
  } else {
    rebuildComposers(project);
  }
  bumpRevision();
  if (reload && package_.get()) return load(project, *package_.get());
  if (soundChanged) refreshAudio();
}

// --- Sound ---

void PreviewController::refreshAudio() {
  if (audioRefresh_) audioRefresh_->invalidate();
  std::weak_ptr<Lifetime> weak = lifetime_;
  audioRefresh_ = services_.timers->once(kAudioRefreshDelay, [weak] {
    auto alive = weak.lock();
    if (alive && alive->controller) alive->controller->prepareAudio();
  });
}

void PreviewController::prepareAudio() {
  if (!project_.get() || !package_.get()) return;
  const std::uint64_t generation = ++audio_->generation;
  if (audio_->player) audio_->player->pause();
  audio_->player.reset();
  ++audio_->playerSerial;
  audio_->seeking = false;
  audio_->queued = false;
  if (project_.get()->audioTracks.empty() || !services_.makePlayer) return;
  std::weak_ptr<Lifetime> weak = lifetime_;
  MainQueue* main = services_.mainQueue;
  audioQueue_->async([weak, main, generation, buildMix = services_.buildMix,
                      makePlayer = services_.makePlayer, project = *project_.get(),
                      package = *package_.get()] {
    auto built = buildMix(project, package);
    if (!built || !built->hasAudio) return;
    // std::function must be copyable: the player travels in a shared holder.
    auto player = std::make_shared<std::unique_ptr<SeekableAudioPlayer>>(makePlayer(std::move(*built)));
    if (!*player) return;
    main->async([weak, generation, player] {
      auto alive = weak.lock();
      if (alive && alive->controller) alive->controller->installPlayer(generation, std::move(*player));
    });
  });
}

void PreviewController::installPlayer(std::uint64_t generation, std::unique_ptr<SeekableAudioPlayer> player) {
  if (generation != audio_->generation || !player) return;
  if (audio_->player) audio_->player->pause();
  audio_->player = std::move(player);
  ++audio_->playerSerial;
  audio_->seeking = false;
  audio_->queued = false;
  if (isPlaying_.get() && !startHeldUntil_) startAudio();
}

void PreviewController::startAudio() {
  if (!audio_->player) return;
  audio_->seeking = true;
  audio_->lastCorrection = now();
  const double start = time_->get();
  const std::uint64_t serial = audio_->playerSerial;
  std::weak_ptr<Lifetime> weak = lifetime_;
  audio_->player->seek(start, [weak, start, serial](bool) {
    auto alive = weak.lock();
    if (!alive || !alive->controller) return;
    PreviewController& c = *alive->controller;
    c.audio_->seeking = false;
    if (!c.isPlaying_.get() || !c.audio_->player || c.audio_->playerSerial != serial) return;
    // Started with the clock, once its first frame is drawn.
    if (c.startHeldUntil_) {
      c.audio_->queued = true;
      return;
    }
    if (std::abs(c.time_->get() - start) > kStartSlack) c.audio_->player->seek(c.time_->get(), nullptr);
    c.audio_->player->play();
  });
}

void PreviewController::checkDrift() {
  AudioState& audio = *audio_;
  if (!audio.player || audio.seeking || !audio.player->isReady()) return;
  const double clock = now();
  if (!(clock - audio.lastCorrection > kDriftCheckInterval)) return;
  const double p = audio.player->currentTime();
  if (!std::isfinite(p)) return;
  if (!(std::abs(p - time_->get()) > kDriftLimit)) return;
  audio.seeking = true;
  audio.lastCorrection = clock;
  std::weak_ptr<Lifetime> weak = lifetime_;
  audio.player->seek(time_->get() + kDriftLead, [weak](bool) {
    auto alive = weak.lock();
    if (alive && alive->controller) alive->controller->audio_->seeking = false;
  });
}

// --- Drawing ---

Size2 PreviewController::proxyCanvas(const DemoProject& project) const {
  const std::int64_t w = project.export_.size.width, h = project.export_.size.height;
  const std::int64_t longest = std::max(w, h);
  std::int64_t W = w, H = h;
  const std::int64_t edge = proxyLongEdge_.get();
  if (edge < longest) {
    const double s = static_cast<double>(edge) / static_cast<double>(longest);
    W = static_cast<std::int64_t>(static_cast<double>(w) * s);
    H = static_cast<std::int64_t>(static_cast<double>(h) * s);
  }
  return {W - W % 2, H - H % 2};
}

DemoProject PreviewController::shownDocument(const DemoProject& project) const {
  DemoProject shown = project;
  if (editingCrop_.get()) {
    shown.sourceCrop.reset();
    shown.zoomEvents.clear();
  }
  return shown;
}

void PreviewController::rebuildComposers(const DemoProject& project) {
  ++composerAsks_;
  DemoProject shown = shownDocument(project);
  const Size2 canvas = proxyCanvas(shown);
  previewCanvas_.set(canvas);
  // The two composers are built at once, the one at the export size on the compose queue, each
  // reusing the one before it at its own size (the dodge plan is made per canvas). A queue that has
  // not begun its composer by the time this one is built (a busy machine) is not waited for: the
  // composer is built here, and the queue finds it taken. Waiting, the edit took longer than the
  // building whenever the queue's thread had to wait for a core.
  const FrameComposer* drawnBefore = composer_ ? &*composer_ : nullptr;
  const FrameComposer* canvasBefore = canvasComposer_.get() ? &*canvasComposer_.get() : drawnBefore;
  const auto atExportSize = [&] {
    return FrameComposer(shown, shown.export_.size, shown.export_.fit, canvasBefore);
  };
  // Only the flag outlives this call: the queue reads the rest once it has taken the work, and then
  // this call waits for it.
  auto taken = std::make_shared<std::atomic_flag>();
  std::promise<FrameComposer> queued;
  composeQueue_->async([taken, &queued, &atExportSize] {
    if (taken->test_and_set()) return;
    try {
      queued.set_value(atExportSize());
    } catch (...) {
      queued.set_exception(std::current_exception());
    }
  });
  FrameComposer drawing(shown, canvas, shown.export_.fit, drawnBefore);
  FrameComposer forCanvas = taken->test_and_set() ? queued.get_future().get() : atExportSize();
  installComposers(std::move(drawing), std::move(forCanvas), std::move(shown));
}

void PreviewController::rebuildComposersAway(const DemoProject& project) {
  const std::uint64_t ask = ++composerAsks_;
  DemoProject shown = shownDocument(project);
  const Size2 canvas = proxyCanvas(shown);
  auto built = std::make_shared<BuiltComposers>(BuiltComposers{std::move(shown), canvas, composerInstalls_, {}, {}});
  std::weak_ptr<Lifetime> weak = lifetime_;
  MainQueue* main = services_.mainQueue;
  // Copies of the composers share their bodies: the parts the path does not change are reused.
  composeQueue_->async([weak, main, ask, built, drawnBefore = composer_, canvasBefore = canvasComposer_.get()] {
    const DemoProject& d = built->shown;
    built->drawing.emplace(d, built->canvas, d.export_.fit, drawnBefore ? &*drawnBefore : nullptr);
    built->forCanvas.emplace(d, d.export_.size, d.export_.fit, canvasBefore ? &*canvasBefore : &*built->drawing);
    main->async([weak, ask, built] {
      auto alive = weak.lock();
      if (alive && alive->controller) alive->controller->installBuiltAway(ask, built);
    });
  });
}

void PreviewController::installBuiltAway(std::uint64_t ask, const std::shared_ptr<BuiltComposers>& built) {
  // A newer document, crop, size or load asked for other composers meanwhile.
  if (ask != composerAsks_) return;
  installComposers(std::move(*built->drawing), std::move(*built->forCanvas), std::move(built->shown));
  bumpRevision();
}

void PreviewController::installComposers(FrameComposer drawing, FrameComposer forCanvas, DemoProject shown) {
  ++composerInstalls_;
  composer_.emplace(std::move(drawing));
  canvasComposer_.set(std::move(forCanvas));
  renderDocument_ = std::make_shared<const DemoProject>(std::move(shown));
  // Frames drawn ahead for the document before are never shown.
  restartAhead();
}

void PreviewController::setPreviewSize(double width, double height, double scale) {
  if (!(width > 1) || !(height > 1) || !(scale > 0)) return;
  const double wantedValue = std::round(scale * std::max(width, height));
  if (!std::isfinite(wantedValue)) return;
  const auto wanted = static_cast<std::int64_t>(std::min(wantedValue, 1e9));
  const std::int64_t cap =
      project_.get() ? std::max(project_.get()->export_.size.width, project_.get()->export_.size.height)
                     : 1920;
  const std::int64_t target = std::min(std::max(wanted, kInitialProxyLongEdge), cap);
  const std::int64_t current = proxyLongEdge_.get();
  if (std::abs(target - current) <= current / 10) return;
  proxyLongEdge_.set(target);
  if (project_.get()) rebuildComposers(*project_.get());
  bumpRevision();
}

void PreviewController::draw() {
  if (!hasRenderer_ || !render_ || !project_.get() || !composer_ || !renderDocument_) return;
  if (isPlaying_.get()) {
    // The clock starts at a refresh, so that the frames' times fall between refreshes.
    if (startHeldUntil_ && ((startLeadDrawn() && startSoundQueued()) || now() >= *startHeldUntil_))
      releaseStart();
    const double t = playbackTime();
    if (!startHeldUntil_) {
      // The frame nearest the refresh: a refresh a little early or late on a frame's time shows it.
      const std::uint64_t serial = render_->present(t + kClockInterval / 2, t - kLateLimit);
      if (serial > imageSerial_.get()) imageSerial_.set(serial);
    }
    return feedAhead(t);
  }
  drawsForView_ = true;
  const DemoProject& project = *project_.get();
  PreviewRenderThread::Job job;
  job.canvas = proxyCanvas(project);
  job.project = renderDocument_;
  job.package = package_.get();
  if (const auto& loader = loader_.get()) {
    loader->request(time_->get(), FrameClock::at(project, time_->get()).sourceTime, wantsExactFrames());
    if (auto frame = loader->latestFrame()) job.frame = std::move(*frame);
  }
  // The composite of the same frame again would take a lane from the one the playhead waits for
  // and the processor from its decode.
  PausedDraw drawn{job.project,
                   job.package ? std::optional(job.package->url) : std::nullopt,
                   job.canvas,
                   job.frame ? job.frame->screen : nullptr,
                   job.frame ? job.frame->camera : nullptr,
                   job.frame ? job.frame->cameraMatte : nullptr,
                   job.frame ? std::optional(job.frame->time) : std::nullopt,
                   job.frame ? std::optional(job.frame->sourceTime) : std::nullopt};
  if (pausedDraw_ == drawn) return;
  pausedDraw_ = std::move(drawn);
  if (job.frame) composer_->state(job.frame->time, 1.0 / 60.0, job.state);
  render_->submit(std::move(job));
  pausedJobNumber_ = render_->submitted();
}

std::optional<PreviewController::PausedJob> PreviewController::lastPausedJob() const {
  if (!pausedDraw_) return std::nullopt;
  return PausedJob{pausedJobNumber_, pausedDraw_->frameTime};
}

std::uint64_t PreviewController::pictureChanges() const {
  return render_ ? render_->images().pictureChanges() : 0;
}

bool PreviewController::withNewestImage(const std::function<void(const PixelBuffer&)>& paint) const {
  if (!render_ || imageSerial_.get() == 0) return false;
  return render_->images().withFront(paint);
}

std::optional<PixelBuffer> PreviewController::snapshot() const {
  if (loadError_.get() || editingCrop_.get()) return std::nullopt;
  std::optional<PixelBuffer> copy;
  withNewestImage([&](const PixelBuffer& picture) { copy = picture; });
  return copy;
}

double PreviewController::playbackTime() const {
  if (startHeldUntil_) return playbackStartTime_;
  const double t = now() - playbackStart_ + playbackStartTime_;
  return project_.get() ? std::min(t, PresentationTime::presentationDuration(*project_.get())) : t;
}

void PreviewController::frameDecoded() {
  bumpRevision();
  if (isPlaying_.get()) return feedAhead(playbackTime());
  // The paused playhead's new frame is handed in now rather than at the view's next refresh,
  // which then finds it handed in; a controller that never drew waits for its view.
  if (pausedDraw_) draw();
}

void PreviewController::prepareScrub() {
  const auto& loader = loader_.get();
  if (scrubPrepared_ || !loader || !project_.get() || isPlaying_.get()) return;
  scrubPrepared_ = true;
  loader->prepareScrub(FrameClock::at(*project_.get(), time_->get()).sourceTime);
}

void PreviewController::restartAhead() {
  nextAheadDecode_ = nextAheadDraw_ = -1;
  // The pictures drawn ahead come between: the paused playhead's is drawn again.
  pausedDraw_.reset();
  if (render_) render_->dropAhead();
  if (loader_.get()) loader_.get()->dropAhead();
}

void PreviewController::tellPlaybackClock() {
  if (!render_) return;
  if (!isPlaying_.get() || startHeldUntil_) return render_->setPlayback(std::nullopt);
  render_->setPlayback(PreviewRenderThread::Playback{services_.clock ? services_.clock : &hostClock(),
                                                     playbackStart_ - playbackStartTime_, kFinishWithin});
}

std::int64_t PreviewController::framesAhead() const {
  const double drawing = render_ ? render_->drawSeconds() : 0.0;
  const auto refreshes = static_cast<std::int64_t>(std::ceil(std::min(drawing, 60.0) / kClockInterval));
  return std::clamp(refreshes + kLeadMargin, kFramesAhead, kMaxFramesAhead);
}

void PreviewController::feedAhead(double time) {
  const auto& loader = loader_.get();
  if (!hasRenderer_ || !render_ || !loader || !project_.get() || !composer_ || !renderDocument_) return;
  const DemoProject& project = *project_.get();
  const double rate = 1.0 / kClockInterval;
  const double duration = PresentationTime::presentationDuration(project);
  const auto current = static_cast<std::int64_t>(std::floor(time * rate + 1e-6));
  const auto last = static_cast<std::int64_t>(std::ceil(duration * rate - 1e-6)) - 1;
  // Frames whose time has passed are not drawn any more: playback drops them rather than falls
  // behind.
  nextAheadDraw_ = std::max(nextAheadDraw_, current);
  nextAheadDecode_ = std::max(nextAheadDecode_, nextAheadDraw_);
  for (; nextAheadDecode_ <= std::min(current + framesAhead(), last); ++nextAheadDecode_) {
    const double at = static_cast<double>(nextAheadDecode_) / rate;
    loader->requestAhead(at, FrameClock::at(project, at).sourceTime);
  }
  const Size2 canvas = proxyCanvas(project);
  for (; nextAheadDraw_ < nextAheadDecode_; ++nextAheadDraw_) {
    const double at = static_cast<double>(nextAheadDraw_) / rate;
    auto frame = loader->takeAhead(at);
    if (!frame) break;
    PreviewRenderThread::Job job;
    job.canvas = canvas;
    job.project = renderDocument_;
    job.package = package_.get();
    job.due = at;
    composer_->state(at, kClockInterval, job.state);
    job.frame = std::move(*frame);
    render_->submit(std::move(job));
  }
}

std::optional<PreviewImages::Shows> PreviewController::shownPicture() const {
  if (!render_ || imageSerial_.get() == 0) return std::nullopt;
  return render_->images().front();
}

void PreviewController::waitForRenderThread() const {
  if (render_) render_->waitUntilIdle();
}

void PreviewController::waitForWarmUp() const {
  if (!render_) return;
  // A lane hands the warm-up its document before it counts its job finished.
  render_->waitUntilIdle();
  if (const PreviewWarmUp* warmUp = render_->documentWarmUp()) warmUp->waitUntilIdle();
}

}  // namespace vx

namespace vx {

PreviewController::RenderCounts PreviewController::renderCounts() const {
  if (!render_) return {};
  const PreviewRenderThread::StepTimes steps = render_->stepTimes();
  return {render_->submitted(), render_->rendered(), render_->dropped(), render_->newFrames(),
          render_->late(),      render_->coldJobs(), steps.jobs,         steps.upload,
          steps.composite,      steps.readBack};
}

}  // namespace vx
