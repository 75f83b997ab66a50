// Frames that show the recording as it is reach the encoder as the decoder's planes: which frames
// they are, and movie exports that mix them with frames drawn on the GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/media/MovieWriter.h"
#include "render/Compose/FrameComposer.h"
#include "render/Export/FramePassThrough.h"
#include "render/Export/MovieVideoPass.h"
#include "render/Export/PassControl.h"
#include "tests/render/Export/ExportFixtures.h"

namespace vx {
namespace frame_pass_through_tests {

constexpr int kWidth = 160, kHeight = 90;

// Planes of `width` × `height` whose rows are `padding` bytes longer than the picture, each byte
// telling its plane, row and column.
DecodedPlanes planesOf(int width, int height, int padding = 0) {
  auto bytes = std::make_shared<std::array<std::vector<std::uint8_t>, 3>>();
  DecodedPlanes p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.bytesPerRow[k] = p.planeWidth(i) + padding;
    (*bytes)[k].resize(static_cast<std::size_t>(p.bytesPerRow[k] * p.planeHeight(i)));
    for (int y = 0; y < p.planeHeight(i); ++y) {
      for (int x = 0; x < p.bytesPerRow[k]; ++x) {
        (*bytes)[k][static_cast<std::size_t>(y * p.bytesPerRow[k] + x)] =
            static_cast<std::uint8_t>(x < p.planeWidth(i) ? i * 80 + y * 7 + x : 255);
      }
    }
    p.data[k] = (*bytes)[k].data();
  }
  p.owner = bytes;
  return p;
}

DemoProject plainProject() {
  DemoProject p;
  p.sourceSize = {kWidth, kHeight};
  p.canvas = {kWidth, kHeight};
  p.screen = ScreenStyle::flat();
  p.timeline = Timeline("screen.mov", 4);
  p.assetDurations["screen.mov"] = 4;
  p.export_.size = {kWidth, kHeight};
  p.export_.includeWatermark = false;
  p.captions.isEnabled = false;
  return p;
}

Overlay overlayOf(OverlayKind kind, double start, double duration) {
  return Overlay(UUID::random(), std::move(kind), start, duration, {0.5, 0.5}, 0.08, RGBAColor::white(),
                 std::nullopt, OverlayAnimation::none, OverlayAnimation::none, 0, false);
}

// Every condition of a frame that shows the recording as it is, each broken on its own: in the
// project (the composer then gives the state), in the state, or in the picture.
TEST(FramePassThrough, OnlyAFrameShowingTheRecordingAsItIsPasses) {
  using EditProject = std::function<void(DemoProject&)>;
  using EditState = std::function<void(FrameState&)>;
  using EditPicture = std::function<void(DecodedPlanes&)>;
  struct Case {
    const char* name;
    bool passes;
    EditProject project = {};
    EditState state = {};
    EditPicture picture = {};
  };
  const RectF whole{0, 0, kWidth, kHeight};
  const std::vector<Case> cases = {
      {"the recording edge to edge", true},
      {"a pointer that is hidden", true, [](DemoProject& p) { p.cursor.isVisible = false; }},
      {"a title card",
       false,
       {},
       [](FrameState& s) {
         s.titleCard = PresentationTime::ShownCard{{}, 0.5};
       }},
      {"a scene transition",
       false,
       {},
       [](FrameState& s) { s.scene = SceneBlend(SceneLayout::screenOnly, SceneLayout::overlay, 0.5); }},
      {"the camera",
       false,
       {},
       [](FrameState& s) {
         s.cameraBubbleRect = RectF{10, 10, 30, 30};
       }},
      {"the pointer",
       false,
       {},
       [](FrameState& s) {
         s.cursorPosition = UnitPoint2{0.5, 0.5};
         s.cursorCanvasPoint = PointF{80, 45};
         s.cursorSizePx = 20;
         s.cursorOpacity = 1;
       }},
      {"a click effect",
       false,
       {},
       [](FrameState& s) {
         s.activeClick = ActiveClick{{0.5, 0.5}, 0.3, ClickEffect::ripple};
         s.clickCanvasPoint = PointF{80, 45};
         s.clickRadiusPx = 12;
         s.clickOpacity = 1;
       }},
      {"the loupe",
       false,
       {},
       [](FrameState& s) {
         s.loupe = LoupeState{{0.5, 0.5}, 0.2, 2, 1};
         s.loupeCanvasCenter = PointF{80, 45};
         s.loupeRadiusPx = 30;
       }},
      {"keystrokes", false,
       [](DemoProject& p) {
         p.overlays.push_back(overlayOf(OverlayKind::keycap({"⌘", "S"}), 0, 4));
       }},
      {"a callout", false,
       [](DemoProject& p) { p.overlays.push_back(overlayOf(OverlayKind::callout("note"), 0, 4)); }},
      {"a region effect", false,
       [](DemoProject& p) {
         p.overlays.push_back(overlayOf(OverlayKind::box({0.1, 0.1, 0.3, 0.3}), 0, 4));
       }},
      {"a redaction",
       false,
       {},
       [](FrameState& s) {
         s.redactions.push_back({{0.1, 0.1, 0.2, 0.1}, RedactionStyle::mask});
       }},
      {"a caption", false, {}, [](FrameState& s) { s.captionCue = CaptionCue{}; }},
      {"the watermark", false, [](DemoProject& p) { p.export_.includeWatermark = true; }},
      {"background around the picture", false, [](DemoProject& p) { p.screen.padding = 0.05; }},
      {"the picture a pixel short of the edge",
       false,
       {},
       [&](FrameState& s) {
         s.contentRect = s.clipRect = RectF{0, 0, kWidth - 1.0, kHeight};
       }},
      {"a corner radius", false, [](DemoProject& p) { p.screen.cornerRadius = 0.012; }},
      {"a border", false, [](DemoProject& p) { p.screen.borderWidth = 0.002; }},
      {"a shadow", false,
       [](DemoProject& p) {
         p.screen.shadowRadius = 0.035;
         p.screen.shadowOpacity = 0.38;
       }},
      {"a device frame", false, [](DemoProject& p) { p.screen.frame = DeviceFrame::browserDark; },
       [&](FrameState& s) {
         s.contentRect = s.clipRect = whole;
         s.frameInsets = {};
       }},
      {"an inset band",
       false,
       {},
       [](FrameState& s) {
         s.frameInsets = {4, 4, 4, 4};
       }},
      {"a zoom", false, {}, [](FrameState& s) { s.camera.scale = 1.5; }},
      {"motion blur",
       false,
       {},
       [](FrameState& s) {
         s.camera.motionBlur = 1;
         s.camera.velocity = 1;
       }},
      {"the picture a pixel off the corner",
       false,
       {},
       [](FrameState& s) { s.camera.center.x = 0.5 + 1.0 / kWidth; }},
      {"a source crop", false,
       [](DemoProject& p) {
         p.sourceCrop = NormalizedRect{0.25, 0.25, 0.5, 0.5};
       }},
      {"a picture larger than the canvas",
       false,
       {},
       {},
       [](DecodedPlanes& d) { d = planesOf(2 * kWidth, 2 * kHeight); }},
      {"BT.601 colours", false, {}, {}, [](DecodedPlanes& d) { d.matrix = DecodedPlanes::Matrix::bt601; }},
      {"full-range colours", false, {}, {}, [](DecodedPlanes& d) { d.fullRange = true; }},
      {"planes that are not valid", false, {}, {}, [](DecodedPlanes& d) { d.owner.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoProject project = plainProject();
    if (c.project) c.project(project);
    FrameState state = FrameComposer(project).state(1.0, 1.0 / 30);
    if (c.state) c.state(state);
    DecodedPlanes picture = planesOf(kWidth, kHeight);
    if (c.picture) c.picture(picture);
    EXPECT_EQ(FramePassThrough::passes(state, project, picture), c.passes);
    if (!c.picture) {
      EXPECT_EQ(FramePassThrough::mayPass(state, project), c.passes);
    }
  }
}

TEST(FramePassThrough, OnlyAnEightBit420EncoderTakesThePlanes) {
  EXPECT_TRUE(FramePassThrough::writerTakes(PlanarPicture::Format::yuv420p8));
  EXPECT_FALSE(FramePassThrough::writerTakes(PlanarPicture::Format::yuv422p10));
  EXPECT_FALSE(FramePassThrough::writerTakes(std::nullopt));
}

// The decoder's rows carry padding that the encoder's layout leaves out.
TEST(FramePassThrough, PlanesAreCopiedRowByRow) {
  const DecodedPlanes from = planesOf(6, 4, 10);
  const auto to = FramePassThrough::encoderPlanes(from);
  ASSERT_TRUE(to && to->isValid());
  EXPECT_EQ(to->format, PlanarPicture::Format::yuv420p8);
  for (int i = 0; i < 3; ++i) {
    const auto k = static_cast<std::size_t>(i);
    ASSERT_EQ(to->planeWidth(i), from.planeWidth(i));
    ASSERT_EQ(to->planeHeight(i), from.planeHeight(i));
    for (int y = 0; y < from.planeHeight(i); ++y) {
      for (int x = 0; x < from.planeWidth(i); ++x) {
        EXPECT_EQ(to->planes[k][static_cast<std::size_t>(y * to->bytesPerRow[k] + x)],
                  from.data[k][y * from.bytesPerRow[k] + x])
            << i << " " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(FramePassThrough::encoderPlanes(DecodedPlanes{}), nullptr);
}

// A writer that keeps every frame it is handed, taking planes in the format given.
class RecordingWriter final : public MovieWriter {
 public:
  explicit RecordingWriter(std::optional<PlanarPicture::Format> format) : format_(format) {}

  const std::filesystem::path& outputPath() const override { return path_; }
  Status status() const override { return status_; }
  std::optional<MediaError> error() const override { return std::nullopt; }
  std::expected<void, MediaError> addVideoInput(const VideoSettings&) override { return {}; }
  std::expected<void, MediaError> addAudioInput(const AudioSettings&) override { return {}; }
  bool hasAudioInput() const override { return false; }
  std::expected<void, MediaError> startWriting() override { return {}; }
  void startSession(MediaTime) override {}
  bool isReadyForVideo() const override { return status_ == Status::writing; }
  bool isReadyForAudio() const override { return false; }
  bool appendVideo(const VideoSample& sample) override {
    std::lock_guard lock(mutex_);
    frames.push_back(sample);
    return true;
  }
  bool appendAudio(const AudioSample&) override { return false; }
  std::optional<PlanarPicture::Format> planarVideoFormat() const override { return format_; }
  void finishWriting(MediaTime, std::function<void(Status)> done) override { done(Status::completed); }
  void cancelWriting() override { status_ = Status::cancelled; }

  std::vector<VideoSample> frames;

 private:
  std::optional<PlanarPicture::Format> format_;
  std::filesystem::path path_;
  std::atomic<Status> status_{Status::writing};
  std::mutex mutex_;
};

// The luma and chroma of every frame of a movie, decoded by the ffmpeg tool as 4:2:0.
std::vector<std::uint8_t> decodedBytes(const std::filesystem::path& movie) {
  const std::string out = testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(movie) +
                                              " -map 0:v -f rawvideo -pix_fmt yuv420p - 2>/dev/null");
  return {out.begin(), out.end()};
}

struct Difference {
  double mean = 0;
  int largest = 0;
};
Difference differenceOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) return {255, 255};
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int e = std::abs(int{a[i]} - int{b[i]});
    sum += e;
    d.largest = std::max(d.largest, e);
  }
  d.mean = sum / static_cast<double>(a.size());
  return d;
}

class FramePassThroughExportTest : public testing::ExportFixture {
 protected:
  static constexpr double kSeconds = 3;

  // A moving picture (each frame differs), 4:2:0 and tagged BT.709 limited range as recordings
  // are, under a background of another colour.
  void useMovingRecording() {
    const auto screen = package.assetURL("screen.mov");
    testing::runCommand(fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r=30:d={} -vf "
        "scale=out_color_matrix=bt709:out_range=tv -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 "
        "-color_trc bt709 -color_range tv -c:v libx264 -preset ultrafast -qp 0 {} 2>&1",
        kWidth, kHeight, kSeconds, testing::quoted(screen)));
    ASSERT_TRUE(std::filesystem::exists(screen));
    project.timeline = Timeline("screen.mov", kSeconds);
    project.assetDurations = {{"screen.mov", kSeconds}};
    project.background = BackgroundStyle::solid({0.1, 0.8, 0.3, 1});
    project.export_.bitrateOverride = 40'000'000;
  }

  // The frames the video pass hands a writer taking planes in `format`.
  std::vector<VideoSample> passFrames(std::optional<PlanarPicture::Format> format, bool passesThrough) {
    auto e = exporter();
    if (!e) return {};
    e->setPassesFramesThrough(passesThrough);
    auto sources = e->frames().openSources(true);
    EXPECT_TRUE(sources) << (sources ? "" : sources.error().message());
    if (!sources) return {};
    RecordingWriter writer(format);
    MoviePass::PassControl control(writer);
    const Exporter::Progress progress;
    const MovieVideoPass::Options options{.framesInFlight = e->framesInFlight(),
                                          .compositeLanes = e->compositeLanes(),
                                          .passesFramesThrough = e->passesFramesThrough()};
    e->onRenderThread([&] {
      MovieVideoPass(e->frames(), *sources, writer, control, e->cancelledFlag(), progress, options).run();
    });
    EXPECT_FALSE(control.failure()) << control.failure()->message();
    return std::move(writer.frames);
  }

  // The recording's own frame at `t` in the encoder's layout.
  std::shared_ptr<const PlanarPicture> recordedFrame(VideoFrameSource& source, double t) {
    auto picture = source.framePlanes(t);
    if (!picture || !picture->planes) return nullptr;
    return FramePassThrough::encoderPlanes(*picture->planes);
  }
};

// With a callout for the second second, those frames are drawn on the GPU and every other frame
// is the recording's own decoded frame, byte for byte; the writer gets all of them in order.
TEST_F(FramePassThroughExportTest, AnOverlayTakesTheGPURoadForItsFramesAlone) {
  useMovingRecording();
  project.overlays.push_back(overlayOf(OverlayKind::callout("note"), 1, 1));
  const auto mixed = passFrames(PlanarPicture::Format::yuv420p8, true);
  const auto drawn = passFrames(PlanarPicture::Format::yuv420p8, false);
  ASSERT_EQ(std::ssize(mixed), static_cast<std::ptrdiff_t>(kSeconds * 30));
  ASSERT_EQ(drawn.size(), mixed.size());
  auto source = VideoFrameSource::open(package.assetURL("screen.mov"));
  ASSERT_TRUE(source);
  int passed = 0;
  for (std::size_t k = 0; k < mixed.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(mixed[k].presentationTime, MediaTime::make(static_cast<std::int64_t>(k), 30));
    ASSERT_TRUE(mixed[k].planar && drawn[k].planar);
    const auto recorded = recordedFrame(**source, static_cast<double>(k) / 30);
    ASSERT_TRUE(recorded);
    const bool underTheCallout = k >= 30 && k < 60;
    if (underTheCallout) {
      EXPECT_EQ(*mixed[k].planar, *drawn[k].planar);
    } else {
      EXPECT_EQ(*mixed[k].planar, *recorded);
      // The composite's conversions round and its edge is soft: the roads can be told apart.
      EXPECT_NE(*drawn[k].planar, *recorded);
      ++passed;
    }
  }
  EXPECT_EQ(passed, 60);
  EXPECT_NE(*mixed[10].planar, *mixed[11].planar);
}

// ProRes's 4:2:2 10-bit and a hardware encoder's BGRA pictures are always drawn.
TEST_F(FramePassThroughExportTest, OtherEncodersKeepTheGPURoad) {
  useMovingRecording();
  const auto prores = passFrames(PlanarPicture::Format::yuv422p10, true);
  ASSERT_EQ(std::ssize(prores), static_cast<std::ptrdiff_t>(kSeconds * 30));
  for (const VideoSample& frame : prores) {
    ASSERT_TRUE(frame.planar);
    EXPECT_EQ(frame.planar->format, PlanarPicture::Format::yuv422p10);
  }
  const auto hardware = passFrames(std::nullopt, true);
  ASSERT_EQ(hardware.size(), prores.size());
  for (const VideoSample& frame : hardware) {
    EXPECT_TRUE(frame.image && !frame.planar);
  }
}

// The plain export read back: its frames are the recording's within the encoder's loss, far
// closer than the same export drawn on the GPU; its frames, size and colour tags as asked.
TEST_F(FramePassThroughExportTest, APlainExportIsTheRecordingWithinTheEncodersLoss) {
  useMovingRecording();
  const auto recorded = decodedBytes(package.assetURL("screen.mov"));
  ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kWidth * kHeight * 3 / 2 * kSeconds * 30));
  Difference roads[2];
  for (const bool passesThrough : {true, false}) {
    const auto movie = folder / (passesThrough ? "passed.mp4" : "drawn.mp4");
    auto e = exporter();
    ASSERT_TRUE(e);
    e->setPassesFramesThrough(passesThrough);
    auto written = e->exportTo(movie);
    ASSERT_TRUE(written) << written.error().message();
    const auto probed = testing::probeMovie(movie);
    ASSERT_TRUE(probed && probed->video());
    const testing::ProbedStream& video = *probed->video();
    EXPECT_EQ(video.width, kWidth);
    EXPECT_EQ(video.height, kHeight);
    EXPECT_EQ(video.packets, kSeconds * 30);
    EXPECT_EQ(video.primaries, "bt709");
    EXPECT_EQ(video.transfer, "bt709");
    EXPECT_EQ(video.space, "bt709");
    EXPECT_EQ(video.range, "tv");
    roads[passesThrough ? 0 : 1] = differenceOf(decodedBytes(movie), recorded);
  }
  const Difference& passed = roads[0];
  const Difference& drawn = roads[1];
  std::cout << fmt::format(
      "mean and largest difference from the recording: passed through {:.3f} / {}, "
      "drawn {:.3f} / {}\n",
      passed.mean, passed.largest, drawn.mean, drawn.largest);
  EXPECT_LT(passed.mean, 0.5);
  EXPECT_LT(passed.mean * 10, drawn.mean);
}

// A cancel while frames pass through ends the export with the earlier file as it was.
TEST_F(FramePassThroughExportTest, ACancelKeepsTheEarlierFile) {
  useMovingRecording();
  const auto file = folder / "earlier.mp4";
  std::ofstream(file) << "the earlier export";
  auto e = exporter();
  ASSERT_TRUE(e);
  auto ended = e->exportTo(file, [&](const ExportProgress& p) {
    if (p.framesWritten >= 30) e->cancel();
  });
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().message(), "Export cancelled.");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier export");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

}  // namespace frame_pass_through_tests
}  // namespace vx
