// The per-sample work of the camera and microphone recorder: cleaning a second of voice, and
// turning a camera's 720p YUYV frame into the BGRA picture the encoder takes.
#include <benchmark/benchmark.h>
#include <linux/videodev2.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/VoiceProcessor.h"
#include "platform/camera/v4l2/V4L2FrameDecoder.h"

namespace vx {
namespace {

void BM_VoiceProcessingOfOneSecond(benchmark::State& state) {
  auto processor = makeWebRTCVoiceProcessor(48'000);
  if (!processor) {
    state.SkipWithError("no voice processing");
    return;
  }
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0, 0.02f);
  std::vector<float> second(48'000);
  for (std::size_t i = 0; i < second.size(); ++i) {
    second[i] =
        static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i) / 48'000)) +
        noise(random);
  }
  const auto frame = static_cast<std::size_t>((*processor)->frameSize());
  std::vector<float> work(second.size());
  for (auto _ : state) {
    work = second;
    for (std::size_t at = 0; at + frame <= work.size(); at += frame) {
      benchmark::DoNotOptimize((*processor)->process(std::span(work).subspan(at, frame)));
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel("one second, 48 kHz mono: must stay far below 1 s");
}
BENCHMARK(BM_VoiceProcessingOfOneSecond)->Unit(benchmark::kMillisecond);

void BM_CameraFrameYUYVToBGRA720p(benchmark::State& state) {
  auto decoder = V4L2FrameDecoder::make(V4L2_PIX_FMT_YUYV, 1280, 720);
  if (!decoder) {
    state.SkipWithError("no decoder");
    return;
  }
  std::vector<std::uint8_t> frame(1280 * 720 * 2);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
  for (auto _ : state) benchmark::DoNotOptimize((*decoder)->decode(frame));
  state.SetLabel("one frame: 30 fps leaves 33 ms");
}
BENCHMARK(BM_CameraFrameYUYVToBGRA720p)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
