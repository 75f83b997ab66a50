// The live preview's hot paths: frames on llvmpipe at 1280×720 and 1920×1080 proxies, playing
// (exact frames of a 1080p60 H.264 recording with privacy covers on) with frames drawn and dropped
// and the time from draw() to the finished picture; scrubbing (a seek every 16 ms, alone and beside
// an export, and without the covers for its floor), each request's wait until its frame is shown; every
// canvas-drag step's update(project:) on the one-hour project; the mix of a ten-minute,
// three-track project; and the time from play() to the first sound handed to PulseAudio. Playing in
// real time at the 1280×720 proxy (the playback clock following the wall clock, a refresh every
// 1/60 s drawing as the preview view does) reports recording frames shown a second, refreshes that
// showed the same recording frame as the one before, and how long draw() held the main thread, beside its
// floor in the same run: the ffmpeg tool decoding the recording and scaling it to the proxy as fast as it
// can.
//
// The cores argument is 2 (the process is held to two cores, llvmpipe told to use two threads)
// or 0 (all). Run under scripts/with-services for the sound server and the GPU.

#include <benchmark/benchmark.h>

#include <sched.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/Preview/GLPreviewViewCoordinator.h"
#include "app/Preview/MixAudioSource.h"
#include "app/Preview/PreviewController.h"
#include "bench/support/FloorTable.h"
#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchFolder.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/ThreadPriority.h"
#include "render/Audio/AudioMixer.h"
#include "render/Export/Exporter.h"
#include "render/Source/PreviewFrameLoader.h"
#include "tests/support/ManualPreviewTimers.h"

namespace vx::PreviewBenches {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Holds the calling thread (and the threads it starts) to `cores` cores; 0 leaves all.
class CoreLimit {
 public:
  explicit CoreLimit(int cores) {
    sched_getaffinity(0, sizeof(saved_), &saved_);
    if (cores <= 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    sched_setaffinity(0, sizeof(set), &set);
    setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 1);
  }
  ~CoreLimit() {
    sched_setaffinity(0, sizeof(saved_), &saved_);
    unsetenv("LP_NUM_THREADS");
  }

 private:
  cpu_set_t saved_;
};

// A 1080p60 H.264 recording of ten seconds, made once.
const fs::path& recording1080p60() {
  static const fs::path movie = [] {
    const fs::path folder = bench::runFolder();
    const fs::path file = folder / "recording.mov";
    if (!fs::exists(file)) {
      const std::string command =
          "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=60:duration=10 -c:v libx264 "
          "-preset veryfast -g 60 -pix_fmt yuv420p '" +
          file.string() + "'";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    return file;
  }();
  return movie;
}

DemoProject coveredProject() {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Bench";
  p.sourceSize = {1920, 1080};
  p.timeline = Timeline("recording.mov", 10);
  p.assetDurations = {{"recording.mov", 10}};
  p.export_.size = {1920, 1080};
  p.export_.fps = 60;
  for (int i = 0; i < 4; ++i) {
    RedactionTrack track;
    track.id = UUID::random();
    track.kind = SensitiveKind::apiKey;
    track.start = 0;
    track.end = 10;
    track.keyframes = {RedactionKeyframe{0, NormalizedRect{0.1 + 0.2 * i, 0.2, 0.15, 0.05}},
                       RedactionKeyframe{10, NormalizedRect{0.1 + 0.2 * i, 0.7, 0.15, 0.05}}};
    track.style = i % 2 ? RedactionStyle::blur : RedactionStyle::mask;
    p.redactions.push_back(track);
  }
  return p;
}

struct PreviewRig {
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  bench::ScratchFolder scratch{"preview-bench"};
  fs::path folder = scratch.path();
  std::unique_ptr<PreviewController> controller;
  std::vector<double> latencies;  // seconds from draw() to the finished picture

  explicit PreviewRig(std::int64_t proxy, bool covered = true) {
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    // As the application's preview: each lane makes its GPU programs before the first job.
    services.warmsRenderer = true;
    controller = std::make_unique<PreviewController>(std::move(services));
    const ProjectPackage package{folder / "Bench.recproj"};
    (void)package.createDirectories();
    std::error_code linked;
    fs::create_hard_link(recording1080p60(), package.assetURL("recording.mov"), linked);
    if (linked) fs::copy_file(recording1080p60(), package.assetURL("recording.mov"), linked);
    bool loaded = false;
    DemoProject project = coveredProject();
    if (!covered) project.redactions.clear();
    controller->load(std::move(project), package, [&] { loaded = true; });
    main.runUntil([&] { return loaded; }, std::chrono::seconds(60));
    // The proxy's long side follows the box at scale 1.
    controller->setPreviewSize(static_cast<double>(proxy), static_cast<double>(proxy) * 9 / 16, 1);
  }

  // Draws and measures until the picture is finished.
  void drawAndWait() {
    const std::uint64_t before = controller->imageSerial();
    const auto start = Clock::now();
    controller->draw();
    controller->waitForRenderThread();
    main.runPending();
    if (controller->imageSerial() != before)
      latencies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
};

void reportLatencies(benchmark::State& state, std::vector<double> latencies,
                     const PreviewController& controller) {
  const auto counts = controller.renderCounts();
  state.counters["drawn"] = static_cast<double>(counts.rendered);
  state.counters["dropped"] = static_cast<double>(counts.dropped);
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2] * 1e3;
  state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)] * 1e3;
}

// Playing: every frame of the recording exactly, drawn as soon as it is decoded.
void BM_PreviewPlaying(benchmark::State& state) {
  if (recording1080p60().empty()) return state.SkipWithError("ffmpeg could not make the recording");
  const CoreLimit limit(static_cast<int>(state.range(1)));
  PreviewRig rig(state.range(0));
  if (!rig.controller->hasRenderer() || !rig.controller->loader())
    return state.SkipWithError("no renderer or movie");
  int frame = 0;
  for (auto _ : state) {
    const double t = (frame++ % 540) / 60.0;
    rig.controller->seek(t);
    // Ask for the frame, wait for its decode, then draw it.
    rig.controller->draw();
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      const auto latest = rig.controller->loader()->latestFrame();
      if (latest && std::abs(latest->time - t) < 1e-9 && latest->isExact) break;
      rig.main.runUntil([] { return false; }, std::chrono::milliseconds(1));
    }
    rig.drawAndWait();
  }
  state.SetItemsProcessed(state.iterations());
  reportLatencies(state, rig.latencies, *rig.controller);
}
// Every core first: see BM_PreviewScrubbing's registration.
BENCHMARK(BM_PreviewPlaying)
    ->ArgsProduct({{1280, 1920}, {0, 2}})
    ->ArgNames({"proxy", "cores"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

bench::FloorTable::Row& realTimeRow(bool covered) {
  return bench::floorTable().row(covered ? "preview-720-covered" : "preview-720",
                                 fmt::format("preview playing a 1080p60 recording at the 1280×720 proxy{}",
                                             covered ? ", four privacy covers (two blurred)" : ""),
                                 "ms per picture shown", "ffmpeg decode + scale to 1280×720, ms per frame");
}

// Four seconds of playback in real time from the start of the recording, after one picture has
// been drawn. The clock waits after play() until the first frames drawn ahead are ready and the
// first of them is on screen (the renderers' programs are made when a path is first drawn): frames
// a second and refreshes without a new frame count from the refresh after it, and "start_ms" is
// that wait. The argument 1 puts the privacy covers
// over the recording.
void BM_PreviewPlayingRealTime(benchmark::State& state) {
  constexpr int kRefreshes = 240;
  constexpr auto kRefresh = std::chrono::nanoseconds(1'000'000'000 / 60);
  if (recording1080p60().empty()) return state.SkipWithError("ffmpeg could not make the recording");
  const bool covered = state.range(0) == 1;
  PreviewRig rig(1280, covered);
  if (!rig.controller->hasRenderer() || !rig.controller->loader())
    return state.SkipWithError("no renderer or movie");
  // From the first frame of playback on screen: frames shown, refreshes without a new one, seconds.
  double shown = 0, missed = 0, wall = 0, startWait = 0;
  std::vector<double> blocked;  // seconds each draw() held the main thread
  for (auto _ : state) {
    rig.controller->seek(0);
    rig.drawAndWait();
    const auto counts = rig.controller->renderCounts();
    const auto origin = Clock::now();
    const auto clockAt = rig.clock.now();
    const auto follow = [&] {
      rig.clock.set(clockAt + std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin));
      rig.timers.fireDue();
      rig.main.runPending();
    };
    GLPreviewViewCoordinator coordinator;
    const auto decodedBefore = rig.controller->loader()->decodeTimes();
    rig.controller->play();
    // The recording's time of the picture on screen at the refresh before.
    std::optional<double> shownBefore;
    std::optional<Clock::time_point> firstShown;
    auto next = origin;
    for (int refresh = 0; refresh < kRefreshes; ++refresh) {
      next += kRefresh;
      // The main thread between refreshes: the clock, its timers and the work posted to it.
      while (Clock::now() < next) {
        follow();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      follow();
      if (coordinator.shouldDraw(rig.controller->isPlaying(), rig.controller->time(),
                                 rig.controller->revision())) {
        const auto before = Clock::now();
        rig.controller->draw();
        blocked.push_back(std::chrono::duration<double>(Clock::now() - before).count());
      }
      // What this refresh puts on screen: a frame of the recording other than the refresh before's,
      // or not.
      const auto picture = rig.controller->shownPicture();
      const std::optional<double> onScreen = picture ? picture->sourceTime : std::nullopt;
      // Playback begins with the first frame drawn ahead on screen (the clock waits for it). That
      // refresh is compared with none: the picture before it is the paused playhead's, of the same
      // frame when it was drawn at the start's time.
      if (!firstShown && picture && picture->due)
        firstShown = Clock::now();
      else if (firstShown)
        (onScreen && onScreen != shownBefore ? shown : missed) += 1;
      shownBefore = onScreen;
    }
    const auto end = Clock::now();
    wall += std::chrono::duration<double>(end - firstShown.value_or(end)).count();
    startWait = std::max(startWait, std::chrono::duration<double>(firstShown.value_or(end) - origin).count());
    rig.controller->pause();
    rig.controller->waitForRenderThread();
    rig.main.runPending();
    const auto after = rig.controller->renderCounts();
    state.counters["render_dropped"] = static_cast<double>(after.dropped - counts.dropped);
    // Where a frame's time goes on its lane, on average (the lanes draw at once).
    if (const double jobs = static_cast<double>(after.drawnJobs - counts.drawnJobs); jobs > 0) {
      state.counters["lane_upload_ms"] = (after.uploadSeconds - counts.uploadSeconds) / jobs * 1e3;
      state.counters["lane_composite_ms"] = (after.compositeSeconds - counts.compositeSeconds) / jobs * 1e3;
      state.counters["lane_readback_ms"] = (after.readBackSeconds - counts.readBackSeconds) / jobs * 1e3;
    }
    const auto decoded = rig.controller->loader()->decodeTimes();
    if (decoded.frames > decodedBefore.frames)
      state.counters["decode_ms"] = (decoded.seconds - decodedBefore.seconds) /
                                    static_cast<double>(decoded.frames - decodedBefore.frames) * 1e3;
  }
  const double fps = wall > 0 ? shown / wall : 0;
  state.counters["start_ms"] = startWait * 1e3;
  state.counters["shown_fps"] = fps;
  state.counters["refreshes_without_new_picture"] = missed;
  std::sort(blocked.begin(), blocked.end());
  const double longest = blocked.empty() ? 0 : blocked.back() * 1e3;
  state.counters["draw_median_ms"] = blocked.empty() ? 0 : blocked[blocked.size() / 2] * 1e3;
  state.counters["draw_longest_ms"] = longest;
  auto& row = realTimeRow(covered);
  row.ours = fps > 0 ? 1e3 / fps : 0;
  // A draw() that hands its job over returns in well under a millisecond, one that waits for the
  // GPU takes a picture's time (more than a refresh here); half a refresh leaves room for the
  // scheduler of a busy machine.
  constexpr double kNoWaitMs = 8;
  row.extra = fmt::format(
      "60 fps, none missed, draw() never waits ({:.1f} fps, {:g} missed, longest draw() {:.1f} ms; first "
      "frame {:.0f} ms after play)",
      fps, missed, longest, startWait * 1e3);
  row.extraHolds = fps >= 59 && missed == 0 && longest < kNoWaitMs;
  bench::FloorTable::count(state, row);
}

void BM_FFmpegDecodeToProxy(benchmark::State& state) {
  if (recording1080p60().empty()) return state.SkipWithError("ffmpeg could not make the recording");
  const std::string command =
      "ffmpeg -nostdin -v error -i '" + recording1080p60().string() + "' -vf scale=1280:720 -f null -";
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  // The recording: ten seconds at 60 fps.
  const double frames = 600.0 * static_cast<double>(state.iterations());
  state.counters["fps"] = frames / wall;
  for (const bool covered : {false, true}) realTimeRow(covered).floor = wall * 1e3 / frames;
}
BENCHMARK(BM_FFmpegDecodeToProxy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PreviewPlayingRealTime)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("covers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// An export of the rig's recording running over and over on its own thread until stopped, as the
// application's export job runs beside the editor: at the background priority, which the exporter's
// threads take from it.
class BusyExport {
 public:
  BusyExport(const DemoProject& project, const ProjectPackage& package, const fs::path& folder) {
    thread_ = std::jthread([this, project, package, out = folder / "busy.mp4"](std::stop_token stop) {
      ThreadPriority::lowerCallingThread(ThreadPriority::kBackgroundSteps);
      while (!stop.stop_requested()) {
        auto exporter = Exporter::make(project, package);
        if (!exporter) return;
        {
          std::lock_guard lock(mutex_);
          running_ = exporter->get();
        }
        if (!stop.stop_requested()) (void)(*exporter)->exportTo(out);
        std::lock_guard lock(mutex_);
        running_ = nullptr;
      }
    });
  }
  ~BusyExport() {
    thread_.request_stop();
    {
      std::lock_guard lock(mutex_);
      if (running_ != nullptr) running_->cancel();
    }
    thread_.join();
  }
  BusyExport(const BusyExport&) = delete;
  BusyExport& operator=(const BusyExport&) = delete;

 private:
  std::mutex mutex_;
  Exporter* running_ = nullptr;
  std::jthread thread_;
};

// Scrubbing: the playhead moves to another frame at every 16 ms refresh, and the preview draws
// when what it shows changed, as the preview view does. Every request counts, from its seek until a
// finished picture shows the frame the loader delivered for it or for a later request (a request
// overtaken by the next one ends with the newer picture). After the last request the scrub ends
// and the refreshes go on until every request is answered. The argument export 1 runs an export of
// the same recording beside it. The recording has a key frame every second: the requests whose
// nearest key frame no earlier request had (the first pass over the recording, before the preview
// has kept any key-frame picture there) are reported apart as "first_near_key".
void BM_PreviewScrubbing(benchmark::State& state) {
  constexpr auto kRefresh = std::chrono::microseconds(16'667);
  constexpr auto kPatience = std::chrono::seconds(5);
  if (recording1080p60().empty()) return state.SkipWithError("ffmpeg could not make the recording");
  const CoreLimit limit(static_cast<int>(state.range(1)));
  PreviewRig rig(state.range(0), state.range(3) == 1);
  if (!rig.controller->hasRenderer() || !rig.controller->loader())
    return state.SkipWithError("no renderer or movie");
  std::optional<BusyExport> exporting;
  if (state.range(2) == 1)
    exporting.emplace(*rig.controller->project(), ProjectPackage{rig.folder / "Bench.recproj"}, rig.folder);
  struct Request {
    double time = 0;
    Clock::time_point asked;
    std::uint64_t job = 0;  // the first picture that answers it; 0 until one is handed in
    std::optional<double> waited;
    bool firstNearKey = false;
  };
  std::set<double> keysNear;
  std::vector<Request> requests;
  GLPreviewViewCoordinator coordinator;
  // The newest job for the paused playhead handed in, by the view's refresh or by the controller
  // when a frame was decoded: it answers the latest request for its frame's time and every
  // unanswered one before it.
  const auto credit = [&] {
    const auto handed = rig.controller->lastPausedJob();
    if (!handed || !handed->frameTime) return;
    for (std::size_t k = requests.size(); k-- > 0;) {
      if (std::abs(requests[k].time - *handed->frameTime) > 1e-9) continue;
      for (std::size_t j = 0; j <= k; ++j)
        if (requests[j].job == 0) requests[j].job = handed->number;
      break;
    }
  };
  const auto refresh = [&] {
    if (!coordinator.shouldDraw(false, rig.controller->time(), rig.controller->revision())) return;
    rig.controller->draw();
    credit();
  };
  const auto untilNextRefresh = [&](Clock::time_point until) {
    while (Clock::now() < until) {
      rig.main.runUntil([] { return false; }, std::chrono::milliseconds(1));
      credit();
      const auto shown = rig.controller->shownPicture();
      if (!shown) continue;
      for (Request& r : requests) {
        if (!r.waited && r.job != 0 && shown->job >= r.job)
          r.waited = std::chrono::duration<double>(Clock::now() - r.asked).count();
      }
    }
  };
  // The editor shows its first picture before a scrub begins.
  rig.main.runUntil([&] { return rig.controller->loader()->latestFrame().has_value(); }, kPatience);
  refresh();
  rig.controller->waitForRenderThread();
  rig.main.runPending();
  rig.controller->setScrubbing(true);
  int step = 0;
  auto next = Clock::now();
  for (auto _ : state) {
    // Frames of the 60 fps recording, 0.37 s apart.
    const double t = std::round(std::fmod(step++ * 0.37, 9.5) * 60) / 60;
    rig.controller->seek(t);
    requests.push_back({.time = t,
                        .asked = Clock::now(),
                        .job = 0,
                        .waited = std::nullopt,
                        .firstNearKey = keysNear.insert(std::round(t)).second});
    refresh();
    next += kRefresh;
    untilNextRefresh(next);
  }
  rig.controller->setScrubbing(false);
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline &&
         std::ranges::any_of(requests, [](const Request& r) { return !r.waited; })) {
    // The settle timer's clock follows the refreshes.
    rig.clock.advance(kRefresh);
    rig.timers.fireDue();
    refresh();
    untilNextRefresh(Clock::now() + kRefresh);
  }
  exporting.reset();
  rig.controller->waitForRenderThread();
  rig.main.runPending();
  std::vector<double> waits, firstWaits;
  for (const Request& r : requests) {
    const double waited = r.waited.value_or(std::chrono::duration<double>(kPatience).count());
    waits.push_back(waited);
    if (r.firstNearKey) firstWaits.push_back(waited);
  }
  std::sort(waits.begin(), waits.end());
  std::sort(firstWaits.begin(), firstWaits.end());
  const auto share = [](const std::vector<double>& sorted, double f) {
    return sorted.empty() ? 0
                          : sorted[std::min(sorted.size() - 1,
                                            static_cast<std::size_t>(f * static_cast<double>(sorted.size())))] *
                                1e3;
  };
  state.counters["median_ms"] = share(waits, 0.5);
  state.counters["p95_ms"] = share(waits, 0.95);
  state.counters["first_near_key"] = static_cast<double>(firstWaits.size());
  state.counters["first_near_key_median_ms"] = share(firstWaits, 0.5);
  state.counters["longest_ms"] = waits.empty() ? 0 : waits.back() * 1e3;
  state.counters["requests"] = static_cast<double>(requests.size());
  state.counters["unanswered"] =
      static_cast<double>(std::ranges::count_if(requests, [](const Request& r) { return !r.waited; }));
  const auto counts = rig.controller->renderCounts();
  state.counters["drawn"] = static_cast<double>(counts.rendered);
  state.counters["dropped"] = static_cast<double>(counts.dropped);
  // Where a request's time goes: a frame's decode, a picture's steps on its lane.
  if (const auto decoded = rig.controller->loader()->decodeTimes(); decoded.frames > 0)
    state.counters["decode_ms"] = decoded.seconds / static_cast<double>(decoded.frames) * 1e3;
  if (const double jobs = static_cast<double>(counts.drawnJobs); jobs > 0) {
    state.counters["lane_upload_ms"] = counts.uploadSeconds / jobs * 1e3;
    state.counters["lane_composite_ms"] = counts.compositeSeconds / jobs * 1e3;
    state.counters["lane_readback_ms"] = counts.readBackSeconds / jobs * 1e3;
  }
}
// The covers argument 0 takes the privacy covers off: the floor of the same scrub. The cases held to
// two cores come last: threads started during one (the queues', llvmpipe's) keep its two cores for
// the rest of the run, and the cases on every core after them measured up to twice their time.
BENCHMARK(BM_PreviewScrubbing)
    ->ArgsProduct({{1280, 1920}, {0}, {0, 1}, {1}})
    ->Args({1280, 0, 0, 0})
    ->Args({1280, 0, 1, 0})
    ->ArgsProduct({{1280, 1920}, {2}, {0, 1}, {1}})
    ->ArgNames({"proxy", "cores", "export", "covers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(180);

// Every step of a canvas drag: an edited one-hour document, both composers rebuilt reusing the
// previous ones.
void BM_PreviewUpdateHourLong(benchmark::State& state) {
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  PreviewController::Services services;
  services.clock = &clock;
  services.timers = &timers;
  services.mainQueue = &main;
  services.makesRenderer = false;
  PreviewController controller(std::move(services));
  DemoProject project = bench::hourLongProject();
  controller.update(project);
  int step = 0;
  for (auto _ : state) {
    // A drag of the first zoom's centre, as the loupe handle writes it.
    project.zoomEvents.front().center = UnitPoint2{0.3 + 0.0001 * (step % 1000), 0.4};
    ++step;
    controller.update(project);
  }
}
BENCHMARK(BM_PreviewUpdateHourLong)->Unit(benchmark::kMillisecond);

// A ten-minute project with three tracks of clips.
struct TenMinuteMix {
  bench::ScratchFolder scratch{"preview-mix-bench"};
  fs::path folder = scratch.path();
  ProjectPackage package{folder / "Mix.recproj"};
  DemoProject project;
  bool made = true;  // whether ffmpeg made every sound file

  TenMinuteMix() {
    (void)package.createDirectories();
    for (const char* name : {"voice.wav", "music.wav", "system.wav"}) {
      const std::string command = std::string("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=") +
                                  (name[0] == 'v'   ? "220"
                                   : name[0] == 'm' ? "440"
                                                    : "880") +
                                  ":sample_rate=48000:duration=60 '" + package.assetURL(name).string() + "'";
      made = std::system(command.c_str()) == 0 && made;
    }
    project.timeline = Timeline("recording.mov", 600);
    project.assetDurations = {
        {"recording.mov", 600}, {"voice.wav", 60}, {"music.wav", 60}, {"system.wav", 60}};
    const std::pair<AudioRole, const char*> tracks[] = {{AudioRole::microphone, "voice.wav"},
                                                        {AudioRole::music, "music.wav"},
                                                        {AudioRole::system, "system.wav"}};
    for (const auto& [role, asset] : tracks) {
      std::vector<AudioClip> clips;
      for (int i = 0; i < 10; ++i) clips.emplace_back(UUID::random(), asset, i * 60.0, 0, 60, 1, 0.1, 0.1, 1);
      project.audioTracks.emplace_back(UUID::random(), role, std::move(clips), 1);
    }
  }
};

void BM_PreviewMixPreparation(benchmark::State& state) {
  TenMinuteMix mix;
  if (!mix.made) return state.SkipWithError("ffmpeg could not make the sound files");
  for (auto _ : state) {
    auto built = AudioMixer(mix.project, mix.package).build();
    if (!built) return state.SkipWithError(built.error().message().c_str());
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(BM_PreviewMixPreparation)->Unit(benchmark::kMillisecond);

// From play() until the player has handed its first sound to the server (its start seek's
// completion), at a playhead five minutes in.
void BM_PreviewPlayToFirstSound(benchmark::State& state) {
  if (!std::getenv("PULSE_SERVER") && !std::getenv("VEXMARA_TEST_PULSE"))
    return state.SkipWithError("no sound server (run under scripts/with-services)");
  TenMinuteMix mix;
  if (!mix.made) return state.SkipWithError("ffmpeg could not make the sound files");
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  Clock::time_point firstSound{};
  bool heard = false;
  // The real player, with its seek completions timed as they arrive.
  class TimedPlayer final : public SeekableAudioPlayer {
   public:
    TimedPlayer(std::unique_ptr<SeekableAudioPlayer> inner, Clock::time_point& at, bool& heard)
        : inner_(std::move(inner)), at_(at), heard_(heard) {}
    void seek(double seconds, std::function<void(bool)> completion) override {
      inner_->seek(seconds, [this, completion](bool finished) {
        at_ = Clock::now();
        heard_ = true;
        if (completion) completion(finished);
      });
    }
    void play() override { inner_->play(); }
    void pause() override { inner_->pause(); }
    double currentTime() const override { return inner_->currentTime(); }
    bool isReady() const override { return inner_->isReady(); }

   private:
    std::unique_ptr<SeekableAudioPlayer> inner_;
    Clock::time_point& at_;
    bool& heard_;
  };
  PreviewController::Services services;
  services.clock = &clock;
  services.timers = &timers;
  services.mainQueue = &main;
  services.makesRenderer = false;
  services.makePlayer = [&](AudioMixer::Result result) -> std::unique_ptr<SeekableAudioPlayer> {
    auto inner = makePulseSeekableAudioPlayer(std::make_shared<MixAudioSource>(std::move(result)), main);
    if (!inner) return nullptr;
    return std::make_unique<TimedPlayer>(std::move(inner), firstSound, heard);
  };
  PreviewController controller(std::move(services));
  // No picture is needed: a recording that does not open still has its sound prepared.
  if (FILE* file = std::fopen(mix.package.assetURL("recording.mov").c_str(), "w")) {
    std::fputs("no movie", file);
    std::fclose(file);
  }
  bool loaded = false;
  controller.load(mix.project, mix.package, [&] { loaded = true; });
  main.runUntil([&] { return loaded && controller.hasAudioPlayer(); }, std::chrono::seconds(120));
  if (!controller.hasAudioPlayer()) return state.SkipWithError("no player");
  for (auto _ : state) {
    controller.seek(300);
    heard = false;
    const auto start = Clock::now();
    controller.play();
    main.runUntil([&] { return heard; }, std::chrono::seconds(30));
    state.SetIterationTime(std::chrono::duration<double>(firstSound - start).count());
    controller.pause();
  }
}
BENCHMARK(BM_PreviewPlayToFirstSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace vx::PreviewBenches
