// Speed of the voice subsystem's hot paths: on-device transcription against real time (with the
// peak memory it needs, which must not grow with the recording's length), narration drafting over a
// long, busy recording, and system-voice synthesis against real time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "bench/support/ScratchFolder.h"
#include "core/Util/UUID.h"
#include "platform/audiofile/PCMFile.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "voice/Script/AutoDirectorScript.h"
#include "voice/SystemVoices/SystemVoices.h"
#include "voice/Transcription/OnDeviceTranscriber.h"

namespace vx {
namespace {

constexpr const char* kParagraph =
    "Here is how the new export works. First I open the project, then I pick a preset from the list. "
    "The preview updates at once, and when I press export the movie is written in the background while "
    "I keep editing. That is the whole flow, start to finish.";

// Seconds of computing this process has done on all its threads, which a busy machine does not
// stretch the way it stretches the wall clock.
double processSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double peakResidentMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `minutes` of espeak-ng speech in a CAF file, streamed to disk as it is made.
std::filesystem::path speechFile(int minutes) {
  const auto path = bench::runFolder() / ("speech-" + std::to_string(minutes) + ".caf");
  if (std::filesystem::exists(path)) return path;
  auto synth = makeEspeakSynthesizer();
  std::unique_ptr<PCMFileWriter> writer;
  std::int64_t frames = 0;
  int rate = 0;
  while (rate == 0 || frames < static_cast<std::int64_t>(minutes) * 60 * rate) {
    (void)synth->render(SystemVoices::utterance(*synth, kParagraph, "system:gmw/en-US", 1.0), [&](const SynthBuffer& b) {
      if (!writer) {
        rate = b.sampleRate;
        writer = std::move(*createCAFWriter(path, rate, 1));
      }
      (void)writer->write(b.samples);
      frames += static_cast<std::int64_t>(b.samples.size());
      return true;
    });
  }
  (void)writer->close();
  return path;
}

void BM_TranscriptionRealTimeFactor(benchmark::State& state) {
  const int minutes = static_cast<int>(state.range(0));
  const auto input = speechFile(minutes);
  double audioSeconds = minutes * 60.0;
  double wall = 0;
  double cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    auto transcript = OnDeviceTranscriber::transcribe(input, {}, "en_US", false);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += processSeconds() - cpuStart;
    if (!transcript) {
      state.SkipWithError(transcript.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(transcript->words.size());
    state.counters["words"] = static_cast<double>(transcript->words.size());
  }
  // Seconds of computing per second of audio: below 1 is faster than real time.
  state.counters["realTimeFactor"] = wall / (audioSeconds * static_cast<double>(state.iterations()));
  state.counters["cpuRealTimeFactor"] = cpu / (audioSeconds * static_cast<double>(state.iterations()));
  // Run the short recording first: the long one must not raise the peak much above it.
  state.counters["peakRSS_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_TranscriptionRealTimeFactor)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

void BM_NarrationDrafting(benchmark::State& state) {
  RecordingMetadata metadata;
  std::vector<ClickEvent> clicks;
  std::vector<KeystrokeEvent> keys;
  const double duration = 3600;
  for (int i = 0; i < 5'000; ++i) {
    clicks.emplace_back(UUID::random(), i * 0.72, UnitPoint2{(i % 10) / 10.0, (i % 7) / 7.0}, MouseButton::left, false,
                        i % 13 == 0);
  }
  for (int i = 0; i < 30'000; ++i) {
    const bool shortcut = i % 50 == 0;
    keys.emplace_back(UUID::random(), i * 0.12, shortcut ? std::vector<std::string>{"\u2318", "S"} : std::vector<std::string>{"a"},
                      shortcut);
  }
  metadata.clicks = CowVector<ClickEvent>(std::move(clicks));
  metadata.keystrokes = CowVector<KeystrokeEvent>(std::move(keys));
  metadata.appSpans = {{0, 1800, "org.gnome.Nautilus", "Files"}, {1800, 1800, "org.mozilla.firefox", "Firefox"}};
  const AutoDirectorScript script("this", DemoMode::website, AutoDirectorScript::Style::demo);
  for (auto _ : state) {
    auto beats = script.beats(metadata, duration);
    benchmark::DoNotOptimize(beats.data());
    state.counters["beats"] = static_cast<double>(beats.size());
  }
}
BENCHMARK(BM_NarrationDrafting)->Unit(benchmark::kMillisecond);

void BM_SystemVoiceSynthesis(benchmark::State& state) {
  auto synth = makeEspeakSynthesizer();
  double audioSeconds = 0;
  double wall = 0;
  for (auto _ : state) {
    std::int64_t frames = 0;
    int rate = 1;
    const auto start = std::chrono::steady_clock::now();
    (void)synth->render(SystemVoices::utterance(*synth, kParagraph, "system:gmw/en-US", 1.0), [&](const SynthBuffer& b) {
      frames += static_cast<std::int64_t>(b.samples.size());
      rate = b.sampleRate;
      return true;
    });
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audioSeconds += static_cast<double>(frames) / rate;
  }
  // Seconds of speech made per second of computing.
  state.counters["timesRealTime"] = audioSeconds / wall;
}
BENCHMARK(BM_SystemVoiceSynthesis)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
