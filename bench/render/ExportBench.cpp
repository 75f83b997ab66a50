// Movie export of a two-second 720p30 project with a zoom, the pointer, a caption, one blur and one
// mask redaction: the whole export in frames a second for H.264, HEVC and ProRes (and H.264 of the
// same project at 1080p), each stage of a frame timed on its own (decode with the conversion to
// BGRA, upload, GPU, read-back, conversion and encoding), and in the same run the ffmpeg tool
// encoding the same recording alone at the same preset and bit rate: the floor, whose ratio each
// export reports ("over_floor", and the program's closing table with the per-step split).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fmt/format.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "bench/support/FloorTable.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/media/MovieWriter.h"
#include "render/Compose/FrameComposer.h"
#include "render/Export/Exporter.h"
#include "render/Export/MovieSettings.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/Source/VideoFrameSource.h"

namespace vx::ExportBenches {
namespace {

constexpr int kFPS = 30;
constexpr double kSeconds = 2;
constexpr std::int64_t kBitRate = 8'000'000;

struct Fixture {
  int width, height;
  std::filesystem::path folder;
  ProjectPackage package;
  DemoProject project;

  explicit Fixture(int pictureHeight)
      : width(pictureHeight * 16 / 9),
        height(pictureHeight),
        folder(std::filesystem::temp_directory_path() /
               fmt::format("vexmara-export-bench-{}-{}", ::getpid(), pictureHeight)),
        package(folder / "bench.recproj") {
    std::filesystem::create_directories(package.assetsURL());
    const auto movie = package.assetURL("screen.mov");
    const std::string command = fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r={}:d={} -c:v libx264 -preset veryfast "
        "-pix_fmt yuv420p "
        "-colorspace bt709 '{}'",
        width, height, kFPS, kSeconds, movie.string());
    if (std::system(command.c_str()) != 0) std::abort();
    project.sourceSize = project.canvas = {width, height};
    project.timeline = Timeline("screen.mov", kSeconds);
    project.assetDurations["screen.mov"] = kSeconds;
    for (int i = 0; i < kSeconds * 60; ++i) {
      const double t = i / 60.0;
      project.metadata.cursorSamples.mutate().push_back({t, {0.3 + 0.2 * t, 0.4 + 0.1 * t}});
    }
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = 0.2;
    project.zoomEvents.push_back(zoom);
    project.captions.isEnabled = true;
    project.captions.cues.mutate().push_back(
        CaptionCue(UUID::random(), 0, kSeconds, "Click Export to finish the video", {}));
    project.overlays.push_back(Overlay(UUID::random(), OverlayKind::blur({0.1, 0.1, 0.25, 0.1}, 12), 0,
                                       kSeconds, {0.5, 0.5}, 0.05, RGBAColor::white(), std::nullopt,
                                       OverlayAnimation::none, OverlayAnimation::none, 0, false));
    project.redactions.push_back(RedactionTrack(
        UUID::random(), SensitiveKind::email, "a•••@b.c", "hash", "screen.mov", 0, kSeconds,
        {{0, {0.6, 0.7, 0.2, 0.05}}, {kSeconds, {0.6, 0.7, 0.2, 0.05}}}, RedactionStyle::mask, true, true));
    project.export_ = ExportSettings({width, height}, kFPS, VideoCodecChoice::h264, ExportContainer::mp4,
                                     ContentFit::fit, kBitRate, false, std::nullopt, false);
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// The project at 720p (the benchmark's second argument 1) or 1080p, made once each.
Fixture& fixture(std::int64_t height) {
  static Fixture hd(720);
  if (height == 720) return hd;
  static Fixture fullHD(1080);
  return fullHD;
}

const VideoCodecChoice kCodecs[] = {VideoCodecChoice::h264, VideoCodecChoice::hevc,
                                    VideoCodecChoice::proRes422};
const char* const kCodecNames[] = {"H.264", "HEVC", "ProRes 422"};

ExportSettings settingsFor(const Fixture& f, int codec) {
  ExportSettings s = f.project.export_;
  s.codec = kCodecs[codec];
  s.container = s.codec == VideoCodecChoice::proRes422 ? ExportContainer::mov : ExportContainer::mp4;
  return s;
}

bench::FloorTable::Row& exportRow(int codec, std::int64_t height) {
  return bench::floorTable().row(
      fmt::format("export-{}-{}", codec, height),
      fmt::format("2 s {}p30 {} export with zoom, pointer, caption, blur, mask", height, kCodecNames[codec]),
      "ms per frame", "ffmpeg decode + the same encoder alone");
}

// The whole export, renderer made once per run.
void BM_ExportMovie(benchmark::State& st) {
  Fixture& f = fixture(st.range(1));
  const ExportSettings settings = settingsFor(f, static_cast<int>(st.range(0)));
  const auto out = f.folder / (settings.container == ExportContainer::mov ? "out.mov" : "out.mp4");
  std::int64_t frames = 0;
  double wall = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto exporter = Exporter::make(f.project, f.package, settings);
    if (!exporter) {
      st.SkipWithError("no renderer");
      return;
    }
    st.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto written = (*exporter)->exportTo(out);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!written) st.SkipWithError(written.error().message().c_str());
    frames += FrameClock::frameCount(kFPS, kSeconds);
    st.PauseTiming();
    exporter->reset();
    st.ResumeTiming();
  }
  st.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  st.SetLabel(fmt::format("{} {}p", kCodecNames[st.range(0)], st.range(1)));
  auto& row = exportRow(static_cast<int>(st.range(0)), st.range(1));
  row.ours = wall * 1e3 / static_cast<double>(std::max<std::int64_t>(frames, 1));
  bench::FloorTable::count(st, row);
}
// Codec and picture height: every codec at 720p, H.264 at 1080p.
void codecsAndSizes(benchmark::internal::Benchmark* b) {
  b->Args({0, 720})->Args({1, 720})->Args({2, 720})->Args({0, 1080});
}

// The ffmpeg tool encoding the same recording alone, at the same preset and bit rate (ProRes:
// the same profile, no bit rate), one thread set as our encoder sets it.
void BM_FFmpegEncodeAlone(benchmark::State& st) {
  Fixture& f = fixture(st.range(1));
  const int codec = static_cast<int>(st.range(0));
  const char* encoder[] = {"-c:v libx264 -preset veryfast -profile:v high",
                           "-c:v libx265 -preset superfast -profile:v main -x265-params log-level=error",
                           "-c:v prores_ks -profile:v standard -pix_fmt yuv422p10le"};
  const std::string rate = codec == 2 ? "" : fmt::format("-b:v {} -g {}", kBitRate, 2 * kFPS);
  const auto out = f.folder / (codec == 2 ? "ffmpeg.mov" : "ffmpeg.mp4");
  const std::string command =
      fmt::format("ffmpeg -nostdin -v error -y -i '{}' {} {} '{}'", f.package.assetURL("screen.mov").string(),
                  encoder[codec], rate, out.string());
  std::int64_t frames = 0;
  double wall = 0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) st.SkipWithError("ffmpeg failed");
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames += FrameClock::frameCount(kFPS, kSeconds);
  }
  st.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  st.SetLabel(fmt::format("{} {}p", kCodecNames[codec], st.range(1)));
  exportRow(codec, st.range(1)).floor = wall * 1e3 / static_cast<double>(std::max<std::int64_t>(frames, 1));
}
// The floor first, so that each export's counters carry its ratio.
BENCHMARK(BM_FFmpegEncodeAlone)
    ->Apply(codecsAndSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ExportMovie)->Apply(codecsAndSizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Each stage of the video pass on its own, in the order a frame goes through them, on one thread
// (the export overlaps decoding and encoding with the rest), each GPU step ending in a finish so
// that it carries only its own work: milliseconds per frame for decoding (with the conversion the
// source makes), upload, composite (every pass of the frame), the 4:2:0 planes pass, read-back,
// and the wait for the writer. Each run draws every frame once before it times them, so that the
// programs made for the frames' paths (compiled when a path is first seen, a second or more each
// on llvmpipe) are not counted in the frame they first appear in. The third argument 1 hands the renderer the decoder's planes, as
// the export does; 0 the BGRA picture converted on the CPU, as it did before. The fourth argument
// 1 leaves out the blur and the redaction, so that the composite reads the planes itself rather
// than the region effects' converted picture.
void BM_ExportStages(benchmark::State& st) {
  using Clock = std::chrono::steady_clock;
  Fixture& f = fixture(st.range(1));
  const int kWidth = f.width, kHeight = f.height;
  auto made = GLRenderer::make();
  if (!made) {
    st.SkipWithError("no renderer");
    return;
  }
  GLRenderer& renderer = **made;
  const ExportSettings settings = settingsFor(f, static_cast<int>(st.range(0)));
  DemoProject project = f.project;
  project.export_ = settings;
  const bool withoutRegions = st.range(3) == 1;
  if (withoutRegions) {
    project.overlays.clear();
    project.redactions.clear();
  }
  FrameComposer composer(project, Size2{kWidth, kHeight}, settings.fit);
  auto into = renderer.makeTexture(kWidth, kHeight);
  auto screen = renderer.makeTexture(kWidth, kHeight);
  auto luma = renderer.makeTexture(kWidth, kHeight, gpu::PixelFormat::r8);
  auto cb = renderer.makeTexture(kWidth / 2, kHeight / 2, gpu::PixelFormat::r8);
  auto cr = renderer.makeTexture(kWidth / 2, kHeight / 2, gpu::PixelFormat::r8);
  const bool fromPlanes = st.range(2) == 1;
  (void)renderer.makePixelBufferPool({kWidth, kHeight});
  // H.264 and HEVC frames go through the GPU's 4:2:0 pass, as in the export; ProRes is read back
  // as BGRA.
  std::optional<PlanarConversion> planar;
  if (settings.codec != VideoCodecChoice::proRes422) {
    if (auto made = PlanarConversion::make(renderer.device())) planar = std::move(*made);
  }
  const auto out = f.folder / "stages.mov";
  double decode = 0, upload = 0, composite = 0, planes = 0, readBack = 0, encode = 0;
  std::int64_t frames = 0;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : st) {
    auto source = VideoFrameSource::open(f.package.assetURL("screen.mov"));
    auto writer = makeMovieFileWriter(out, MovieSettings::fileOptions(settings));
    if (!source || !writer ||
        !(*writer)->addVideoInput(MovieSettings::videoSettings(settings, {kWidth, kHeight})) ||
        !(*writer)->startWriting()) {
      st.SkipWithError("could not start");
      return;
    }
    (*writer)->startSession(MediaTime::make(0, kFPS));
    FrameState state;
    const std::int64_t total = FrameClock::frameCount(kFPS, kSeconds);
    st.PauseTiming();
    for (std::int64_t n = 0; n < total; ++n) {
      const double t = static_cast<double>(n) / kFPS;
      composer.state(t, 1.0 / kFPS, state);
      (void)renderer.render(state, project, *screen, nullptr, nullptr, nullptr, nullptr, *into, true);
      if (fromPlanes) {
        const ScreenPlanes planes{*luma, *cb, *cr, YCbCrConversion::rows(DecodedPlanes::Matrix::bt709, false)};
        (void)renderer.render(state, project, planes, nullptr, nullptr, nullptr, nullptr, *into, true);
      }
    }
    composer = FrameComposer(project, Size2{kWidth, kHeight}, settings.fit);
    st.ResumeTiming();
    for (std::int64_t n = 0; n < total; ++n) {
      const double t = static_cast<double>(n) / kFPS;
      auto t0 = Clock::now();
      std::optional<SourcePicture> picture;
      if (fromPlanes) {
        if (auto read = (*source)->framePlanes(t)) picture = std::move(*read);
      } else if (auto read = (*source)->frame(t)) {
        picture = SourcePicture{nullptr, std::move(*read)};
      }
      auto t1 = Clock::now();
      std::optional<ScreenPlanes> shown;
      if (picture && picture->planes) {
        const DecodedPlanes& p = *picture->planes;
        (void)luma->upload(p.plane(0), p.bytesPerRow[0]);
        (void)cb->upload(p.plane(1), p.bytesPerRow[1]);
        (void)cr->upload(p.plane(2), p.bytesPerRow[2]);
        shown.emplace(ScreenPlanes{*luma, *cb, *cr, YCbCrConversion::rows(p.matrix, p.fullRange)});
      } else if (picture && picture->picture) {
        (void)screen->upload(picture->picture->bytes, picture->picture->bytesPerRow);
      }
      (void)renderer.device().finish();
      auto t2 = Clock::now();
      composer.state(t, 1.0 / kFPS, state);
      if (shown) {
        (void)renderer.render(state, project, *shown, nullptr, nullptr, nullptr, nullptr, *into, true);
      } else {
        (void)renderer.render(state, project, *screen, nullptr, nullptr, nullptr, nullptr, *into, true);
      }
      auto t3 = Clock::now();
      VideoSample sample{nullptr, MediaTime::make(n, kFPS), MediaTime::make(1, kFPS)};
      auto t4 = t3;
      if (planar) {
        (void)planar->draw(*into);
        (void)renderer.device().finish();
        t4 = Clock::now();
        if (auto read = planar->readPlanes()) sample.planar = std::move(*read);
      } else {
        auto buffer = renderer.dequeuePixelBuffer();
        (void)renderer.copy(*into, **buffer);
        sample.image = std::move(*buffer);
      }
      auto t5 = Clock::now();
      // Conversion and encoding run on the writer's thread, overlapped with the next frame: this
      // is the time the pass waits for the writer to take the frame (BM_FFmpegEncodeAlone gives
      // the encoder's own cost).
      (*writer)->waitUntilReadyForVideo(std::chrono::seconds(10));
      (void)(*writer)->appendVideo(sample);
      auto t6 = Clock::now();
      decode += ms(t1 - t0);
      upload += ms(t2 - t1);
      composite += ms(t3 - t2);
      planes += ms(t4 - t3);
      readBack += ms(t5 - t4);
      encode += ms(t6 - t5);
      ++frames;
    }
    std::promise<MovieWriter::Status> done;
    (*writer)->finishWriting(MediaTime::make(total, kFPS), [&](MovieWriter::Status s) { done.set_value(s); });
    done.get_future().wait();
  }
  const double n = static_cast<double>(std::max<std::int64_t>(frames, 1));
  st.counters["decode_ms"] = decode / n;
  st.counters["upload_ms"] = upload / n;
  st.counters["composite_ms"] = composite / n;
  st.counters["planes_ms"] = planes / n;
  st.counters["readback_ms"] = readBack / n;
  st.counters["writer_wait_ms"] = encode / n;
  const double frame = (upload + composite + planes + readBack) / n;
  st.counters["frame_ms"] = frame;
  bench::floorTable().note(fmt::format(
      "per-step split, {} {}p from {}{}: upload {:.2f} ms, composite {:.2f} ms, planes {:.2f} ms, "
      "read-back {:.2f} ms = {:.2f} ms a frame (beside it: decode {:.2f} ms, writer wait {:.2f} ms)",
      kCodecNames[st.range(0)], st.range(1), fromPlanes ? "planes" : "BGRA",
      withoutRegions ? ", no region effects" : "", upload / n, composite / n, planes / n, readBack / n, frame,
      decode / n, encode / n));
  st.SetLabel(fmt::format("{} {}p{}{}", kCodecNames[st.range(0)], st.range(1), fromPlanes ? " planes" : " BGRA",
                          withoutRegions ? ", no region effects" : ""));
}
// Codec, picture height, the screen picture's form and the region effects: H.264 at 720p and
// 1080p from BGRA and from planes, with and without region effects at 720p, and the other codecs
// from planes at 720p.
void stagesCases(benchmark::internal::Benchmark* b) {
  b->Args({0, 720, 0, 0})->Args({0, 720, 1, 0})->Args({0, 720, 0, 1})->Args({0, 720, 1, 1});
  b->Args({0, 1080, 0, 0})->Args({0, 1080, 1, 0})->Args({1, 720, 1, 0})->Args({2, 720, 1, 0});
}
BENCHMARK(BM_ExportStages)
    ->Apply(stagesCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace vx::ExportBenches
