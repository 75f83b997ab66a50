// What the frame composer asks of the camera lane for every frame of an hour-long recording: the
// face centre, the scene blend and the bubble's pose; and the one smoothing of the face track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/Project/CameraMoveMath.h"
#include "core/Project/FaceTrack.h"
#include "core/Project/SceneMath.h"

namespace vx::CameraFrameBenches {
namespace {

constexpr double kHour = 3600;
constexpr double kFaceSampleRate = 10;  // samples a second
constexpr double kFrameRate = 60;

std::vector<FaceSample> hourOfFaces() {
  std::vector<FaceSample> samples;
  for (int i = 0; i < kHour * kFaceSampleRate; ++i) {
    const double t = i / kFaceSampleRate;
    samples.push_back({t, {0.4 + 0.05 * std::sin(t), 0.3 + 0.02 * std::cos(t * 0.5), 0.2, 0.25}, 0.1, -0.05});
  }
  return samples;
}

// A cue every 20 s, stored in the order the camera director and the user added them.
std::vector<LayoutCue> hourOfCues() {
  std::vector<LayoutCue> cues;
  for (int i = 0; i < kHour / 20; ++i) {
    const double t = (i * 37 % 180) * 20.0 + 0.5;
    cues.emplace_back(UUID::random(), t, allCases<SceneLayout>()[i % 4], i % 3 != 0);
  }
  return cues;
}

std::vector<CameraMove> hourOfMoves() {
  std::vector<CameraMove> moves;
  for (int i = 0; i < kHour / 30; ++i)
    moves.emplace_back(UUID::random(), i * 30.0 + 1, allCases<CameraPlacement>()[i % 8]);
  return moves;
}

void BM_FaceCentrePerFrame(benchmark::State& state) {
  const std::vector<FaceSample> faces = FaceTrack::smoothed(hourOfFaces(), 0.8);
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FaceTrack::centre(faces, t));
    t = std::fmod(t + 1 / kFrameRate, kHour);
  }
}
BENCHMARK(BM_FaceCentrePerFrame);

void BM_SmoothHourOfFaces(benchmark::State& state) {
  const std::vector<FaceSample> faces = hourOfFaces();
  for (auto _ : state) benchmark::DoNotOptimize(FaceTrack::smoothed(faces, 0.8));
}
BENCHMARK(BM_SmoothHourOfFaces)->Unit(benchmark::kMillisecond);

void BM_SceneBlendPerFrame(benchmark::State& state) {
  const std::vector<LayoutCue> cues = hourOfCues();
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SceneMath::blend(cues, SceneLayout::overlay, t));
    t = std::fmod(t + 1 / kFrameRate, kHour);
  }
}
BENCHMARK(BM_SceneBlendPerFrame);

void BM_CameraPosePerFrame(benchmark::State& state) {
  const std::vector<CameraMove> moves = hourOfMoves();
  const CameraPose base{CameraPlacement::bottomRight, std::nullopt};
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CameraMoveMath::poseBlend(moves, base, t));
    t = std::fmod(t + 1 / kFrameRate, kHour);
  }
}
BENCHMARK(BM_CameraPosePerFrame);

}  // namespace
}  // namespace vx::CameraFrameBenches
