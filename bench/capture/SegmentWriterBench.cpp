// The capture's hot paths: appending 1080p60 screen frames through the segment writer (sustained
// rate, and the worst append around rollovers at real-time pace), and joining 60 segments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "capture/SegmentWriter.h"
#include "platform/dispatch/Clock.h"
#include "tests/support/FakeMovieWriter.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::SegmentWriterBenches {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Screen-like pictures: a still desktop with fine detail and a window-sized block that moves from
// frame to frame, as when someone scrolls or drags.
std::vector<std::shared_ptr<const PixelBuffer>> screenFrames(int width, int height, int count) {
  std::mt19937 random(7);
  PixelBuffer desktop = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = desktop.bytes.data() + static_cast<std::size_t>(y) * desktop.bytesPerRow + x * 4;
      const bool text = (y % 18 < 12) && (x % 9 < 6) && random() % 3 == 0;
      p[0] = static_cast<std::uint8_t>(text ? 30 : 200 + x * 40 / width);
      p[1] = static_cast<std::uint8_t>(text ? 30 : 190 + y * 50 / height);
      p[2] = static_cast<std::uint8_t>(text ? 30 : 180);
      p[3] = 255;
    }
  }
  std::vector<std::shared_ptr<const PixelBuffer>> frames;
  for (int f = 0; f < count; ++f) {
    auto picture = std::make_shared<PixelBuffer>(desktop);
    const int left = (f * 37) % (width - 480), top = (f * 23) % (height - 320);
    for (int y = top; y < top + 320; ++y) {
      for (int x = left; x < left + 480; ++x) {
        std::uint8_t* p = picture->bytes.data() + static_cast<std::size_t>(y) * picture->bytesPerRow + x * 4;
        const std::uint8_t v = static_cast<std::uint8_t>(((x - left) / 4 + (y - top) / 3 + f) % 64 + 96);
        p[0] = v;
        p[1] = static_cast<std::uint8_t>(255 - v);
        p[2] = 128;
      }
    }
    frames.push_back(std::move(picture));
  }
  return frames;
}

std::shared_ptr<SegmentWriter> makeWriter(const fs::path& folder, int width, int height,
                                          double segmentSeconds, MovieWriterFactory factory) {
  SegmentWriter::Environment environment;
  environment.makeWriter = std::move(factory);
  return *SegmentWriter::create(folder, UUID::random(), width, height, 60, false, segmentSeconds,
                                environment);
}

// Frames as fast as the encoder takes them: the sustained frame rate of 1080p capture.
void BM_SegmentWriterSustained1080p(benchmark::State& state) {
  const auto frames = screenFrames(1920, 1080, 8);
  std::int64_t appended = 0;
  for (auto _ : state) {
    const fs::path folder = testing::makeTestFolder("bench-sustained");
    auto writer = makeWriter(folder, 1920, 1080, 1.0, testing::WaitingMovieWriter::factory());
    for (int i = 0; i < 240; ++i) {
      (void)writer->append(testing::frameAt(frames[i % frames.size()], 100 + i / 60.0, 1 / 60.0));
    }
    writer->finish();
    appended += writer->framesWritten();
    state.PauseTiming();
    fs::remove_all(folder);
    state.ResumeTiming();
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(appended), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SegmentWriterSustained1080p)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Frames at 60 per second of wall time with one-second segments: the cost of one append on the
// sample path, the first one, and the worst one, which falls at a rollover.
void BM_SegmentWriterAppend1080p60(benchmark::State& state) {
  const auto frames = screenFrames(1920, 1080, 8);
  double worst = 0, total = 0, first = 0;
  std::int64_t count = 0, rejected = 0;
  for (auto _ : state) {
    const fs::path folder = testing::makeTestFolder("bench-append");
    auto writer = makeWriter(folder, 1920, 1080, 1.0, makeMovieWriter);
    const auto start = Clock::now();
    for (int i = 0; i < 180; ++i) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(i * 16'667));
      const auto before = Clock::now();
      (void)writer->append(testing::frameAt(frames[i % frames.size()], hostClock().seconds(), 1 / 60.0));
      const double took = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
      worst = std::max(worst, took);
      if (i == 0) first = std::max(first, took);
      total += took;
      ++count;
    }
    writer->finish();
    rejected += writer->writerRejectedFrames();
    fs::remove_all(folder);
  }
  state.counters["mean_append_ms"] = total / static_cast<double>(count);
  state.counters["worst_append_ms"] = worst;
  // The first frame of a new writer: its segment's encoder is open before it comes.
  state.counters["first_append_ms"] = first;
  state.counters["rejected_frames"] = static_cast<double>(rejected);
}
BENCHMARK(BM_SegmentWriterAppend1080p60)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Sixty segments joined by stream copy, in seconds per gigabyte of segment files.
void BM_SegmentJoin60(benchmark::State& state) {
  const fs::path folder = testing::makeTestFolder("bench-join");
  const auto frames = screenFrames(1280, 720, 4);
  auto writer = makeWriter(folder, 1280, 720, 0.25, testing::WaitingMovieWriter::factory());
  for (int i = 0; i <= 60 * 15; ++i) {
    (void)writer->append(testing::frameAt(frames[i % frames.size()], i / 60.0, 1 / 60.0));
  }
  const auto segments = writer->finish();
  double bytes = 0;
  for (const auto& s : segments) bytes += static_cast<double>(fs::file_size(s));
  for (auto _ : state) {
    if (!SegmentWriter::join(segments, folder / "recording.mov")) state.SkipWithError("join failed");
  }
  state.counters["segments"] = static_cast<double>(segments.size());
  state.counters["s_per_GB"] = benchmark::Counter(bytes / 1e9 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(folder);
}
BENCHMARK(BM_SegmentJoin60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx::SegmentWriterBenches
