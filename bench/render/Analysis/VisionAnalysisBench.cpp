// The vision analyses on camera pictures: face sampling of a one-minute camera movie beside the
// ffmpeg tool decoding the same pictures, the person matte of one frame at two camera sizes, and
// the scene descriptor of one screen picture. The drawn test face is read from
// $VEXMARA_SOURCE_DIR/tests/fixtures/vision (or from the current folder's).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/support/ScratchFolder.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/HeadTurnEstimator.h"
#include "platform/vision/ImageDescriptor.h"
#include "render/Analysis/FaceAnalyzer.h"
#include "render/Analysis/PersonMatte.h"
#include "tests/support/MovieProbe.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/VisionFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The drawn face scaled to the frame's height and centred on a plain background, as a 16:9 camera
// shows a speaker.
std::shared_ptr<const PixelBuffer> cameraFrame(int width, int height) {
  const PixelBuffer face = testing::drawnFace();
  if (!face.isValid()) return nullptr;
  const int faceWidth = height * face.width / face.height;
  const PixelBuffer scaled = testing::scaledPicture(face, faceWidth, height);
  auto frame = std::make_shared<PixelBuffer>(testing::solidPicture(width, height, 185, 160, 115));
  const int left = (width - faceWidth) / 2;
  for (int y = 0; y < height; ++y) {
    std::copy_n(scaled.bytes.data() + static_cast<std::size_t>(y) * scaled.bytesPerRow, faceWidth * 4,
                frame->bytes.data() + static_cast<std::size_t>(y) * frame->bytesPerRow + left * 4);
  }
  return frame;
}

// A minute of 1280 × 720 at 30 fps with a key frame every second, the face drifting up and down;
// made once, in the run's folder.
const fs::path& cameraMovie() {
  static const fs::path movie = [] {
    const fs::path path = bench::runFolder() / "camera.mov";
    testing::runCommand("ffmpeg -nostdin -v error -y -loop 1 -framerate 30 -i " +
                        testing::quoted(testing::visionFixture("drawn-face.png")) +
                        " -t 60 -vf \"scale=1280:960,crop=1280:720:0:'120+100*sin(t)'\" -c:v libx264 -preset "
                        "ultrafast -g 30 -pix_fmt yuv420p " +
                        testing::quoted(path) + " 2>&1");
    return path;
  }();
  return movie;
}

void BM_FaceSamplingOfAOneMinuteCameraMovie(benchmark::State& state) {
  const fs::path& movie = cameraMovie();
  if (!fs::exists(movie)) return state.SkipWithError("the camera movie could not be made");
  std::size_t samples = 0;
  for (auto _ : state) {
    auto faces = FaceAnalyzer::faces(movie, 0.2);
    if (!faces) return state.SkipWithError("the analysis failed");
    samples = faces->size();
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_FaceSamplingOfAOneMinuteCameraMovie)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: the ffmpeg tool decoding the same movie into 640-pixel pictures five times a second.
void BM_FFmpegDecodingTheSamePicturesAt640(benchmark::State& state) {
  const fs::path& movie = cameraMovie();
  if (!fs::exists(movie)) return state.SkipWithError("the camera movie could not be made");
  for (auto _ : state) {
    testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(movie) +
                        " -vf fps=5,scale=640:-2 -f null - 2>&1");
  }
}
BENCHMARK(BM_FFmpegDecodingTheSamePicturesAt640)->Unit(benchmark::kMillisecond)->Iterations(2);

// One sampled picture's face and turn, the part of face sampling that is not decoding.
void BM_LargestFaceOfACameraPicture(benchmark::State& state) {
  const auto picture = cameraFrame(1280, 720);
  auto detector = vision::FaceDetector::make();
  auto turn = vision::HeadTurnEstimator::make();
  if (!picture || !detector || !turn)
    return state.SkipWithError("the drawn face or a model could not be read");
  for (auto _ : state) {
    auto face = FaceAnalyzer::largestFace(*picture, **detector, turn->get());
    if (!face) return state.SkipWithError("no face");
    benchmark::DoNotOptimize(face);
  }
}
BENCHMARK(BM_LargestFaceOfACameraPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's matte; every iteration hands in another frame object, so the one-frame cache never
// answers.
void BM_PersonMattePerFrame(benchmark::State& state) {
  const auto quality = state.range(2) == 0 ? PersonMatte::Quality::fast : PersonMatte::Quality::accurate;
  const auto frame = cameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!frame) return state.SkipWithError("the drawn face could not be read");
  const std::shared_ptr<const PixelBuffer> frames[2] = {frame, std::make_shared<const PixelBuffer>(*frame)};
  const auto matte = PersonMatte::make(quality);
  int i = 0;
  for (auto _ : state) {
    auto mask = matte->matte(frames[i++ % 2]);
    if (!mask) return state.SkipWithError("no matte");
    benchmark::DoNotOptimize(mask);
  }
}
BENCHMARK(BM_PersonMattePerFrame)
    ->ArgNames({"width", "height", "accurate"})
    ->Args({640, 360, 0})
    ->Args({640, 360, 1})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SceneDescriptorOfAScreenPicture(benchmark::State& state) {
  const auto picture = cameraFrame(1920, 1080);
  if (!picture) return state.SkipWithError("the drawn face could not be read");
  for (auto _ : state) benchmark::DoNotOptimize(vision::ImageDescriptor::of(*picture));
}
BENCHMARK(BM_SceneDescriptorOfAScreenPicture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
