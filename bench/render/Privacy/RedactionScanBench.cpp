// The privacy scan on the redaction sample project (1440 by 900, ten seconds): wall time, text
// recognitions run, and recall of the truth rectangles (the share of frames at 30 fps, over the six
// samples, on which each shown secret lies within a cover). Beside it, on the same ten frames:
// recognition with the library as the scanner runs it (one thread) and with the `tesseract`
// command (with its own threads, and limited to one), each with the share of shown secrets whose
// text comes out exactly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ScratchFolder.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/RedactionRectMath.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/image/ImageEncoder.h"
#include "platform/vision/TextRecognizer.h"
#include "render/Privacy/RedactionScanner.h"
#include "tests/support/RedactionFixture.h"

namespace vx::RedactionScanBenches {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsset = "screen.mov";
const std::vector<std::uint8_t> kKey(32, 1);
constexpr double kFrameTimes[] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5};

// The sample project's package with its movie, written once.
const ProjectPackage* samplePackage() {
  static const std::optional<ProjectPackage> package = []() -> std::optional<ProjectPackage> {
    ProjectPackage p{bench::runFolder() / "sample.recproj"};
    fs::create_directories(p.assetsURL());
    if (!RedactionFixture().writeMovie(p.assetURL(kAsset), 30)) return std::nullopt;
    return p;
  }();
  return package ? &*package : nullptr;
}

double coverRecall(const DemoProject& project, const RedactionFixture& f) {
  constexpr double slack = 0.001;
  int shown = 0, covered = 0;
  for (const auto& item : f.items) {
    for (int frame = 0; frame < 300; ++frame) {
      const double t = frame / 30.0;
      const auto truth = f.normalizedSecretRect(item, t);
      if (!truth) continue;
      ++shown;
      for (const auto& c : ProjectRedactions::activeRedactions(project, t, kAsset)) {
        if (c.rect.x <= truth->x + slack && c.rect.y <= truth->y + slack &&
            RedactionRectMath::maxX(c.rect) >= RedactionRectMath::maxX(*truth) - slack &&
            RedactionRectMath::maxY(c.rect) >= RedactionRectMath::maxY(*truth) - slack) {
          ++covered;
          break;
        }
      }
    }
  }
  return shown > 0 ? static_cast<double>(covered) / shown : 0;
}

// The share of the secrets shown at the bench frames whose whole text is in `texts` (one per frame).
double textRecall(const RedactionFixture& f, const std::vector<std::string>& texts) {
  int shown = 0, read = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (const auto& item : f.items) {
      const std::string secret = f.shownSecret(item, kFrameTimes[i]);
      if (secret.empty()) continue;
      ++shown;
      read += texts[i].find(secret) != std::string::npos;
    }
  }
  return shown > 0 ? static_cast<double>(read) / shown : 0;
}

void BM_RedactionScanOfTheSampleProject(benchmark::State& state) {
  const ProjectPackage* package = samplePackage();
  if (!package) return state.SkipWithError("the sample movie could not be written");
  const RedactionFixture f;
  const DemoProject project = f.project(kAsset);
  double recall = 0;
  std::int64_t recognitions = 0;
  for (auto _ : state) {
    auto scanned = RedactionScanner::scan(project, *package, kKey);
    if (!scanned) return state.SkipWithError(scanned.error().message().c_str());
    state.PauseTiming();
    DemoProject covered = project;
    ProjectRedactions::applyRedactionScan(covered, scanned->tracks, scanned->info);
    recall = coverRecall(covered, f);
    recognitions = scanned->result.recognitions;
    state.ResumeTiming();
  }
  state.counters["recognitions"] = static_cast<double>(recognitions);
  state.counters["coverRecall"] = recall;
  state.counters["sourceSecondsPerSecond"] =
      benchmark::Counter(f.duration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedactionScanOfTheSampleProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LibraryRecognisesTenFrames(benchmark::State& state) {
  const RedactionFixture f;
  std::vector<PixelBuffer> frames;
  for (double t : kFrameTimes) frames.push_back(*f.frame(t));
  auto recognizer = makeTextRecognizer();
  if (!recognizer) return state.SkipWithError(std::string((recognizer.error().message())).c_str());
  std::vector<std::string> texts;
  for (auto _ : state) {
    texts.clear();
    for (const PixelBuffer& frame : frames) {
      auto lines = (*recognizer)->recognize(frame, {});
      std::string text;
      if (lines)
        for (const auto& l : *lines) text += l.text + "\n";
      texts.push_back(std::move(text));
    }
  }
  state.counters["secretTextRecall"] = textRecall(f, texts);
  state.counters["secondsPerFrame"] = benchmark::Counter(
      static_cast<double>(std::size(kFrameTimes)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_LibraryRecognisesTenFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_TesseractCommandRecognisesTenFrames(benchmark::State& state) {
  if (std::system("command -v tesseract >/dev/null 2>&1") != 0)
    return state.SkipWithError("the tesseract command is not installed (package tesseract-ocr)");
  const RedactionFixture f;
  std::vector<fs::path> files;
  for (double t : kFrameTimes) {
    const auto png = ImageEncoder::encodePNG(*f.frame(t));
    if (!png) return state.SkipWithError("a frame could not be written");
    files.push_back(bench::runFolder() / ("frame-" + std::to_string(files.size()) + ".png"));
    std::ofstream(files.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
  std::vector<std::string> texts;
  for (auto _ : state) {
    texts.clear();
    for (const fs::path& file : files) {
      const fs::path out = file.string() + ".out";
      const std::string command = std::string(state.range(0) ? "OMP_THREAD_LIMIT=1 " : "") + "tesseract '" +
                                  file.string() + "' '" + out.string() + "' -l eng --psm 3 >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) return state.SkipWithError("tesseract failed");
      std::ifstream in(out.string() + ".txt");
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  state.counters["secretTextRecall"] = textRecall(f, texts);
  state.counters["secondsPerFrame"] = benchmark::Counter(
      static_cast<double>(std::size(kFrameTimes)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
// Argument 1: the command limited to one thread, as the library runs.
BENCHMARK(BM_TesseractCommandRecognisesTenFrames)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace vx::RedactionScanBenches
