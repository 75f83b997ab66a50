#include "render/Privacy/RedactionScanner.h"

#include <gtest/gtest.h>

#include <map>

#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/RedactionTracker.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "tests/render/Privacy/ScannerFakes.h"

namespace vx {
namespace {

using namespace RedactionScanner;
using testing::ScriptedLine;
using testing::ScriptedScreen;
using testing::ScriptLog;

// A screen of 320 by 180 pixels: two pixels of it per thumbnail cell.
const RectF kScriptTopLine{20, 10, 200, 10};   // rows 0.055…0.11
const RectF kScriptLowLine{20, 120, 200, 10};  // rows 0.67…0.72
constexpr const char* kScriptEmail = "alice@example.com";
constexpr const char* kScriptOtherEmail = "bob.jones@example.org";

struct ScriptedScanRun {
  std::shared_ptr<ScriptLog> log = std::make_shared<ScriptLog>();
  std::expected<Result, RedactionScanError> result = std::unexpected(RedactionScanError::cancelled());
  std::vector<double> progress;
};

ScriptedScanRun runScript(const ScriptedScreen& screen, double seconds, std::vector<double> events = {},
                          Options options = {}) {
  ScriptedScanRun out;
  const TimeRange range{0, seconds};
  std::mutex progressMutex;
  out.result = scan(
      "screen.mov", std::span(&range, 1), RedactionSettings{}, events, testing::testKey(), options,
      [&](double p) {
        std::lock_guard lock(progressMutex);
        out.progress.push_back(p);
      },
      {}, testing::scriptedEnvironment(screen, out.log, seconds));
  return out;
}

std::vector<double> examinedTimesOf(const Result& r) {
  std::vector<double> times;
  for (const Examination& e : r.examinations) times.push_back(e.t);
  return times;
}

std::size_t sightingsAtTime(const Result& r, double t, const char* of = nullptr) {
  return static_cast<std::size_t>(
      std::count_if(r.sightings.begin(), r.sightings.end(), [&](const RedactionSighting& s) {
        return std::abs(s.t - t) < 1e-9 && (!of || s.label.find(of[0]) != std::string::npos);
      }));
}

TEST(RedactionScanner, CutsRangesIntoChunksForHalfTheProcessors) {
  const auto cut = [](double seconds) {
    const TimeRange range{0, seconds};
    return chunks(std::span(&range, 1), 4, 4);
  };
  EXPECT_EQ(cut(9), (std::vector<TimeRange>{{0, 4}, {4, 5}}));
  EXPECT_EQ(cut(7), (std::vector<TimeRange>{{0, 4}, {4, 3}}));
  EXPECT_EQ(cut(5), (std::vector<TimeRange>{{0, 5}}));
  const std::vector<TimeRange> two = {{1, 0}, {2, 10}};
  EXPECT_EQ(chunks(two, 4, 4), (std::vector<TimeRange>{{2, 4}, {6, 4}, {10, 2}}));
  EXPECT_EQ(workerCount(8, 4), 4);
  EXPECT_EQ(workerCount(16, 4), 4);
  EXPECT_EQ(workerCount(6, 4), 3);
  EXPECT_EQ(workerCount(1, 4), 1);
}

TEST(RedactionScanner, StillScreenIsRecognisedOnceThenReusedUntilTheFullScanInterval) {
  const ScriptedScreen screen{320, 180, {{kScriptEmail, kScriptTopLine}}};
  const ScriptedScanRun r = runScript(screen, 12);
  ASSERT_TRUE(r.result.has_value()) << r.result.error().message();
  EXPECT_EQ(r.result->recognitions, 2);
  EXPECT_EQ(examinedTimesOf(*r.result), (std::vector<double>{0, 10}));
  EXPECT_EQ(r.result->scanTimes.size(), 49u) << "every quarter second examined, the last at 11.999";
  EXPECT_DOUBLE_EQ(r.result->scanTimes.back(), 11.999);
  for (double t : r.result->scanTimes) EXPECT_EQ(sightingsAtTime(*r.result, t), 1u) << t;
  // Progress only grows, and ends with exactly 1.
  ASSERT_FALSE(r.progress.empty());
  EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
  EXPECT_EQ(r.progress.back(), 1.0);
  EXPECT_GE(r.log->cancels, 1) << "the chunk stops its reader";
}

TEST(RedactionScanner, SlowChecksSampleEveryTwoSecondsAndTheChunkEndJustBeforeIt) {
  const ScriptedScreen screen{320, 180, {{kScriptEmail, kScriptTopLine}}};
  Options slow;
  slow.checksPerSecond = 0.25;
  const ScriptedScanRun r = runScript(screen, 4, {}, slow);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(r.result->scanTimes, (std::vector<double>{0, 2, 3.999}));
}

TEST(RedactionScanner, AnInputEventForcesARecognitionOfAnUnchangedScreen) {
  const ScriptedScreen screen{320, 180, {{kScriptEmail, kScriptTopLine}}};
  const ScriptedScanRun r = runScript(screen, 8, {3.1});
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(examinedTimesOf(*r.result), (std::vector<double>{0, 3.25}));
  EXPECT_TRUE(r.result->examinations[1].rows.isWhole());
}

TEST(RedactionScanner, RecognisesTheChangedBandAndCarriesWhatLiesOutsideIt) {
  ScriptedScreen screen{
      320, 180, {{kScriptEmail, kScriptTopLine}, {kScriptOtherEmail, kScriptLowLine, 2, 4}}};
  const ScriptedScanRun r = runScript(screen, 6);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(examinedTimesOf(*r.result), (std::vector<double>{0, 2, 4}));
  const Band rows = r.result->examinations[1].rows;
  EXPECT_NEAR(rows.lower, 58.0 / 90, 1e-9) << "the changed rows with two rows to spare";
  EXPECT_NEAR(rows.upper, 67.0 / 90, 1e-9);
  // At 2 s the new line is read and the top line is carried; at 4 s the new line is gone.
  EXPECT_EQ(sightingsAtTime(*r.result, 2), 2u);
  EXPECT_EQ(sightingsAtTime(*r.result, 4), 1u);
  EXPECT_EQ(sightingsAtTime(*r.result, 5), 1u);

  // A band higher than 0.6 of the frame is read whole.
  screen.lines[1].box = {20, 20, 200, 130};
  const ScriptedScanRun wide = runScript(screen, 3);
  ASSERT_TRUE(wide.result.has_value());
  ASSERT_EQ(wide.result->examinations.size(), 2u);
  EXPECT_TRUE(wide.result->examinations[1].rows.isWhole());
}

TEST(RedactionScanner, PartialChangesRightAfterARecognitionWaitUnlessInputCame) {
  // The low line shows for a moment only: its going, 0.25 s after it was read, waits.
  const ScriptedScreen screen{
      320, 180, {{kScriptEmail, kScriptTopLine}, {kScriptOtherEmail, kScriptLowLine, 2, 2.2}}};
  const ScriptedScanRun r = runScript(screen, 4);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(examinedTimesOf(*r.result), (std::vector<double>{0, 2, 2.5}));
  const auto& times = r.result->scanTimes;
  EXPECT_EQ(std::count(times.begin(), times.end(), 2.25), 1)
      << "a sample too soon to be read is still looked at for where its findings moved";
  // A key press makes the same change be read at once.
  const ScriptedScanRun typed = runScript(screen, 4, {2.2});
  ASSERT_TRUE(typed.result.has_value());
  EXPECT_EQ(examinedTimesOf(*typed.result), (std::vector<double>{0, 2, 2.25}));
}

// The page scrolls its e-mail up by 12 pixels at 2.2 s, just after a recognition: too soon to read
// it again, the sample at 2.25 s still finds where the picture took it.
TEST(RedactionScanner, FindingsFollowThePictureBetweenRecognitions) {
  const RectF before{20, 100, 200, 10};
  const RectF after{20, 88, 200, 10};
  const ScriptedScreen screen{
      320,
      180,
      {{kScriptEmail, before, 0, 2.2}, {kScriptEmail, after, 2.2}, {kScriptOtherEmail, kScriptTopLine, 2.0}}};
  const ScriptedScanRun r = runScript(screen, 3);
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(examinedTimesOf(*r.result), (std::vector<double>{0, 2, 2.5}));
  const auto placeAt = [&](double t) -> std::optional<double> {
    for (const RedactionSighting& s : r.result->sightings)
      if (std::abs(s.t - t) < 1e-9 && s.label.starts_with("a")) return s.rect.y * 180;
    return std::nullopt;
  };
  EXPECT_EQ(placeAt(2.0), 100);
  ASSERT_TRUE(placeAt(2.25));
  EXPECT_NEAR(*placeAt(2.25), 88, 1e-6) << "followed, not read";
  EXPECT_NEAR(*placeAt(2.5), 88, 1e-6);
}

TEST(RedactionScanner, FailuresAndCancellationEndTheScanWithNothingPartial) {
  const ScriptedScreen screen{320, 180, {{kScriptEmail, kScriptTopLine}}};
  auto log = std::make_shared<ScriptLog>();
  const TimeRange range{0, 20};
  Environment broken = testing::scriptedEnvironment(screen, log, 20, 8);
  broken.openSource =
      [](const std::filesystem::path&) -> std::expected<std::unique_ptr<FrameSource>, ExportError> {
    return std::unexpected(ExportError::noVideoTrack());
  };
  const auto unreadable =
      scan("screen.mov", std::span(&range, 1), {}, {}, testing::testKey(), {}, {}, {}, broken);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error(), RedactionScanError::recording(ExportError::noVideoTrack()));
  EXPECT_EQ(unreadable.error().message(), "The recording has no video track.");

  Environment noModel = testing::scriptedEnvironment(screen, log, 20, 8);
  noModel.makeRecognizer = []() -> std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> {
    return std::unexpected(TextRecognitionError(TextRecognitionError::Kind::modelUnavailable));
  };
  EXPECT_EQ(scan("screen.mov", std::span(&range, 1), {}, {}, testing::testKey(), {}, {}, {}, noModel)
                .error()
                .kind(),
            RedactionScanError::Kind::recognizer);

  // Cancelled while the chunks runScript (four workers of 5 s each): every chunk stops at its next sample.
  std::stop_source stop;
  std::atomic<int> calls{0};
  const auto cancelled = scan(
      "screen.mov", std::span(&range, 1), {}, {}, testing::testKey(), {},
      [&](double) {
        if (++calls == 3) stop.request_stop();
      },
      stop.get_token(), testing::scriptedEnvironment(screen, log, 20, 8));
  ASSERT_FALSE(cancelled.has_value());
  EXPECT_EQ(cancelled.error().kind(), RedactionScanError::Kind::cancelled);
  EXPECT_LT(calls.load(), 40) << "no chunk ran to its end";
}

// --- Through the project ---

DemoProject scriptProject(std::vector<VideoClip> clips, double seconds) {
  DemoProject p;
  p.sourceSize = {320, 180};
  p.timeline.clips = std::move(clips);
  p.metadata = RecordingMetadata(seconds, {320, 180}, 1);
  return p;
}

VideoClip scriptClip(std::string asset, double start, double sourceStart, double duration) {
  return VideoClip(UUID::random(), std::move(asset), start, sourceStart, duration, 1, 0, false);
}

TEST(RedactionScanner, AProjectWithoutClipsGivesNothingAndReportsNoProgress) {
  const DemoProject p = scriptProject({}, 0);
  const ScriptedScreen screen;
  auto log = std::make_shared<ScriptLog>();
  int calls = 0;
  const auto scanned = scan(
      p, ProjectPackage{"/nowhere.recproj"}, testing::testKey(), {}, [&](double) { ++calls; }, {},
      testing::scriptedEnvironment(screen, log, 0));
  ASSERT_TRUE(scanned.has_value());
  EXPECT_TRUE(scanned->tracks.empty());
  EXPECT_TRUE(scanned->info.ranges.empty());
  EXPECT_EQ(scanned->result.recognitions, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log->opened.empty());
}

TEST(RedactionScanner, TextThatAppearsUnseenBetweenRecognitionsIsCoveredBackToTheLastOne) {
  // Faint text hardly changes the thumbnail: the samples after it appears are taken as unchanged,
  // and the text is first read at the next full recognition, at 10 s. Those unchanged samples
  // never looked at it, so its cover reaches back to the recognition at 0 s.
  const ScriptedScreen screen{320, 180, {{kScriptEmail, kScriptLowLine, 3, 1e9, 252}}};
  DemoProject p = scriptProject({scriptClip("screen.mov", 0, 0, 12)}, 12);
  auto log = std::make_shared<ScriptLog>();
  const auto scanned = scan(p, ProjectPackage{"/p.recproj"}, testing::testKey(), {}, {}, {},
                            testing::scriptedEnvironment(screen, log, 12));
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  EXPECT_EQ(examinedTimesOf(scanned->result), (std::vector<double>{0, 10}));
  ASSERT_EQ(scanned->tracks.size(), 1u);
  ProjectRedactions::applyRedactionScan(p, scanned->tracks, scanned->info);
  for (double t = 3; t <= 12; t += 0.1)
    EXPECT_EQ(ProjectRedactions::activeRedactions(p, t, "screen.mov").size(), 1u) << "uncovered at " << t;
}

// A still screen with a clock beside the secret: the clock's change makes a recognition of their
// rows at 0.5 s, which no longer reads the secret (the recogniser lost it in the encoder's noise).
// Its pixels stand as they were, so it is still there and stays covered to the end, as does a
// text that did go (the clock's old time) not.
TEST(RedactionScanner, ATextStillOnScreenKeepsItsCoverWhenARecognitionMissesIt) {
  const RectF secretRow{20, 100, 200, 10};
  const RectF clock{250, 100, 50, 10};
  ScriptedScreen screen{320, 180, {{"DATABASE_PASSWORD=Tr0ub4dor&3xkcd", secretRow}}};
  screen.lines[0].readings = 1;
  screen.lines.push_back({"12:00", clock, 0, 0.5});
  screen.lines.push_back({"12:01", clock, 0.5, 1e9, 60});
  DemoProject p = scriptProject({scriptClip("screen.mov", 0, 0, 4)}, 4);
  auto log = std::make_shared<ScriptLog>();
  const auto scanned = scan(p, ProjectPackage{"/p.recproj"}, testing::testKey(), {}, {}, {},
                            testing::scriptedEnvironment(screen, log, 4));
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  EXPECT_EQ(examinedTimesOf(scanned->result), (std::vector<double>{0, 0.5}));
  ASSERT_EQ(scanned->tracks.size(), 1u);
  EXPECT_EQ(scanned->tracks[0].kind, SensitiveKind::secret);
  EXPECT_EQ(scanned->tracks[0].start, 0);
  EXPECT_EQ(scanned->tracks[0].end, 4);
}

// A page scrolls its e-mail up by 36 pixels in three pictures between the samples at 2 s and
// 2.25 s: the pictures in between are followed, and on each the cover is the text's place there
// with its margin, stepping where the picture changes, not both places of the samples at once.
TEST(RedactionScanner, CoversStepWithTheTextFromPictureToPicture) {
  ScriptedScreen screen{320, 180, {{kScriptOtherEmail, kScriptTopLine, 2.0}}};
  const double changes[] = {0, 2.05, 2.1, 2.2, 1e9};
  for (int i = 0; i < 4; ++i)
    screen.lines.push_back({kScriptEmail, {20, 100.0 - 12 * i, 200, 10}, changes[i], changes[i + 1]});
  DemoProject p = scriptProject({scriptClip("screen.mov", 0, 0, 3)}, 3);
  auto log = std::make_shared<ScriptLog>();
  const auto scanned = scan(p, ProjectPackage{"/p.recproj"}, testing::testKey(), {}, {}, {},
                            testing::scriptedEnvironment(screen, log, 3));
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  EXPECT_EQ(examinedTimesOf(scanned->result), (std::vector<double>{0, 2, 2.5}));
  ProjectRedactions::applyRedactionScan(p, scanned->tracks, scanned->info);
  constexpr double kMargin = 10 * RedactionTracker::kMargin;
  for (double t = 1.905; t < 3; t += 0.01) {
    const int shown =
        static_cast<int>(std::upper_bound(std::begin(changes), std::end(changes), t) - std::begin(changes)) -
        1;
    const double top = 100.0 - 12 * shown;
    const auto covers = ProjectRedactions::activeRedactions(p, t, "screen.mov");
    const auto cover =
        std::find_if(covers.begin(), covers.end(), [](const auto& c) { return c.rect.y > 0.3; });
    ASSERT_NE(cover, covers.end()) << t;
    EXPECT_NEAR(cover->rect.y * 180, top - kMargin, 0.5) << t;
    EXPECT_NEAR((cover->rect.y + cover->rect.height) * 180, top + 10 + kMargin, 0.5) << t;
  }
}

// A text that scrolls in past the screen's bottom edge between two samples is covered from the
// first picture that shows any of it, on the rows of it in view; before, its cover lies no higher
// than where it first showed, never over the place it scrolled on to.
TEST(RedactionScanner, ATextScrollingIntoViewIsCoveredWhereItIsFromItsFirstPicture) {
  ScriptedScreen screen{320, 180, {{kScriptOtherEmail, kScriptTopLine}}};
  // Its top four rows in view, then all of it.
  screen.lines.push_back({kScriptEmail, {20, 176, 200, 10}, 1.8, 1.9, 40, std::nullopt, true});
  screen.lines.push_back({kScriptEmail, {20, 170, 200, 10}, 1.9, 1e9, 40, std::nullopt, true});
  DemoProject p = scriptProject({scriptClip("screen.mov", 0, 0, 3)}, 3);
  auto log = std::make_shared<ScriptLog>();
  const auto scanned = scan(p, ProjectPackage{"/p.recproj"}, testing::testKey(), {}, {}, {},
                            testing::scriptedEnvironment(screen, log, 3));
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  ProjectRedactions::applyRedactionScan(p, scanned->tracks, scanned->info);
  const auto coverOver = [&](double t, double top) {
    const NormalizedRect shown{20.0 / 320, top / 180, 200.0 / 320, (180 - top) / 180};
    const auto covers = ProjectRedactions::activeRedactions(p, t, "screen.mov");
    return std::any_of(covers.begin(), covers.end(),
                       [&](const auto& c) { return RedactionRectMath::contains(c.rect, shown, 1e-9); });
  };
  for (double t = 1.805; t < 1.9; t += 0.01) EXPECT_TRUE(coverOver(t, 176)) << t;
  for (double t = 1.905; t < 3; t += 0.01) EXPECT_TRUE(coverOver(t, 170)) << t;
  for (double t = 0; t < 1.795; t += 0.01) {
    const auto covers = ProjectRedactions::activeRedactions(p, t, "screen.mov");
    EXPECT_TRUE(std::none_of(covers.begin(), covers.end(),
                             [](const auto& c) { return c.rect.y > 0.5 && c.rect.y * 180 < 172; }))
        << "nothing is covered where the text will be, at " << t;
  }
}

TEST(RedactionScanner, EachClipIsScannedInItsOwnRecording) {
  const ScriptedScreen first{320, 180, {{kScriptEmail, kScriptTopLine}}};
  const ScriptedScreen second{320, 180, {{kScriptOtherEmail, kScriptLowLine}}};
  DemoProject p = scriptProject({scriptClip("first.mov", 0, 0, 6), scriptClip("second.mov", 6, 0, 6)}, 6);
  auto log = std::make_shared<ScriptLog>();
  Environment environment = testing::scriptedEnvironment(first, log, 6);
  const Environment other = testing::scriptedEnvironment(second, log, 6);
  environment.openSource = [a = environment.openSource,
                            b = other.openSource](const std::filesystem::path& url) {
    return url.filename() == "second.mov" ? b(url) : a(url);
  };
  // The recogniser reads whichever line a picture shows.
  const ScriptedScreen both{320, 180, {first.lines[0], second.lines[0]}};
  environment.makeRecognizer = testing::scriptedEnvironment(both, log, 6).makeRecognizer;
  const auto scanned = scan(p, ProjectPackage{"/p.recproj"}, testing::testKey(), {}, {}, {}, environment);
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  ASSERT_EQ(scanned->tracks.size(), 2u);
  std::map<std::string, NormalizedRect> byAsset;
  for (const RedactionTrack& t : scanned->tracks) byAsset[t.asset.value_or("")] = t.keyframes.front().rect;
  ASSERT_EQ(byAsset.size(), 2u);
  EXPECT_LT(byAsset["first.mov"].y, 0.2) << "the first recording's top line";
  EXPECT_GT(byAsset["second.mov"].y, 0.5) << "the second recording's low line";
  ProjectRedactions::applyRedactionScan(p, scanned->tracks, scanned->info);
  EXPECT_TRUE(ProjectRedactions::isRedactionScanCurrent(p));
  EXPECT_EQ(ProjectRedactions::activeRedactions(p, 2, "second.mov").size(), 1u);

  // A recording that cannot be read fails the scan: nothing is applied, nothing counts as scanned.
  DemoProject unread =
      scriptProject({scriptClip("first.mov", 0, 0, 6), scriptClip("second.mov", 6, 0, 6)}, 6);
  environment.openSource =
      [a = testing::scriptedEnvironment(first, log, 6).openSource](
          const std::filesystem::path& url) -> std::expected<std::unique_ptr<FrameSource>, ExportError> {
    if (url.filename() == "second.mov") return std::unexpected(ExportError::readerFailed("no such file"));
    return a(url);
  };
  const auto failed = scan(unread, ProjectPackage{"/p.recproj"}, testing::testKey(), {}, {}, {}, environment);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().recordingError(), ExportError::readerFailed("no such file"));
  EXPECT_FALSE(ProjectRedactions::isRedactionScanCurrent(unread));
}

}  // namespace
}  // namespace vx
