// Movie export of a two-second 720p30 project with a zoom, the pointer, a caption, one blur and one
// mask redaction: the whole export in frames a second for H.264, HEVC and ProRes (and H.264 of the
// same project at 1080p), each stage of a frame timed on its own (decode with the conversion to
// BGRA, upload, GPU, read-back, conversion and encoding), the output stage both ways side by side
// (the composite writing the encoder's planes, or a BGRA picture and a pass of its own), and in
// the same run the ffmpeg tool encoding the same recording alone at the same preset and bit rate:
// the floor, whose ratio each export reports ("over_floor", and the program's closing table with
// the per-step split).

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
// on llvmpipe) are not counted in the frame they first appear in. The third argument 1 hands the renderer the
// decoder's planes, as the export does; 0 the BGRA picture converted on the CPU, as it did before. The fourth
// argument 1 leaves out the blur and the redaction, so that the composite reads the planes itself rather than
// the region effects' converted picture. The fifth argument 1 has the composite write the encoder's planes
// itself (the camera, pointer and layers drawn as BGRA and turned into planes only where they fall: all of it
// counted in the composite, planes_ms 0); 0 draws the whole BGRA picture and turns it into planes by a pass
// of its own. ProRes goes through its 4:2:2 10-bit planes as H.264 and HEVC through 4:2:0.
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
  const bool compositesPlanes = st.range(4) == 1;
  renderer.setCompositesPlanes(compositesPlanes);
  const auto format = settings.codec == VideoCodecChoice::proRes422 ? PlanarPicture::Format::yuv422p10
                                                                    : PlanarPicture::Format::yuv420p8;
  std::optional<PlanarConversion> planar;
  if (auto made = PlanarConversion::make(renderer.device(), format)) planar = std::move(*made);
  if (!planar) {
    st.SkipWithError("no planes pass");
    return;
  }
  auto outputPlanes = planar->planes(kWidth, kHeight);
  if (!outputPlanes) {
    st.SkipWithError("no planes");
    return;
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
      (void)renderer.render(state, project, {.screen = &*screen}, *into, true);
      const ScreenPlanes planes{*luma, *cb, *cr, YCbCrConversion::rows(DecodedPlanes::Matrix::bt709, false)};
      if (fromPlanes) {
        (void)renderer.render(state, project, {.screenPlanes = &planes}, *into, true);
      }
      if (compositesPlanes) {
        (void)renderer.renderPlanes(
            state, project,
            {.screen = fromPlanes ? nullptr : &*screen, .screenPlanes = fromPlanes ? &planes : nullptr},
            *outputPlanes, *into, true);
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
      if (compositesPlanes) {
        (void)renderer.renderPlanes(
            state, project, {.screen = shown ? nullptr : &*screen, .screenPlanes = shown ? &*shown : nullptr},
            *outputPlanes, *into, true);
      } else if (shown) {
        (void)renderer.render(state, project, {.screenPlanes = &*shown}, *into, true);
      } else {
        (void)renderer.render(state, project, {.screen = &*screen}, *into, true);
      }
      auto t3 = Clock::now();
      VideoSample sample{nullptr, MediaTime::make(n, kFPS), MediaTime::make(1, kFPS)};
      if (!compositesPlanes) {
        (void)planar->draw(*into);
        (void)renderer.device().finish();
      }
      auto t4 = Clock::now();
      if (auto read = planar->readPlanes()) sample.planar = std::move(*read);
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
  st.counters["gpu_ms"] = (composite + planes) / n;
  const double frame = (upload + composite + planes + readBack) / n;
  st.counters["frame_ms"] = frame;
  bench::floorTable().note(fmt::format(
      "per-step split, {} {}p from {}{}{}: upload {:.2f} ms, composite {:.2f} ms, planes {:.2f} ms, "
      "read-back {:.2f} ms = {:.2f} ms a frame (beside it: decode {:.2f} ms, writer wait {:.2f} ms)",
      kCodecNames[st.range(0)], st.range(1), fromPlanes ? "planes" : "BGRA",
      withoutRegions ? ", no region effects" : "", compositesPlanes ? ", composite writes planes" : ", planes pass",
      upload / n, composite / n, planes / n, readBack / n, frame, decode / n, encode / n));
  st.SetLabel(fmt::format("{} {}p{}{}{}", kCodecNames[st.range(0)], st.range(1),
                          fromPlanes ? " planes" : " BGRA", withoutRegions ? ", no region effects" : "",
                          compositesPlanes ? ", composite writes planes" : ", planes pass"));
}
// Codec, picture height, the screen picture's form, the region effects and the output: H.264 at
// 720p and 1080p from BGRA and from planes, with and without region effects at 720p, and the other
// codecs from planes at 720p; each with the planes written by a pass of their own and by the
// composite, side by side.
void stagesCases(benchmark::internal::Benchmark* b) {
  const std::int64_t cases[][4] = {{0, 720, 0, 0},  {0, 720, 1, 0},  {0, 720, 0, 1},
                                   {0, 720, 1, 1},  {0, 1080, 0, 0}, {0, 1080, 1, 0},
                                   {0, 1080, 1, 1}, {1, 720, 1, 0},  {2, 720, 1, 0}};
  for (const auto& c : cases) {
    for (std::int64_t output : {0, 1}) b->Args({c[0], c[1], c[2], c[3], output});
  }
}
BENCHMARK(BM_ExportStages)
    ->Apply(stagesCases)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The output stage of a frame both ways, side by side on the same frames so that both meet the
// same load of a shared machine: the composite drawing the BGRA picture and a pass of its own
// turning it into planes (then a finish), against the composite writing the planes itself (then a
// finish); frame by frame, the order swapped every frame. Milliseconds of GPU time per frame each
// way and their ratio (below 1: writing the planes in the composite is faster). Arguments: codec,
// picture height, the screen picture's form (1: the decoder's planes), and the region effects
// (1: left out).
void BM_PlanesOutputSideBySide(benchmark::State& st) {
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
  if (st.range(3) == 1) {
    project.overlays.clear();
    project.redactions.clear();
  }
  const bool fromPlanes = st.range(2) == 1;
  const auto format = settings.codec == VideoCodecChoice::proRes422 ? PlanarPicture::Format::yuv422p10
                                                                    : PlanarPicture::Format::yuv420p8;
  auto planar = PlanarConversion::make(renderer.device(), format);
  auto into = renderer.makeTexture(kWidth, kHeight);
  auto screen = renderer.makeTexture(kWidth, kHeight);
  auto luma = renderer.makeTexture(kWidth, kHeight, gpu::PixelFormat::r8);
  auto cb = renderer.makeTexture(kWidth / 2, kHeight / 2, gpu::PixelFormat::r8);
  auto cr = renderer.makeTexture(kWidth / 2, kHeight / 2, gpu::PixelFormat::r8);
  if (!planar || !into || !screen || !luma || !cb || !cr) {
    st.SkipWithError("no textures");
    return;
  }
  auto outputPlanes = planar->planes(kWidth, kHeight);
  auto source = VideoFrameSource::open(f.package.assetURL("screen.mov"));
  if (!outputPlanes || !source) {
    st.SkipWithError("could not start");
    return;
  }
  const ScreenPlanes planes{*luma, *cb, *cr, YCbCrConversion::rows(DecodedPlanes::Matrix::bt709, false)};
  const std::int64_t total = FrameClock::frameCount(kFPS, kSeconds);
  std::vector<FrameState> states(static_cast<std::size_t>(total));
  {
    FrameComposer composer(project, Size2{kWidth, kHeight}, settings.fit);
    for (std::int64_t n = 0; n < total; ++n)
      composer.state(static_cast<double>(n) / kFPS, 1.0 / kFPS, states[n]);
  }
  const auto separatePass = [&](const FrameState& state) {
    renderer.setCompositesPlanes(false);
    if (fromPlanes) {
      (void)renderer.render(state, project, {.screenPlanes = &planes}, *into, false);
    } else {
      (void)renderer.render(state, project, {.screen = &*screen}, *into, false);
    }
    (void)planar->draw(*into);
    (void)renderer.device().finish();
  };
  const auto inComposite = [&](const FrameState& state) {
    renderer.setCompositesPlanes(true);
    (void)renderer.renderPlanes(
        state, project,
        {.screen = fromPlanes ? nullptr : &*screen, .screenPlanes = fromPlanes ? &planes : nullptr},
        *outputPlanes, *into, true);
  };
  // Every program of the frames' paths made before anything is timed.
  for (const FrameState& state : states) {
    separatePass(state);
    inComposite(state);
  }
  double separate = 0, composite = 0;
  std::int64_t frames = 0;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : st) {
    for (std::int64_t n = 0; n < total; ++n) {
      const double t = static_cast<double>(n) / kFPS;
      if (fromPlanes) {
        if (auto read = (*source)->framePlanes(t); read && read->planes) {
          const DecodedPlanes& p = *read->planes;
          (void)luma->upload(p.plane(0), p.bytesPerRow[0]);
          (void)cb->upload(p.plane(1), p.bytesPerRow[1]);
          (void)cr->upload(p.plane(2), p.bytesPerRow[2]);
        }
      } else if (auto read = (*source)->frame(t); read && *read) {
        (void)screen->upload((*read)->bytes, (*read)->bytesPerRow);
      }
      (void)renderer.device().finish();
      const FrameState& state = states[static_cast<std::size_t>(n)];
      for (int k = 0; k < 2; ++k) {
        const bool first = (n + k) % 2 == 0;
        const auto t0 = Clock::now();
        if (first) {
          separatePass(state);
        } else {
          inComposite(state);
        }
        (first ? separate : composite) += ms(Clock::now() - t0);
      }
      ++frames;
    }
  }
  const double n = static_cast<double>(std::max<std::int64_t>(frames, 1));
  st.counters["separate_pass_ms"] = separate / n;
  st.counters["in_composite_ms"] = composite / n;
  st.counters["ratio"] = separate > 0 ? composite / separate : 0;
  st.SetLabel(fmt::format("{} {}p{}{}", kCodecNames[st.range(0)], st.range(1),
                          fromPlanes ? " planes" : " BGRA", st.range(3) == 1 ? ", no region effects" : ""));
}
BENCHMARK(BM_PlanesOutputSideBySide)
    ->Args({0, 720, 1, 1})
    ->Args({0, 720, 0, 0})
    ->Args({0, 1080, 1, 1})
    ->Args({0, 1080, 1, 0})
    ->Args({0, 1080, 0, 0})
    ->Args({2, 720, 1, 1})
    ->Args({2, 1080, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The whole export both ways in one run, on a renderer of its own each (the export then draws
// on this thread), the order swapped every iteration: the composite writing the encoder's planes,
// and the BGRA picture turned into planes by a pass of its own. Each renderer exports once before
// anything is timed, so that the programs of the frames' paths are made. Seconds of export per
// second of video each way and their ratio (below 1: writing the planes in the composite is faster).
void BM_ExportMovieBothOutputs(benchmark::State& st) {
  using Clock = std::chrono::steady_clock;
  Fixture& f = fixture(st.range(1));
  const ExportSettings settings = settingsFor(f, static_cast<int>(st.range(0)));
  const auto out = f.folder / (settings.container == ExportContainer::mov ? "both.mov" : "both.mp4");
  std::unique_ptr<GLRenderer> renderers[2];
  for (int k = 0; k < 2; ++k) {
    auto made = GLRenderer::make();
    if (!made) {
      st.SkipWithError("no renderer");
      return;
    }
    renderers[k] = std::move(*made);
    renderers[k]->setCompositesPlanes(k == 1);
  }
  const auto exportWith = [&](int k) {
    auto exporter = Exporter::make(f.project, f.package, settings, renderers[k].get());
    if (!exporter) return false;
    return (*exporter)->exportTo(out).has_value();
  };
  // Before the timed loop: not counted.
  const bool warmed = exportWith(0) && exportWith(1);
  if (!warmed) {
    st.SkipWithError("export failed");
    return;
  }
  double seconds[2] = {0, 0};
  int round = 0;
  for (auto _ : st) {
    for (int i = 0; i < 2; ++i) {
      const int k = (i + round) % 2;
      const auto t0 = Clock::now();
      if (!exportWith(k)) st.SkipWithError("export failed");
      seconds[k] += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    ++round;
  }
  const double runs = std::max(round, 1);
  st.counters["separate_pass_x"] = seconds[0] / runs / kSeconds;
  st.counters["in_composite_x"] = seconds[1] / runs / kSeconds;
  st.counters["ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
  st.SetLabel(fmt::format("{} {}p", kCodecNames[st.range(0)], st.range(1)));
}
BENCHMARK(BM_ExportMovieBothOutputs)
    ->Args({0, 720})
    ->Args({0, 1080})
    ->Args({2, 720})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

}  // namespace
}  // namespace vx::ExportBenches
