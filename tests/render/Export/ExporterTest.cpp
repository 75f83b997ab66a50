#include "render/Export/Exporter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <mutex>

#include "platform/media/MovieAsset.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameState.h"
#include "render/Export/FrameDrawer.h"
#include "tests/render/Export/ExportFixtures.h"
#include "tests/support/AudioFixtures.h"

namespace vx {
namespace {

using testing::ExportFixture;
using testing::RGB;

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExporterTest : public ExportFixture {};

TEST_F(ExporterTest, EveryCodecAndContainerReadsBackWithItsTagsAndColour) {
  useOneMovie(0.5);
  struct Case {
    VideoCodecChoice codec;
    ExportContainer container;
    std::string codecName, profile, tag;
  };
  for (const Case& c :
       std::vector<Case>{{VideoCodecChoice::h264, ExportContainer::mp4, "h264", "High", "avc1"},
                         {VideoCodecChoice::hevc, ExportContainer::mp4, "hevc", "Main", "hvc1"},
                         {VideoCodecChoice::h264, ExportContainer::mov, "h264", "High", "avc1"},
                         {VideoCodecChoice::proRes422, ExportContainer::mov, "prores", "Standard", "apcn"}}) {
    SCOPED_TRACE(c.codecName + " in " + (c.container == ExportContainer::mov ? "mov" : "mp4"));
    ExportSettings settings = project.export_;
    settings.codec = c.codec;
    settings.container = c.container;
    const auto file = folder / (c.codecName + (c.container == ExportContainer::mov ? ".mov" : ".mp4"));
    auto written = exportMovie(file, settings);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ(*written, file);
    const auto probed = testing::probeMovie(file);
    ASSERT_TRUE(probed);
    const auto* video = probed->video();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->codec, c.codecName);
    EXPECT_EQ(video->profile, c.profile);
    EXPECT_EQ(video->tag, c.tag);
    EXPECT_EQ(video->width, kWidth);
    EXPECT_EQ(video->height, kHeight);
    EXPECT_EQ(video->packets, 15);
    EXPECT_EQ(video->primaries, "bt709");
    EXPECT_EQ(video->transfer, "bt709");
    EXPECT_EQ(video->space, "bt709");
    EXPECT_EQ(probed->audio(), nullptr);
    const auto centre = testing::pixelOfMovie(file, 0.2, kWidth / 2, kHeight / 2);
    ASSERT_TRUE(centre);
    EXPECT_TRUE(testing::near(*centre, shownColour, 2))
        << testing::describe(*centre) << " for " << testing::describe(shownColour);
    // Only MPEG-4 files put their index first.
    const auto boxes = testing::topLevelBoxes(file);
    ASSERT_GE(boxes.moov, 0);
    ASSERT_GE(boxes.mdat, 0);
    EXPECT_EQ(boxes.moov < boxes.mdat, c.container == ExportContainer::mp4);
  }
}

TEST_F(ExporterTest, FrameCountsFollowTheClockAndOddSidesAreEvened) {
  struct Case {
    double timeline;
    Size2 size;
    long frames;
  };
  for (const Case& c : std::vector<Case>{{0.02, {1921, 1081}, 2}, {1.25, {161, 91}, 38}}) {
    SCOPED_TRACE(c.timeline);
    useOneMovie(c.timeline, 1.5);
    ExportSettings settings = project.export_;
    settings.size = c.size;
    const auto file = folder / "count.mp4";
    auto written = exportMovie(file, settings);
    ASSERT_TRUE(written) << written.error().message();
    const auto probed = testing::probeMovie(file);
    ASSERT_TRUE(probed && probed->video());
    EXPECT_EQ(probed->video()->packets, c.frames);
    EXPECT_EQ(probed->video()->width, c.size.width - c.size.width % 2);
    EXPECT_EQ(probed->video()->height, c.size.height - c.size.height % 2);
  }
}

TEST_F(ExporterTest, KeyFramesAtLeastEveryTwoSeconds) {
  useOneMovie(2.5);
  ExportSettings settings = project.export_;
  settings.size = {64, 36};
  settings.fps = 10;
  const auto file = folder / "keys.mp4";
  ASSERT_TRUE(exportMovie(file, settings));
  const auto flags = testing::packetFlags(file);
  ASSERT_EQ(flags.size(), 25u);
  int sinceKey = 0, keys = 0;
  for (const std::string& f : flags) {
    if (f.starts_with("K")) {
      sinceKey = 0;
      ++keys;
    } else {
      EXPECT_LT(++sinceKey, 20);
    }
  }
  EXPECT_GE(keys, 2);
}

TEST_F(ExporterTest, ProgressReportsEveryTenthSlotTheLastAndThenFinishing) {
  useOneMovie(25.0 / 30);
  std::mutex mutex;
  std::vector<ExportProgress> reports;
  auto written = exportMovie(folder / "progress.mp4", std::nullopt, [&](const ExportProgress& p) {
    std::lock_guard lock(mutex);
    reports.push_back(p);
  });
  ASSERT_TRUE(written) << written.error().message();
  const std::vector<ExportProgress> expected{
      {10, 25, "Rendering"}, {20, 25, "Rendering"}, {25, 25, "Rendering"}, {25, 25, "Finishing"}};
  EXPECT_EQ(reports, expected);
}

TEST_F(ExporterTest, TheIntroCardIsInTheMovieBeforeTheRecording) {
  useOneMovie(0.5);
  TitleCard intro;
  intro.text = "Welcome";
  intro.duration = 0.5;
  intro.background = {0, 0, 1, 1};
  intro.animation = OverlayAnimation::none;
  project.intro = intro;
  const auto file = folder / "intro.mp4";
  auto written = exportMovie(file);
  ASSERT_TRUE(written) << written.error().message();
  const auto probed = testing::probeMovie(file);
  ASSERT_TRUE(probed && probed->video());
  EXPECT_EQ(probed->video()->packets, 30);
  const auto corner = testing::pixelOfMovie(file, 0.1, 2, 2);
  ASSERT_TRUE(corner);
  EXPECT_TRUE(testing::near(*corner, {0, 0, 255}, 3)) << testing::describe(*corner);
  const auto later = testing::pixelOfMovie(file, 0.8, 2, 2);
  ASSERT_TRUE(later);
  EXPECT_TRUE(testing::near(*later, shownColour, 2)) << testing::describe(*later);
}

TEST_F(ExporterTest, EachClipShowsItsOwnAsset) {
  addMovie("red.mov", {220, 30, 30}, 1);
  addMovie("green.mov", {30, 200, 40}, 1);
  project.timeline = Timeline({VideoClip(UUID::random(), "red.mov", 0, 0, 0.5, 1, 0, false),
                               VideoClip(UUID::random(), "green.mov", 0.5, 0, 0.5, 1, 0, false)});
  project.background = BackgroundStyle::solid({0, 0, 0, 1});
  const auto file = folder / "two.mp4";
  auto written = exportMovie(file);
  ASSERT_TRUE(written) << written.error().message();
  const auto first = testing::pixelOfMovie(file, 0.2, kWidth / 2, kHeight / 2);
  const auto second = testing::pixelOfMovie(file, 0.8, kWidth / 2, kHeight / 2);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(testing::near(*first, decodedColours["red.mov"], 2)) << testing::describe(*first);
  EXPECT_TRUE(testing::near(*second, decodedColours["green.mov"], 2)) << testing::describe(*second);
}

TEST_F(ExporterTest, ATruncatedRecordingRepeatsItsLastPictureAndOneWithoutPicturesFails) {
  // The timeline promises 2 s; the file holds 0.5 s.
  useOneMovie(2, 0.5);
  const auto file = folder / "short.mp4";
  auto written = exportMovie(file);
  ASSERT_TRUE(written) << written.error().message();
  const auto probed = testing::probeMovie(file);
  ASSERT_TRUE(probed && probed->video());
  EXPECT_EQ(probed->video()->packets, 60);
  const auto times = testing::packetTimes(file, "v");
  ASSERT_FALSE(times.empty());
  EXPECT_NEAR(*std::max_element(times.begin(), times.end()), 59.0 / 30, 1e-3);
  const auto end = testing::pixelOfMovie(file, 1.9, kWidth / 2, kHeight / 2);
  ASSERT_TRUE(end);
  EXPECT_TRUE(testing::near(*end, shownColour, 2)) << testing::describe(*end);

  // Every clip starts past the end of its file: nothing can be decoded.
  project.timeline = Timeline({VideoClip(UUID::random(), "screen.mov", 0, 10, 1, 1, 0, false)});
  std::filesystem::remove(file);
  auto failed = exportMovie(file);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "The recording has no video track.");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

TEST_F(ExporterTest, FailuresKeepThePreviousFileAndLeaveNothingBehind) {
  const auto file = folder / "movie.mp4";
  std::ofstream(file) << "the earlier export";

  project.timeline = Timeline("screen.mov", 1);  // no such file
  auto missing = exportMovie(file);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Missing asset 'screen.mov' in the project.");

  project.timeline = Timeline();
  auto empty = exportMovie(file);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "The recording has no video track.");

  useOneMovie(0.5);
  auto e = exporter();
  e->cancel();
  auto cancelled = e->exportTo(file);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "Export cancelled.");

  EXPECT_EQ(contents(file), "the earlier export");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());

  // A good export replaces it.
  ASSERT_TRUE(exportMovie(file));
  EXPECT_NE(contents(file), "the earlier export");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

// The renderer goes while the encoder drains the movie's last frames; an exporter asked for more
// makes it again.
TEST_F(ExporterTest, AnExporterDrawsAgainAfterItsMovie) {
  useOneMovie(0.5);
  auto e = exporter();
  ASSERT_TRUE(e);
  ASSERT_TRUE(e->exportTo(folder / "first.mp4"));
  auto still = e->still(0.2, 64);
  ASSERT_TRUE(still) << still.error().message();
  EXPECT_EQ(still->width, 64);
  ASSERT_TRUE(e->exportTo(folder / "second.mp4"));
  const auto probed = testing::probeMovie(folder / "second.mp4");
  ASSERT_TRUE(probed);
  ASSERT_NE(probed->video(), nullptr);
  EXPECT_EQ(probed->video()->packets, 15);
}

// A received package may hold a link out of it in place of a recording: neither the movie's
// information nor the video track reader opens it, and the export fails saying what is there.
TEST_F(ExporterTest, ARecordingThatIsALinkOutOfThePackageIsRefusedAsALink) {
  addMovie("real.mov", screenColour, 0.5);
  const auto outside = folder / "outside.mov";
  std::filesystem::rename(package.assetURL("real.mov"), outside);
  std::filesystem::create_symlink(outside, package.assetDestination("screen.mov"));
  project.timeline = Timeline("screen.mov", 0.5);
  EXPECT_TRUE(loadMovieInfo(outside));
  EXPECT_FALSE(loadMovieInfo(package.assetURL("screen.mov")));
  auto linked = exportMovie(folder / "movie.mp4");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().message(),
            "Could not read the recording: screen.mov is a link to a file, which Vexmara does not follow");
  EXPECT_FALSE(std::filesystem::exists(folder / "movie.mp4"));
}

TEST_F(ExporterTest, SettingsNoWriterCanHonourAreRefused) {
  useOneMovie(0.5);
  struct Case {
    Size2 size;
    std::int64_t fps;
  };
  for (const Case& c :
       std::vector<Case>{{{1, 90}, 30}, {{160, 0}, 30}, {{8194, 90}, 30}, {{160, 90}, 0}, {{160, 90}, 241}}) {
    ExportSettings settings = project.export_;
    settings.size = c.size;
    settings.fps = c.fps;
    auto refused = exportMovie(folder / "refused.mp4", settings);
    ASSERT_FALSE(refused);
    ASSERT_NE(refused.error().as<ExportError>(), nullptr);
    EXPECT_EQ(refused.error().as<ExportError>()->kind(), ExportError::Kind::writerFailed)
        << refused.error().message();
  }
  // ProRes has no MPEG-4 form.
  ExportSettings settings = project.export_;
  settings.codec = VideoCodecChoice::proRes422;
  auto refused = exportMovie(folder / "prores.mp4", settings);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Could not write the export: video input rejected");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

TEST_F(ExporterTest, TheGivenOrTheProjectsSettingsBecomeTheProjectsExportSettings) {
  useOneMovie(0.5);
  auto own = exporter();
  EXPECT_EQ(own->project().export_, project.export_);
  ExportSettings other = project.export_;
  other.fps = 24;
  auto given = exporter(other);
  EXPECT_EQ(given->project().export_, other);
  EXPECT_EQ(given->settings(), other);
}

TEST_F(ExporterTest, TheCameraIsReadAtItsOffset) {
  useOneMovie(0.5);
  auto e = exporter();
  project.cameraOffset = 1.5;
  auto offset = exporter();
  EXPECT_DOUBLE_EQ(e->frames().cameraTime(1.0), 1.0);
  EXPECT_DOUBLE_EQ(offset->frames().cameraTime(1.0), 0);
  EXPECT_DOUBLE_EQ(offset->frames().cameraTime(2.0), 0.5);
  EXPECT_DOUBLE_EQ(offset->frames().cameraTime(std::nan("")), 0);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ExporterTest, TheCameraPictureIsDrawnAtItsOffsetInTheRecording) {
  useOneMovie(2);
  const auto camera = package.assetURL("camera.mov");
  testing::runCommand(fmt::format(
      "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0xdc1e1e:s=64x64:r=30:d=1 -f lavfi -i "
      "color=c=0x1ec828:s=64x64:r=30:d=1 "
      "-filter_complex '[0][1]concat=n=2:v=1' -colorspace bt709 -c:v libx264 -preset ultrafast -qp 0 {} 2>&1",
      testing::quoted(camera)));
  ASSERT_TRUE(std::filesystem::exists(camera));
  project.cameraAsset = "camera.mov";
  project.assetDurations["camera.mov"] = 2;
  project.camera.isEnabled = true;
  project.cameraOffset = 0.5;
  ASSERT_TRUE(project.usesCamera());
  const FrameState state =
      FrameComposer(project, Size2{kWidth, kHeight}, ContentFit::fill).state(1.25, 1.0 / 30);
  ASSERT_TRUE(state.cameraBubbleRect);
  const int x = static_cast<int>(state.cameraBubbleRect->midX()),
            y = static_cast<int>(state.cameraBubbleRect->midY());

  const auto file = folder / "camera.mp4";
  auto written = exportMovie(file);
  ASSERT_TRUE(written) << written.error().message();
  // Source time 1.25 is camera time 0.75 (still red); source time 1.75 is camera time 1.25.
  const auto early = testing::pixelOfMovie(file, 1.25, x, y);
  const auto late = testing::pixelOfMovie(file, 1.75, x, y);
  ASSERT_TRUE(early && late);
  EXPECT_GT(early->r, 150) << testing::describe(*early);
  EXPECT_LT(early->g, 90) << testing::describe(*early);
  EXPECT_GT(late->g, 150) << testing::describe(*late);
  EXPECT_LT(late->r, 90) << testing::describe(*late);
}

}  // namespace
}  // namespace vx
