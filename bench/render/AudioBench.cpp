// Audio hot paths on long inputs: the enhancement chain on ten minutes of noisy speech beside
// FFmpeg's own FFT denoiser (afftdn) on the same file in the same run, and the offline mix of a
// one-hour project with four tracks and speed changes. Counters: "xRealTime" (seconds of audio per
// second of work) and "peakMB" (the largest resident set while it ran; for ffmpeg, its process).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include "bench/support/ScratchFolder.h"
#include "core/Project/DemoProject.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "render/Audio/AudioEnhancer.h"
#include "render/Audio/AudioMixReader.h"
#include "render/Audio/AudioMixer.h"
#include "render/Audio/EnhancementCoordinator.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr double kSpeechSeconds = 600;
constexpr double kMixSeconds = 3600;

double peakMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs `command` through the shell; gives its exit status and its own peak resident set in MB.
std::pair<int, double> runMeasured(const std::string& command) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) < 0) return {-1, 0};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Ten minutes of espeak-ng speech with steady noise, as the AAC file a recording leaves.
const fs::path& noisySpeechFile() {
  static const fs::path file = [] {
    const fs::path folder = bench::runFolder();
    const fs::path wav = folder / "line.wav";
    std::system(("espeak-ng -s 150 -w '" + wav.string() +
                 "' 'We open the project, choose the microphone track and turn on noise reduction. "
                 "Then we export the movie and listen again.' 2>/dev/null").c_str());
    PlanarAudio line;
    if (auto reader = AudioFileReader::open(wav, {48'000, 1})) {
      PlanarAudio block;
      line.assign(1, {});
      while ((*reader)->read(block, 65536).value_or(0) > 0) line[0].insert(line[0].end(), block[0].begin(), block[0].end());
    }
    const fs::path m4a = folder / "speech-10min.m4a";
    auto writer = AudioFileWriter::create(m4a, {48'000, 1, 192'000});
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0, 0.01f);
    const auto total = static_cast<std::int64_t>(kSpeechSeconds * 48'000);
    std::int64_t written = 0;
    while (writer && written < total && !line.empty() && !line[0].empty()) {
      PlanarAudio block(1);
      for (std::size_t i = 0; i < line[0].size() + 24'000 && written < total; ++i, ++written) {
        block[0].push_back((i < line[0].size() ? line[0][i] * 0.3f : 0.f) + noise(random));
      }
      (void)(*writer)->append(block);
    }
    if (writer) (void)(*writer)->finish();
    return m4a;
  }();
  return file;
}

void BM_EnhanceTenMinutesOfSpeech(benchmark::State& state) {
  const fs::path source = noisySpeechFile();
  const AudioEnhancer::Settings settings(100, 0.6, true, true, -20, 24, -1);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto report = AudioEnhancer::enhance(source, bench::runFolder() / "enhanced.m4a", settings);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!report) state.SkipWithError(report.error().message().c_str());
  }
  state.counters["xRealTime"] = kSpeechSeconds * static_cast<double>(state.iterations()) / seconds;
  state.counters["peakMB"] = peakMB();
}
BENCHMARK(BM_EnhanceTenMinutesOfSpeech)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FFmpegAfftdnTenMinutesOfSpeech(benchmark::State& state) {
  const fs::path source = noisySpeechFile();
  const std::string command = "ffmpeg -v error -y -i '" + source.string() + "' -af afftdn -c:a aac -b:a 192k '" +
                              (bench::runFolder() / "afftdn.m4a").string() + "'";
  double seconds = 0, peak = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // exec keeps the shell out of the measure: the peak is ffmpeg's own.
    const auto [rc, mb] = runMeasured("exec " + command);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, mb);
    if (rc != 0) state.SkipWithError("ffmpeg failed");
  }
  state.counters["xRealTime"] = kSpeechSeconds * static_cast<double>(state.iterations()) / seconds;
  state.counters["peakMB"] = peak;
}
BENCHMARK(BM_FFmpegAfftdnTenMinutesOfSpeech)->Unit(benchmark::kSecond)->Iterations(1);

// An hour-long project: microphone and system audio under the whole timeline, music and
// voiceover lines, with every third microphone clip sped up or slowed down.
void BM_MixOneHourFourTracks(benchmark::State& state) {
  const fs::path folder = bench::runFolder() / "mix.recproj";
  ProjectPackage package{folder};
  fs::create_directories(package.assetsURL());
  {
    auto writer = AudioFileWriter::create(package.assetURL("tone.m4a"), {48'000, 2, 192'000});
    PlanarAudio block(2, std::vector<float>(48'000));
    for (int second = 0; second < 120 && writer; ++second) {
      for (int i = 0; i < 48'000; ++i) {
        block[0][static_cast<std::size_t>(i)] = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * (second * 48'000 + i) / 48'000));
        block[1][static_cast<std::size_t>(i)] = block[0][static_cast<std::size_t>(i)];
      }
      (void)(*writer)->append(block);
    }
    if (writer) (void)(*writer)->finish();
  }
  DemoProject project;
  project.timeline = Timeline("screen.mov", kMixSeconds);
  std::vector<AudioClip> microphone, system, music, voiceover;
  for (int i = 0; i < 60; ++i) {
    const double at = i * 60.0;
    const double speed = i % 3 == 0 ? 1.5 : (i % 3 == 1 ? 1.0 : 0.75);
    microphone.emplace_back(UUID::random(), "tone.m4a", at, 0, 60, 1, 0.1, 0.1, speed);
    system.emplace_back(UUID::random(), "tone.m4a", at, 30, 60, 0.7, 0, 0, 1);
    music.emplace_back(UUID::random(), "tone.m4a", at, 0, 60, 0.15, 0.8, 1.2, 1);
    voiceover.emplace_back(UUID::random(), "tone.m4a", at + 10, 0, 8, 1, 0.04, 0.08, 1);
  }
  project.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone, microphone),
                         AudioTrack(UUID::random(), AudioRole::system, system),
                         AudioTrack(UUID::random(), AudioRole::music, music),
                         AudioTrack(UUID::random(), AudioRole::voiceover, voiceover)};
  const AudioMixer mixer(project, package);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = mixer.build();
    if (!result) {
      state.SkipWithError(result.error().message().c_str());
      break;
    }
    AudioMixReader reader(*result, kMixSeconds);
    while (true) {
      auto block = reader.next(48'000);
      if (!block) {
        state.SkipWithError(block.error().message().c_str());
        break;
      }
      if (block->samples.empty()) break;
      benchmark::DoNotOptimize(block->samples.data());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["xRealTime"] = kMixSeconds * static_cast<double>(state.iterations()) / seconds;
  state.counters["peakMB"] = peakMB();
}
BENCHMARK(BM_MixOneHourFourTracks)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vx
