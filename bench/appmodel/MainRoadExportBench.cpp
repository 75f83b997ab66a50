// The main road's export stage on a 10-second 1080p60 desktop recording, as the recorder makes it:
// the project built from it and Auto Polished through the model, then exported to an MP4 through
// the model's export job with the real exporter (its own GPU renderer, llvmpipe here) at the X
// preset (H.264 1080p30) and at 720p, and once more with nothing drawn over the picture (no margin,
// frame, zoom, pointer or captions). Beside them in the same run, the floor: the ffmpeg tool
// decoding the same recording and encoding it at the export's 30 fps with libx264 at the
// exporter's preset, profile, bit rate and key-frame interval (scaled to 720p for that size). The
// polished 1080p export goes once more as ProRes 422 in a QuickTime movie, beside the ffmpeg tool
// encoding the same recording at 30 fps with prores_ks at the same profile and 10-bit 4:2:2. Each
// reports seconds of export per second of video, frames a second, the processor time it took
// (all its threads, per second of video: where the wall-clock ratio comes from a floor that leaves
// cores idle, this one shows the work done) and the pages its threads first touched (minor page
// faults, per second of video: memory mapped and cleared for the export); the exports also report
// how many times the floor they take, and the program ends with the table of those ratios
// (bench/support/FloorTable.h).
//
// The recording is not recorded under an X server (that is slow and needs the test services):
// ffmpeg's lavfi sources make a desktop (an editor window whose code scrolls now and then, a small
// video playing in it, on a plain background with a top bar), encoded H.264 at the recorder's bit
// rate and key-frame interval for 60 fps, and the metadata holds a pointer path at 60 Hz that
// glides between targets and clicks at them (four clicks in the first ten seconds, then a pause,
// now and then a double click; each click with its application and window, as the recorder notes
// them) and keystrokes: a word typed after every third click, a shortcut now and then. The model
// builds it as after a recording stops: Auto Polish places a zoom over the clicks that follows the
// pointer (as it does for a real recording of a few clicks in a row) and smooths the cursor, and
// the new recording's background and frame are on.
//
// VEXMARA_BENCH_ROAD_SECONDS (2–600) changes the recording's length; the duration used is printed
// and is in each benchmark's label.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "bench/support/FloorTable.h"
#include "bench/support/ScratchModel.h"
#include "capture/CaptureResult.h"
#include "capture/SegmentWriter.h"
#include "core/Project/ExportPreset.h"
#include "platform/dispatch/LargeAllocations.h"
#include "platform/dispatch/ThreadPriority.h"
#include "render/Export/FrameClock.h"
#include "render/Export/MovieSettings.h"

namespace vx::MainRoadExportBenches {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr Size2 kScreen{1920, 1080};
// The export's rate (the X preset's) and the recorder's.
constexpr int kFPS = 30;
constexpr int kRecordingFPS = 60;
constexpr double kDefaultSeconds = 10;
constexpr double kMaxSeconds = 600;
// The first click comes after 1.2 s (kFirstClick): a shorter recording has none for Auto Polish to
// follow.
constexpr double kMinSeconds = 2;
constexpr const char* kSecondsVariable = "VEXMARA_BENCH_ROAD_SECONDS";
// The libx264 preset of our encoder, for recordings and exports alike
// (platform/media/ffmpeg/FFmpegVideoEncoder.cpp).
constexpr const char* kX264Preset = "veryfast";
// llvmpipe takes about a second for a 1080p frame: ten minutes of recording stay within bounds.
constexpr auto kPatience = std::chrono::hours(24);

double recordingSeconds() {
  const char* text = std::getenv(kSecondsVariable);
  if (!text || !*text) return kDefaultSeconds;
  double seconds = 0;
  const char* end = text + std::char_traits<char>::length(text);
  const auto [stop, error] = std::from_chars(text, end, seconds);
  if (error != std::errc() || stop != end || !(seconds >= kMinSeconds && seconds <= kMaxSeconds)) {
    fmt::print(stderr, "{}={} is not {}–{} seconds; using {} s\n", kSecondsVariable, text, kMinSeconds,
               kMaxSeconds, kDefaultSeconds);
    return kDefaultSeconds;
  }
  return seconds;
}

// Places a person points at on a desktop: a menu, buttons, a text field, a list, a dialog's OK.
constexpr std::array<UnitPoint2, 8> kTargets{{{0.06, 0.03},
                                              {0.32, 0.22},
                                              {0.71, 0.26},
                                              {0.48, 0.52},
                                              {0.22, 0.68},
                                              {0.83, 0.61},
                                              {0.58, 0.84},
                                              {0.91, 0.93}}};
// The focused window, and the applications the clicks go to in turn.
constexpr NormalizedRect kWindow{0.17, 0.17, 0.67, 0.67};
constexpr std::array<const char*, 3> kApplications{"org.gnome.TextEditor", "code", "org.gnome.Nautilus"};
// Seconds from one click to the next, in turn: a few quick steps, then a pause to read or talk.
// The pauses are long enough for the zoom to end between them; the first steps are four clicks in
// the first ten seconds, as in a short recording of a real session.
constexpr std::array<double, 6> kClickGaps{1.9, 2.3, 1.7, 8.0, 2.5, 9.0};
constexpr double kFirstClick = 1.2;
constexpr double kGlide = 0.8;
constexpr double kPointerRate = 60;
constexpr double kKeyEvery = 0.14;
constexpr int kWordLength = 9;

double easeInOut(double x) { return x * x * (3 - 2 * x); }

template <typename T, std::size_t N>
const T& inTurn(const std::array<T, N>& items, std::size_t k) {
  return items[k % N];
}

std::vector<double> clickTimes(double seconds) {
  std::vector<double> times;
  for (double t = kFirstClick; t < seconds; t += inTurn(kClickGaps, times.size())) times.push_back(t);
  return times;
}

// The pointer, clicks and keystrokes of `seconds` of desktop work: the pointer glides to each click's
// target and rests there, and a word is typed after every third click, saved with ⌘S now and then.
RecordingMetadata desktopWork(double seconds) {
  RecordingMetadata metadata(seconds, kScreen, 1);
  const std::vector<double> times = clickTimes(seconds);
  std::vector<CursorSample> path;
  const int samples = static_cast<int>(seconds * kPointerRate);
  for (int i = 0; i <= samples; ++i) {
    const double t = i / kPointerRate;
    const auto next = static_cast<std::size_t>(std::ranges::lower_bound(times, t) - times.begin());
    const UnitPoint2 from = next == 0 ? UnitPoint2{0.5, 0.5} : inTurn(kTargets, next - 1);
    const UnitPoint2 to = next == times.size() ? from : inTurn(kTargets, next);
    const double untilClick = next == times.size() ? kGlide : times[next] - t;
    const double along = untilClick >= kGlide ? 0 : easeInOut(1 - untilClick / kGlide);
    // A hand at rest still trembles a little.
    const double tremble = 0.0015 * std::sin(t * 7.3);
    path.push_back(
        {t, {from.x + (to.x - from.x) * along + tremble, from.y + (to.y - from.y) * along - tremble}});
  }
  metadata.cursorSamples = path;

  std::vector<ClickEvent> clicks;
  std::vector<KeystrokeEvent> keys;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double t = times[k];
    clicks.emplace_back(UUID::random(), t, inTurn(kTargets, k), MouseButton::left, k % 5 == 4, false,
                        std::nullopt, std::string(inTurn(kApplications, k / 4)), kWindow);
    if (k % 3 != 1) continue;
    for (int c = 0; c < kWordLength && t + 0.5 + c * kKeyEvery < seconds; ++c)
      keys.emplace_back(UUID::random(), t + 0.5 + c * kKeyEvery, std::vector<std::string>{"a"}, false);
    const double save = t + 0.5 + kWordLength * kKeyEvery + 0.3;
    if (k % 2 == 0 && save < seconds)
      keys.emplace_back(UUID::random(), save, std::vector<std::string>{"⌘", "S"}, true);
  }
  metadata.clicks = clicks;
  metadata.keystrokes = keys;
  return metadata;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const fs::path& path) {
  std::string out = "'";
  for (const char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Text for the editor window: numbered lines of code-like words, indented now and then, varied by a
// fixed pseudo-random sequence so that every run shows the same text.
std::string codeLines() {
  constexpr std::array<const char*, 12> kWords{"const auto", "return", "if (frame.time > t)", "writer.append(sample);",
                                               "// the next slot", "double t = 0;", "render(state);", "}",
                                               "queue.async([&] {", "settings.size", "case Kind::zoom:", "break;"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 16) % below;
  };
  std::string text;
  for (int i = 1; i <= 240; ++i) {
    text += fmt::format("{:4d}  {}", i, std::string(4 * next(4), ' '));
    for (std::uint32_t w = 0, words = 1 + next(5); w < words; ++w) text += fmt::format("{} ", kWords[next(12)]);
    text += '\n';
  }
  return text;
}

constexpr const char* kMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

bool writeText(const fs::path& file, const std::string& text) {
  std::FILE* out = std::fopen(file.c_str(), "w");
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

// The screen movie as the recorder writes it (H.264 at its bit rate and key-frame interval, in
// presentation order, BT.709) of a desktop: a dark background with a top bar, an editor window with
// a file list and code that scrolls a few lines every 2.5 s, and a small video playing in one
// corner of it. Without the monospace font the window shows no text.
bool makeScreenMovie(const fs::path& movie, double seconds) {
  const VideoSettings recorder = SegmentWriter::videoSettings(kScreen, kRecordingFPS, false);
  const fs::path code = movie.parent_path() / "code.txt";
  const fs::path files = movie.parent_path() / "files.txt";
  std::error_code noFont;
  const bool text = fs::exists(kMonoFont, noFont) && writeText(code, codeLines()) &&
                    writeText(files, "Project\n  src\n    Exporter.cpp\n    MovieExport.cpp\n    GLRenderer.cpp\n"
                                     "  tests\n  bench\nREADME.md\nCMakeLists.txt\n");
  const std::string codeText =
      text ? fmt::format("drawtext=fontfile={}:textfile={}:x=600:y='236-66*floor(t/2.5)':fontsize=16:"
                         "fontcolor=0x24292e:line_spacing=6,",
                         kMonoFont, code.string())
           : "";
  const std::string filesText =
      text ? fmt::format(",drawtext=fontfile={}:textfile={}:x=336:y=232:fontsize=16:fontcolor=0x3b4252:"
                         "line_spacing=8",
                         kMonoFont, files.string())
           : "";
  const std::string graph = fmt::format(
      "color=c=0x2e3440:s={}x{}:r={}:d={}[desk];testsrc2=s=400x224:r={}:d={}[clip];"
      "[desk]drawbox=x=320:y=180:w=1280:h=720:color=0xf4f4f4:t=fill,{}"
      "drawbox=x=0:y=0:w=1920:h=180:color=0x2e3440:t=fill,drawbox=x=1600:y=0:w=320:h=1080:color=0x2e3440:t=fill,"
      "drawbox=x=0:y=900:w=1920:h=180:color=0x2e3440:t=fill,drawbox=x=0:y=0:w=1920:h=32:color=0x1f232b:t=fill,"
      "drawbox=x=320:y=180:w=1280:h=36:color=0xd8d8d8:t=fill,drawbox=x=320:y=216:w=260:h=684:color=0xe8e8ec:t=fill"
      "{}[window];[window][clip]overlay=x=1180:y=660:shortest=1,format=yuv420p[v]",
      kScreen.width, kScreen.height, kRecordingFPS, seconds, kRecordingFPS, seconds, codeText, filesText);
  return run(fmt::format(
      "ffmpeg -nostdin -v error -y -filter_complex \"{}\" -map '[v]' -c:v libx264 -preset {} "
      "-profile:v high -b:v {} -g {} -bf 0 -color_primaries bt709 -color_trc bt709 -colorspace bt709 {}",
      graph, kX264Preset, recorder.compression.averageBitRate, recorder.compression.maxKeyFrameInterval,
      quoted(movie)));
}

enum class Codec : std::int64_t { h264, proRes };

// The export sheet's choice for the recording: the 1080p30 preset at `height` (1080 or 720) lines,
// as an H.264 MP4 or a ProRes 422 QuickTime movie.
ExportSettings roadExportSettings(std::int64_t height, Codec codec = Codec::h264) {
  ExportSettings settings(ExportPreset::x(), false);
  const bool proRes = codec == Codec::proRes;
  settings.container = proRes ? ExportContainer::mov : ExportContainer::mp4;
  settings.codec = proRes ? VideoCodecChoice::proRes422 : VideoCodecChoice::h264;
  settings.size = {height * 16 / 9, height};
  return settings;
}

// Processor seconds, user and system, of this process's threads or of its children that ended.
double processorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The system's share of them.
double kernelSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

// Pages first touched (minor page faults) by this process's threads or by its children that ended.
double pagesTouched(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// Seconds of export per second of video, processor seconds (all, and the system's) and pages first
// touched per second of video, and frames a second.
double report(benchmark::State& state, double elapsed, double processor, double kernel, double pages,
              std::int64_t frames, std::string_view what) {
  const double videoSeconds = static_cast<double>(frames) / kFPS;
  state.counters["export_s_per_video_s"] = elapsed / videoSeconds;
  state.counters["cpu_s_per_video_s"] = processor / videoSeconds;
  state.counters["kernel_s_per_video_s"] = kernel / videoSeconds;
  state.counters["page_faults_per_video_s"] = pages / videoSeconds;
  state.counters["fps"] = static_cast<double>(frames) / elapsed;
  state.counters["frames"] = static_cast<double>(frames);
  state.SetLabel(
      fmt::format("{}, {} s of the 1080p{} recording at {} fps", what, videoSeconds, kRecordingFPS, kFPS));
  return elapsed / videoSeconds;
}

enum class Look : std::int64_t { polished, plain };

constexpr const char* kFloorIs = "ffmpeg decode + libx264 veryfast, same bit rate";
constexpr const char* kProResFloorIs = "ffmpeg decode + prores_ks, same profile";

// Cores this process may run on (taskset).
int coresGiven() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
  return CPU_COUNT(&set);
}

// The targets: a polished 1080p export within 1.2 times the floor, a polished 720p one within 1.5
// times, a plain one within 1.1 times, a ProRes one within the floor; on two cores or fewer, where
// the composite and the encoder share what little there is, a polished 1080p one within twice the
// floor.
double targetRatio(std::int64_t height, Look look, Codec codec) {
  if (codec == Codec::proRes) return 1.0;
  if (look == Look::plain) return 1.1;
  if (height != kScreen.height) return 1.5;
  const int cores = coresGiven();
  return cores > 0 && cores <= 2 ? 2.0 : 1.2;
}

bench::FloorTable::Row& tableRow(std::int64_t height, Look look, Codec codec = Codec::h264) {
  const bool plain = look == Look::plain;
  const bool proRes = codec == Codec::proRes;
  return bench::floorTable().row(
      fmt::format("road-{}-{}{}", height, plain ? "plain" : "polished", proRes ? "-prores" : ""),
      fmt::format("{} {}p30 {} export", plain ? "plain (nothing drawn over the picture)" : "polished", height,
                  proRes ? "ProRes 422" : "H.264"),
      "s of export per s of video", proRes ? kProResFloorIs : kFloorIs, targetRatio(height, look, codec));
}

// The recording, and a model with the project built from it open; made once for the run.
struct Road : bench::ScratchModel {
  double seconds = recordingSeconds();
  fs::path recording = folder / "recording.mov";
  std::optional<std::string> failure;
  // The document as built and polished: each export starts from it, whatever ran before.
  std::optional<DemoProject> polished;

  Road() : ScratchModel("main-road-bench") {
    fmt::print(stderr, "Main road export: a {} s 1920×1080 recording at {} fps in {}, on {} cores\n", seconds,
               kRecordingFPS, folder.string(), coresGiven());
    std::error_code staging;
    if (!folder.empty()) fs::create_directories(model->stagingFolder(), staging);
    if (folder.empty() || staging) {
      failure = "no scratch folder";
      return;
    }
    const auto start = Clock::now();
    if (!makeScreenMovie(recording, seconds)) {
      failure = "ffmpeg could not make the recording";
      return;
    }
    const auto made = Clock::now();

    const CaptureResult result(recording, std::nullopt, std::nullopt, desktopWork(seconds), kScreen, seconds,
                               kRecordingFPS);
    std::optional<std::expected<void, ProjectPackageError>> built;
    model->recordingRoad().buildProject(result, DemoMode::desktopApp, [&](auto outcome) { built = outcome; });
    if (!main.runUntil([&] { return built.has_value(); },
                       std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::minutes(10)))) {
      failure = "the build did not end";
    } else if (!*built) {
      failure = built->error().message();
    } else if (!model->lastReport.get() || model->lastReport.get()->clicksDetected == 0) {
      failure = "Auto Polish found no clicks";
    } else {
      const auto secondsOf = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
      fmt::print(stderr,
                 "Recording made in {:.1f} s, built and polished through the model in {:.1f} s: {} zooms\n",
                 secondsOf(made - start), secondsOf(Clock::now() - made),
                 model->document().project->value().zoomEvents.size());
      for (const ZoomEvent& z : model->document().project->value().zoomEvents)
        fmt::print(stderr, "  zoom {:.2f}–{:.2f} s ×{:.2f}{}\n", z.start, z.end(), z.scale,
                   z.followsCursor ? ", following the pointer" : "");
      polished = model->document().project->value();
    }
  }
};

Road& road() {
  // The application's allocation policy (app/main.cpp), set before the model's threads start: the
  // road measured is the application's, large buffers mapped and unmapped on their own.
  static const bool appAllocations = (LargeAllocations::mapEachLargeBuffer(), true);
  (void)appAllocations;
  static Road r;
  return r;
}

// Nothing drawn over the picture: the recording edge to edge, without zooms, pointer, click
// effects or captions (a click's ripple is drawn with the pointer hidden too).
void makePlain(DemoProject& p) {
  p.screen = ScreenStyle::flat();
  p.zoomEvents.clear();
  p.overlays.clear();
  p.layoutCues.clear();
  p.cameraMoves.clear();
  p.intro.reset();
  p.outro.reset();
  p.cursor.isVisible = false;
  p.cursor.clickEffect = ClickEffect::none;
  p.captions.isEnabled = false;
  p.metadata.keystrokes = {};
}

// The export job as the export sheet starts it, until its completion is back on the main thread.
// Arguments: the picture height, the look (0 polished, 1 plain) and the codec (0 H.264 in an MP4,
// 1 ProRes 422 in a QuickTime movie). Each sets the document to its
// look first: with the runs interleaved at random, a plain run may come before a polished one.
void BM_MainRoadExport(benchmark::State& state) {
  Road& r = road();
  if (r.failure) {
    state.SkipWithError(r.failure->c_str());
    return;
  }
  AppModel& m = *r.model;
  const std::int64_t height = state.range(0);
  const auto look = static_cast<Look>(state.range(1));
  const auto codec = static_cast<Codec>(state.range(2));
  m.document().edit(look == Look::plain ? "Plain" : "Polished", [&](DemoProject& p) {
    p = *r.polished;
    if (look == Look::plain) makePlain(p);
  });
  const ExportSettings settings = roadExportSettings(height, codec);
  const fs::path movie = r.folder / (codec == Codec::proRes ? "export.mov" : "export.mp4");
  std::int64_t frames = 0;
  Subscription watch = m.exporting().exportProgress.subscribe([&](const std::optional<ExportProgress>& p) {
    if (p) frames = std::max(frames, p->totalFrames);
  });
  double elapsed = 0, processor = 0, kernel = 0, pages = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double processorBefore = processorSeconds(RUSAGE_SELF);
    const double kernelBefore = kernelSeconds(RUSAGE_SELF);
    const double pagesBefore = pagesTouched(RUSAGE_SELF);
    bool exported = false;
    m.exporting().export_(settings, movie, [&] { exported = true; });
    if (!r.main.runUntil([&] { return exported; },
                         std::chrono::duration_cast<std::chrono::milliseconds>(kPatience))) {
      state.SkipWithError("the export did not end");
      return;
    }
    elapsed += std::chrono::duration<double>(Clock::now() - start).count();
    processor += processorSeconds(RUSAGE_SELF) - processorBefore;
    kernel += kernelSeconds(RUSAGE_SELF) - kernelBefore;
    pages += pagesTouched(RUSAGE_SELF) - pagesBefore;
    if (m.messages().errorMessage.get() || m.exporting().exportedURL.get() != movie) {
      state.SkipWithError(m.messages().errorMessage.get().value_or("no file was written").c_str());
      return;
    }
  }
  if (frames <= 0) {
    state.SkipWithError("the export reported no frames");
    return;
  }
  auto& row = tableRow(height, look, codec);
  row.addOurs(report(state, elapsed, processor, kernel, pages, frames,
                     fmt::format("{} {}p{}", look == Look::plain ? "plain" : "polished", height,
                                 codec == Codec::proRes ? " ProRes 422" : "")));
  bench::FloorTable::count(state, row);
}

// Runs `command` (the ffmpeg tool) once an iteration and reports it; seconds of it per second of video.
// The tool runs at the export's priority (its job lowers its threads, ProjectExport.cpp): on a
// machine busy with other work both then get the same share of the cores.
double timeFloor(benchmark::State& state, const Road& r, const std::string& command, std::string_view what) {
  const std::string lowered = fmt::format("nice -n {} {}", ThreadPriority::kBackgroundSteps, command);
  double elapsed = 0, processor = 0, kernel = 0, pages = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const double processorBefore = processorSeconds(RUSAGE_CHILDREN);
    const double kernelBefore = kernelSeconds(RUSAGE_CHILDREN);
    const double pagesBefore = pagesTouched(RUSAGE_CHILDREN);
    if (!run(lowered)) {
      state.SkipWithError("ffmpeg failed");
      return 0;
    }
    elapsed += std::chrono::duration<double>(Clock::now() - start).count();
    processor += processorSeconds(RUSAGE_CHILDREN) - processorBefore;
    kernel += kernelSeconds(RUSAGE_CHILDREN) - kernelBefore;
    pages += pagesTouched(RUSAGE_CHILDREN) - pagesBefore;
  }
  return report(state, elapsed, processor, kernel, pages, FrameClock::frameCount(kFPS, r.seconds), what);
}

// The ffmpeg tool decoding the recording and encoding it alone at the exporter's preset, profile,
// bit rate and key-frame interval, at `height` lines; the table sets each export beside it.
void BM_FFmpegLibx264SamePreset(benchmark::State& state) {
  Road& r = road();
  if (r.failure) {
    state.SkipWithError(r.failure->c_str());
    return;
  }
  const std::int64_t height = state.range(0);
  const ExportSettings settings = roadExportSettings(height);
  const VideoSettings video = MovieSettings::videoSettings(settings, settings.size);
  const std::string scale = height == kScreen.height
                                ? ""
                                : fmt::format("-vf scale={}:{}", settings.size.width, settings.size.height);
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -i {} -r {} {} -c:v libx264 -preset {} -profile:v high -b:v {} -g {} {}",
      quoted(r.recording), settings.fps, scale, kX264Preset, video.compression.averageBitRate,
      video.compression.maxKeyFrameInterval, quoted(r.folder / "ffmpeg.mp4"));
  const double floor = timeFloor(state, r, command, fmt::format("floor {}p", height));
  for (const Look look : {Look::polished, Look::plain})
    if (height == kScreen.height || look == Look::polished) tableRow(height, look).addFloor(floor);
}

// The ffmpeg tool decoding the recording and encoding it alone with prores_ks at 30 fps, at the
// exporter's profile ("standard": ProRes 422 itself) and 10-bit 4:2:2, into a QuickTime movie.
void BM_FFmpegProResKsSameProfile(benchmark::State& state) {
  Road& r = road();
  if (r.failure) {
    state.SkipWithError(r.failure->c_str());
    return;
  }
  const ExportSettings settings = roadExportSettings(kScreen.height, Codec::proRes);
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -i {} -r {} -c:v prores_ks -profile:v standard -vendor apl0 "
      "-pix_fmt yuv422p10le {}",
      quoted(r.recording), settings.fps, quoted(r.folder / "ffmpeg.mov"));
  const double floor = timeFloor(state, r, command, "floor 1080p ProRes 422");
  tableRow(kScreen.height, Look::polished, Codec::proRes).addFloor(floor);
}

BENCHMARK(BM_FFmpegLibx264SamePreset)
    ->Arg(1080)
    ->Arg(720)
    ->ArgName("height")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_FFmpegProResKsSameProfile)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MainRoadExport)
    ->Args({1080, 0, 0})
    ->Args({720, 0, 0})
    ->Args({1080, 1, 0})
    ->Args({1080, 0, 1})
    ->ArgNames({"height", "plain", "prores"})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace vx::MainRoadExportBenches
