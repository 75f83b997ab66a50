#include "support/RedactionFixture.h"

#include <gtest/gtest.h>

#include <future>

#include "core/Privacy/SensitiveTextClassifier.h"
#include "core/Project/DemoProject.h"
#include "platform/text/PaintCanvas.h"
#include "tests/render/Privacy/SampleMovie.h"
#include "tests/support/MovieProbe.h"

namespace vx {
namespace {

const RedactionFixture::Item& fixtureItem(const RedactionFixture& f, std::string_view name) {
  for (const auto& i : f.items)
    if (i.name == name) return i;
  throw std::runtime_error("no fixtureItem " + std::string(name));
}

// The share of pixels in `r` that differ from the page colour.
double fixtureInkShare(const PixelBuffer& picture, const RectF& r) {
  int inked = 0, all = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.maxY()); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.maxX()); ++x, ++all) {
      const std::uint8_t* p = &picture.bytes[static_cast<std::size_t>(y) * picture.bytesPerRow + x * 4];
      inked += p[1] < 200;
    }
  }
  return all > 0 ? static_cast<double>(inked) / all : 0;
}

TEST(RedactionFixture, SamplesHaveTheirFormsAndAreFoundByTheClassifier) {
  const RedactionFixture f;
  ASSERT_EQ(f.items.size(), 6u);
  EXPECT_EQ(f.ordinary.size(), 8u);
  const std::size_t lengths[] = {45, 23, 16, 12, 32, 11};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f.items[i].secret.size(), lengths[i]) << f.items[i].name;
  EXPECT_EQ(f.items[1].before.size(), 17u);
  EXPECT_EQ(f.items[2].before.size(), 19u);
  EXPECT_EQ(f.items[5].after.size(), 12u);
  // Each sample, written as the screen shows it, is sensitive; the ordinary texts are not.
  const SensitiveTextClassifier classifier{RedactionSettings{}};
  for (const auto& i : f.items) {
    if (i.name == "typed password") continue;  // found by its caption, not by its form
    EXPECT_FALSE(classifier.matches(i.before + i.secret + i.after).empty()) << i.name;
  }
  for (const auto& o : f.ordinary) EXPECT_TRUE(classifier.matches(o.text).empty()) << o.text;
}

TEST(RedactionFixture, ShowsEachSecretAtItsTimesAndPlaces) {
  const RedactionFixture f;
  const auto& key = fixtureItem(f, "API key in a form");
  const auto& email = fixtureItem(f, "email that scrolls");
  const auto& password = fixtureItem(f, "typed password");
  const auto& terminalKey = fixtureItem(f, "key in a terminal");
  const auto& url = fixtureItem(f, "password in a URL");

  EXPECT_EQ(f.shownSecret(key, 0.5), key.secret);
  EXPECT_EQ(f.shownSecret(email, 0.5), email.secret);
  EXPECT_EQ(f.shownSecret(password, 0.5), "");
  EXPECT_EQ(f.shownSecret(terminalKey, 0.5), "");
  EXPECT_FALSE(f.secretRect(password, 0.5).has_value());
  EXPECT_FALSE(f.secretRect(url, 4.99).has_value());
  EXPECT_EQ(f.shownSecret(url, 5), url.secret);

  // Typing: 12 characters from 1.0 s to 2.6 s; at 1.8 s the first six are there.
  const std::vector<double> times = f.typingTimes();
  ASSERT_EQ(times.size(), 12u);
  EXPECT_DOUBLE_EQ(times.front(), 1.0);
  EXPECT_DOUBLE_EQ(times.back(), 2.6);
  EXPECT_EQ(f.shownSecret(password, 1.8), password.secret.substr(0, 6));
  EXPECT_EQ(f.shownSecret(password, 2.6), password.secret);
  const auto six = f.secretRect(password, 1.8);
  const auto whole = f.secretRect(password, 3);
  ASSERT_TRUE(six && whole);
  EXPECT_NEAR(six->width, whole->width / 2, 0.5) << "monospaced: half of the characters";
  EXPECT_DOUBLE_EQ(six->x, 230);

  // The members list scrolls up 120 pixels between 3 s and 5 s.
  EXPECT_DOUBLE_EQ(f.secretRect(email, 4)->y, 330 - 60);
  EXPECT_DOUBLE_EQ(f.secretRect(email, 6)->y, 330 - 120);
  const auto normalized = f.normalizedSecretRect(email, 6);
  EXPECT_DOUBLE_EQ(normalized->y, 210.0 / 900);
  EXPECT_GT(f.secretRect(email, 6)->x, 60 + 100) << "after the name";

  // The pictures agree: ink where a secret is shown, none where it is not yet.
  const PixelBuffer early = *f.frame(1.8);
  EXPECT_GT(fixtureInkShare(early, *six), 0.05);
  EXPECT_LT(fixtureInkShare(
                early, {whole->x + six->width + 2, whole->y, whole->width - six->width - 2, whole->height}),
            0.001);
  EXPECT_LT(fixtureInkShare(early, *f.secretRect(url, 6)), 0.001) << "no terminal before 5 s";
  const PixelBuffer late = *f.frame(6);
  const std::uint8_t* panel = &late.bytes[static_cast<std::size_t>(680) * late.bytesPerRow + 710 * 4];
  EXPECT_LT(panel[1], 40) << "the terminal panel";
  EXPECT_EQ(early.width, 1440);
  EXPECT_EQ(early.height, 900);
}

TEST(RedactionFixture, ProjectHasTheTypingAsKeystrokes) {
  const RedactionFixture f;
  const DemoProject p = f.project("screen.mov");
  EXPECT_EQ(p.name, "Redaction fixture");
  EXPECT_EQ(p.sourceSize, (Size2{1440, 900}));
  EXPECT_EQ(p.timeline.clips.size(), 1u);
  EXPECT_EQ(p.timeline.clips[0].asset, "screen.mov");
  EXPECT_DOUBLE_EQ(p.timeline.duration(), 10);
  ASSERT_EQ(p.metadata.keystrokes.size(), 12u);
  EXPECT_DOUBLE_EQ(p.metadata.keystrokes.front().t, 1.0);
  EXPECT_DOUBLE_EQ(p.metadata.keystrokes.back().t, 2.6);
  EXPECT_FALSE(p.metadata.keystrokes.front().isShortcut);
  EXPECT_TRUE(p.metadata.cursorSamples.empty());
  EXPECT_TRUE(p.metadata.clicks.empty());
  EXPECT_EQ(p.export_.fps, 30);
  EXPECT_FALSE(p.export_.includeWatermark);
  EXPECT_TRUE(p.redactions.empty());
  EXPECT_FALSE(p.redactionScan.has_value());
}

TEST(RedactionFixture, MovieHasAFrameForEveryThirtiethOfASecond) {
  const std::filesystem::path movie = testing::sampleMovie();
  ASSERT_FALSE(movie.empty());
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed.has_value());
  EXPECT_EQ(testing::packetTimes(movie, "v").size(), 300u);
}

// A writer whose every call can be made to fail.
class FixtureFailingWriter final : public MovieWriter {
 public:
  enum class Stage { none, start, append, finish };
  FixtureFailingWriter(std::filesystem::path path, Stage stage) : path_(std::move(path)), stage_(stage) {}
  const std::filesystem::path& outputPath() const override { return path_; }
  Status status() const override { return status_; }
  std::optional<MediaError> error() const override {
    if (status_ != Status::failed) return std::nullopt;
    return MediaError(MediaError::Kind::writeFailed, "the disk is full");
  }
  std::expected<void, MediaError> addVideoInput(const VideoSettings&) override { return {}; }
  std::expected<void, MediaError> addAudioInput(const AudioSettings&) override { return {}; }
  bool hasAudioInput() const override { return false; }
  std::expected<void, MediaError> startWriting() override {
    if (stage_ == Stage::start) {
      status_ = Status::failed;
      return std::unexpected(*error());
    }
    status_ = Status::writing;
    return {};
  }
  void startSession(MediaTime) override {}
  bool isReadyForVideo() const override { return true; }
  bool isReadyForAudio() const override { return true; }
  bool appendVideo(const VideoSample&) override {
    ++frames;
    if (stage_ == Stage::append && frames == 3) status_ = Status::failed;
    return status_ == Status::writing;
  }
  bool appendAudio(const AudioSample&) override { return true; }
  void finishWriting(MediaTime, std::function<void(Status)> done) override {
    status_ = stage_ == Stage::finish ? Status::failed : Status::completed;
    std::thread([done = std::move(done), s = status_] { done(s); }).detach();
  }
  void cancelWriting() override { status_ = Status::cancelled; }
  int frames = 0;

 private:
  std::filesystem::path path_;
  Stage stage_;
  Status status_ = Status::unknown;
};

TEST(RedactionFixture, MovieFailuresAreReportedAsTheyHappen) {
  RedactionFixture f;
  f.duration = 0.2;  // six frames
  const auto factory = [](FixtureFailingWriter::Stage stage) -> MovieWriterFactory {
    return [stage](
               const std::filesystem::path& path) -> std::expected<std::unique_ptr<MovieWriter>, MediaError> {
      return std::make_unique<FixtureFailingWriter>(path, stage);
    };
  };
  const std::filesystem::path path = testing::privacyTestFolder() / "failing.mov";
  EXPECT_TRUE(f.writeMovie(path, 30, {}, factory(FixtureFailingWriter::Stage::none)).has_value());
  for (auto stage : {FixtureFailingWriter::Stage::start, FixtureFailingWriter::Stage::append,
                     FixtureFailingWriter::Stage::finish}) {
    const auto result = f.writeMovie(path, 30, {}, factory(stage));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ExportError::writerFailed("the disk is full")) << result.error().message();
  }
  const auto refused = f.writeMovie(
      path, 30, {},
      [](const std::filesystem::path&) -> std::expected<std::unique_ptr<MovieWriter>, MediaError> {
        return std::unexpected(MediaError(MediaError::Kind::fileFailed, "the file was not created"));
      });
  EXPECT_EQ(refused.error(), ExportError::writerFailed("the file was not created"));

  // A frame without a picture to draw into is a failure, not the end of a shorter movie.
  RedactionFixture huge = f;
  huge.size = {100'000, 100};
  const auto noPicture = huge.writeMovie(path, 30, {}, factory(FixtureFailingWriter::Stage::none));
  ASSERT_FALSE(noPicture.has_value());
  EXPECT_EQ(noPicture.error().kind(), ExportError::Kind::writerFailed);

  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(f.writeMovie(path, 30, stop.get_token(), factory(FixtureFailingWriter::Stage::none)).error(),
            ExportError::cancelled());
}

}  // namespace
}  // namespace vx
