// The privacy scan seen from outside, on the tests' X server: a window with twelve secrets beside
// ordinary text (one page scrolling beside a pane that stands still, its next lines coming into view
// past its bottom edge; one token printed late between two of the scan's samples and one key printed
// in two goes; a value whose caption shows only late; an address a terminal wrapped over two lines)
// recorded through the recording road, scanned by the model's job with its defaults and exported to
// an MP4 by the export job. Every exported frame is compared with the recording: each secret shown
// (the part of it in view) is under a cover of the ground's colour, every ordinary text reads as it
// was recorded. The covers themselves are checked at every frame time: switching one off uncovers
// one item at most, and they are as tall as their text.
//
// Small and short throughout (640 by 440, six seconds at ten frames a second), so that recording,
// scan and export stay quick on two cores with the GPU renderer on llvmpipe.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "PrivacyRoadPictures.h"
#include "PrivacyRoadScene.h"
#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SensitiveScanJob.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/RedactionRectMath.h"
#include "core/Privacy/RedactionTracker.h"
#include "core/Privacy/UTF16Text.h"
#include "platform/vision/TextRecognizer.h"
#include "render/Privacy/RedactionScanner.h"
#include "render/Source/VideoFrameSource.h"
// The scene's text is drawn through Pango, whose fontconfig keeps its configuration until exit.
#include "platform/sanitizer/SanitizerDefaults.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Luma;
using testing::PrivacyRoadScene;

constexpr int kFps = 10;
constexpr double kLength = 6.0;
// A covered box shows no edges: neighbouring pixels differ by at most this much in luma (a mask
// blends the colours around it; text on the page differs from its ground by about 200).
constexpr int kSmooth = 32;
// A shown text does have edges.
constexpr int kEdge = 80;
// An ordinary text reads as recorded: its pixels differ from the recording's by at most this much
// on average (two rounds of compression).
constexpr double kSameText = 12;
// A cover takes the ground around it: its pixels lie this close to the ground on average (luma).
constexpr double kGroundLevels = 6;
// A cover may take in this much of the characters the recogniser boxes beside its secret (pixels).
constexpr double kBiteAllowed = 1;
// Pixels of a rectangle's edges rounded through unit coordinates.
constexpr double kRounding = 1e-6;
// Room left for a cover's margin beside its text, in pixels.
constexpr double kClearance = 8;
// A frame line kept: across it, its darkest pixel is as dark as the recording's within this much
// (luma; the line is about 100 darker than the field).
constexpr int kLineKept = 40;
// Times of the scene around the page's scroll, with room for the recording's start.
constexpr double kBeforeScroll = 3.1;
constexpr double kAfterScroll = 5.0;

// Whether the page is scrolling in the picture drawn for `at`.
bool scrolling(double at) { return PrivacyRoadScene::scroll(at) > 0 && PrivacyRoadScene::scroll(at) < 40; }

NormalizedRect normalized(const RectF& r) {
  return {r.x / PrivacyRoadScene::kWidth, r.y / PrivacyRoadScene::kHeight, r.width / PrivacyRoadScene::kWidth,
          r.height / PrivacyRoadScene::kHeight};
}

// Whether one cover holds the box whole (a pixel of slack for the box's rounding).
bool covered(const std::vector<ProjectRedactions::ActiveCover>& covers, const NormalizedRect& box) {
  constexpr double kSlack = 0.5 / PrivacyRoadScene::kHeight;
  return std::any_of(covers.begin(), covers.end(),
                     [&](const auto& c) { return RedactionRectMath::contains(c.rect, box, kSlack); });
}

// A rectangle in the window's pixels.
std::string pixels(const NormalizedRect& r) {
  return fmt::format("{:.0f},{:.0f} {:.0f}x{:.0f}", r.x * PrivacyRoadScene::kWidth,
                     r.y * PrivacyRoadScene::kHeight, r.width * PrivacyRoadScene::kWidth,
                     r.height * PrivacyRoadScene::kHeight);
}

std::string describe(const std::vector<RedactionTrack>& tracks) {
  std::string out;
  for (const RedactionTrack& t : tracks) {
    out += fmt::format("\n  {} {} {:.2f}-{:.2f}{}:", rawValue(t.kind), t.label, t.start, t.end,
                       t.isEnabled ? "" : " (off)");
    for (const RedactionKeyframe& k : t.keyframes) out += fmt::format(" [{:.3f} {}]", k.t, pixels(k.rect));
  }
  return out;
}

std::string describe(const std::vector<ProjectRedactions::ActiveCover>& covers) {
  std::vector<std::string> each;
  for (const auto& c : covers) each.push_back(fmt::format("{} {}", c.track->label, pixels(c.rect)));
  return fmt::format("{}", fmt::join(each, "; "));
}

// What a scan of the same recording with the job's options saw: each recognition's rows and the
// sightings, for the message of a failure.
std::string scanDetails(const DemoProject& project, const ProjectPackage& package) {
  const std::vector<std::uint8_t> key(32, 7);
  const auto scanned = RedactionScanner::scan(project, package, key);
  if (!scanned) return "\nscan again: " + scanned.error().message();
  std::string out = "\nrecognitions:";
  for (const auto& e : scanned->result.examinations)
    out += fmt::format(" {:.3f} [{:.0f}-{:.0f}]", e.t, e.rows.lower * PrivacyRoadScene::kHeight,
                       e.rows.upper * PrivacyRoadScene::kHeight);
  out += "\nsightings:";
  for (const auto& s : scanned->result.sightings)
    out += fmt::format("\n  {:.3f} {} {}", s.t, s.label, pixels(s.rect));
  return out;
}

// Records the scene for `kLength` through the model's recording road: the region of the window, at
// its own size.
bool recordScene(testing::XvfbRecordingSession& session, const PrivacyRoadScene& scene) {
  AppModel& m = *session.model;
  const auto displays = session.desktop->displays();
  if (!displays || displays->empty()) return false;
  const xcb_window_t window = session.x.createWindow({.netTitle = "Privacy road",
                                                      .x = 40,
                                                      .y = 40,
                                                      .width = PrivacyRoadScene::kWidth,
                                                      .height = PrivacyRoadScene::kHeight});
  testing::SceneWindow shown(session.x.get(), window);
  shown.show(scene.draw(0));
  session.x.movePointer(2, 2);
  session.x.sync();
  m.recordingRoad().beginRecording(CaptureTarget::region(
      displays->front().id, {40, 40, PrivacyRoadScene::kWidth, PrivacyRoadScene::kHeight}));
  if (!session.mainQueue.runUntil(
          [&] {
            return m.recordingRoad().captureState.get() == CaptureState::recording() ||
                   m.messages().errorMessage.get();
          },
          60s) ||
      m.messages().errorMessage.get())
    return false;
  const auto begin = std::chrono::steady_clock::now();
  int drawn = 0;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (elapsed >= kLength) break;
    const int tick = static_cast<int>(elapsed / PrivacyRoadScene::kTick);
    if (tick != drawn) {
      shown.show(scene.draw(tick));
      drawn = tick;
    }
    session.mainQueue.runUntil([] { return false; }, 10ms);
  }
  bool stopped = false;
  m.recordingRoad().stopRecording([&] { stopped = true; });
  const bool built = session.mainQueue.runUntil([&] { return stopped; }, 180s);
  session.x.destroyWindow(window);
  return built && !m.messages().errorMessage.get();
}

TEST(AppModelPrivacyRoadXvfbTest, NoExportedFrameShowsASecretAndOrdinaryTextStaysReadable) {
  VX_REQUIRE_TEST_DISPLAY();
  testing::XvfbRecordingSession session("privacy-road");
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = kFps;
    s.capturesMicrophone = false;
    s.capturesCamera = false;
    s.mode = DemoMode::desktopApp;
  });
  const PrivacyRoadScene scene;
  ASSERT_TRUE(recordScene(session, scene)) << m.messages().errorMessage.get().value_or("");
  ASSERT_TRUE(m.document().project.get() && m.document().package.get());
  ASSERT_EQ(m.document().project->value().sourceSize,
            (Size2{PrivacyRoadScene::kWidth, PrivacyRoadScene::kHeight}));

  // The model's scan job with its defaults.
  const auto scanBegan = std::chrono::steady_clock::now();
  m.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(session.finishScan(600s));
  // For the notes on the scan's speed; no test of it.
  std::cerr << fmt::format(
      "privacy road: scanned {:.1f} s of recording in {:.2f} s\n", kLength,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - scanBegan).count());
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  // The picture plain, so that a frame of the export is the recording's frame pixel for pixel.
  testing::showPicturePlain(m);
  const DemoProject project = m.document().project->value();
  const std::string asset = project.timeline.clips.front().asset;
  const fs::path recording = m.document().package->value().assetURL(asset);

  // The items: three keys, a password and a captioned value, four e-mails (one wrapped over two
  // lines), a card and a phone number, each counted once.
  EXPECT_EQ(ProjectRedactions::redactionSummary(project),
            "4 emails \u00B7 3 API keys \u00B7 2 secrets \u00B7 1 card number \u00B7 1 phone number")
      << describe(project.redactions);

  // The recording read back: what each frame shows, by the tick written into it.
  auto recorded = VideoFrameSource::open(recording);
  ASSERT_TRUE(recorded) << recorded.error().message();
  std::map<int, Luma> recordedByTick;
  std::vector<std::pair<double, int>> tickAtSource;  // every 20 ms of source time
  for (double t = 0; t < (*recorded)->duration(); t += 0.02) {
    auto frame = (*recorded)->frame(t);
    ASSERT_TRUE(frame) << frame.error().message();
    if (!*frame) continue;
    const auto tick = PrivacyRoadScene::tickOf(**frame);
    if (!tick) continue;
    tickAtSource.emplace_back(t, *tick);
    recordedByTick.try_emplace(*tick, **frame);
  }
  ASSERT_GT(tickAtSource.size(), 200u);

  // The covers at every 20 ms of source time hold every secret shown then; switching off any one
  // cover uncovers one item at most; at rest, covers are as tall as their text and its margin.
  const auto itemsUncovered = [&](const DemoProject& p) {
    std::map<std::string, std::vector<std::string>> missed;
    for (const auto& [t, tick] : tickAtSource) {
      const auto covers = ProjectRedactions::activeRedactions(p, t, asset);
      for (const auto& text : scene.texts()) {
        if (!text.isSecret()) continue;
        const double at = tick * PrivacyRoadScene::kTick;
        const auto box = scene.box(text, at);
        // A line coming into view shows the room above its letters first, and nothing of it yet.
        if (box && PrivacyRoadScene::cutByEdge(text, at) && recordedByTick.at(tick).sharpest(*box) < kEdge)
          continue;
        if (box && !covered(covers, normalized(*box)))
          missed[text.name].push_back(fmt::format("{:.2f} (tick {}, box {}, covers {})", t, tick,
                                                  pixels(normalized(*box)), describe(covers)));
      }
    }
    return missed;
  };
  const auto uncovered = itemsUncovered(project);
  for (const auto& [name, times] : uncovered)
    ADD_FAILURE() << name << " uncovered at " << times.size() << " times:\n  "
                  << fmt::format("{}", fmt::join(times, "\n  ")) << describe(project.redactions);
  for (std::size_t i = 0; i < project.redactions.size(); ++i) {
    DemoProject switched = project;
    switched.redactions[i].isEnabled = false;
    std::set<std::string> shown;
    for (const auto& [name, times] : itemsUncovered(switched))
      if (!uncovered.contains(name)) shown.insert(name);
    EXPECT_LE(shown.size(), 1u) << "switching off " << project.redactions[i].label << " uncovers "
                                << shown.size() << " items" << describe(project.redactions);
  }
  // At rest, before and after the scroll, no cover takes in more than a pixel of the characters
  // the recogniser boxes just before and after a secret on its line (a name and its "=").
  {
    auto recognizer = makeTextRecognizer();
    ASSERT_TRUE(recognizer);
    int sides = 0;
    for (const double at : {2.0, 5.5}) {
      const auto sample = std::find_if(tickAtSource.begin(), tickAtSource.end(), [&](const auto& e) {
        return e.second * PrivacyRoadScene::kTick >= at;
      });
      ASSERT_NE(sample, tickAtSource.end());
      auto frame = (*recorded)->frame(sample->first);
      ASSERT_TRUE(frame && *frame);
      const auto lines = (*recognizer)->recognize(**frame, {});
      ASSERT_TRUE(lines);
      const auto covers = ProjectRedactions::activeRedactions(project, sample->first, asset);
      for (const auto& text : scene.texts()) {
        if (!text.isSecret() || !scene.box(text, sample->second * PrivacyRoadScene::kTick)) continue;
        for (const RecognizedLine& line : *lines) {
          const std::u16string read = UTF16Text::fromUTF8(line.text);
          const auto from = read.find(UTF16Text::fromUTF8(text.secret.substr(0, 6)));
          if (from == std::u16string::npos) continue;
          const auto bare = [&](std::size_t i) { return read[i] == u' ' || read[i] == u'\t'; };
          std::vector<RectF> beside;
          for (std::size_t i = from; i-- > 0;)
            if (!bare(i)) {
              if (auto b = line.boxOf(i, 1)) beside.push_back(*b);
              break;
            }
          for (std::size_t i = from + text.secret.size(); i < read.size(); ++i)
            if (!bare(i)) {
              if (auto b = line.boxOf(i, 1)) beside.push_back(*b);
              break;
            }
          for (const RectF& character : beside) {
            ++sides;
            for (const auto& c : covers) {
              const RectF cover{c.rect.x * PrivacyRoadScene::kWidth, c.rect.y * PrivacyRoadScene::kHeight,
                                c.rect.width * PrivacyRoadScene::kWidth,
                                c.rect.height * PrivacyRoadScene::kHeight};
              const double across = std::min(cover.maxX(), character.maxX()) - std::max(cover.x, character.x);
              const double down = std::min(cover.maxY(), character.maxY()) - std::max(cover.y, character.y);
              EXPECT_FALSE(across > kBiteAllowed + kRounding && down > kBiteAllowed + kRounding)
                  << c.track->label << "'s cover " << pixels(c.rect) << " takes in the character at "
                  << character.x << "," << character.y << " beside " << text.name << " on \"" << line.text
                  << "\" at " << sample->first;
            }
          }
        }
      }
    }
    EXPECT_GE(sides, 6) << "characters beside the secrets read";
  }

  DemoProject withoutKey = project;
  for (RedactionTrack& track : withoutKey.redactions)
    if (track.label.starts_with("AKIA")) track.isEnabled = false;
  const auto keyOff = itemsUncovered(withoutKey);
  EXPECT_EQ(keyOff.size(), 1u) << "only the AKIA key shows with its covers off";
  EXPECT_TRUE(keyOff.contains("AKIA key"));
  for (const auto& [t, tick] : tickAtSource) {
    const double at = tick * PrivacyRoadScene::kTick;
    if (at > kBeforeScroll && at < kAfterScroll) continue;
    const auto covers = ProjectRedactions::activeRedactions(project, t, asset);
    for (const auto& text : scene.texts()) {
      const auto box = text.isSecret() ? scene.box(text, at) : std::nullopt;
      if (!box) continue;
      double lowest = 1;
      for (const auto& c : covers)
        if (RedactionRectMath::contains(c.rect, normalized(*box), 0.5 / PrivacyRoadScene::kHeight))
          lowest = std::min(lowest, c.rect.height);
      EXPECT_LE(lowest * PrivacyRoadScene::kHeight, box->height * (1 + 2 * RedactionTracker::kMargin) + 4)
          << text.name << " at " << t << describe(project.redactions);
    }
  }

  // The export job with the real exporter, at the recording's size.
  const fs::path movie = session.home.root() / "privacy.mp4";
  bool exported = false;
  m.exporting().export_(testing::recordingSizedExport(project, kFps), movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  auto exportedFrames = VideoFrameSource::open(movie);
  ASSERT_TRUE(exportedFrames) << exportedFrames.error().message();
  const int frames = static_cast<int>(std::floor((*exportedFrames)->duration() * kFps + 0.5));
  ASSERT_GT(frames, kFps * 4);
  std::map<std::string, std::vector<std::string>> shownSecrets;
  std::map<std::string, std::vector<int>> hiddenTexts;
  std::map<std::string, std::vector<int>> greyCovers;
  std::map<std::string, std::vector<std::string>> bittenLines;
  int checked = 0;
  // The frames that show the late token's first characters and those of the scroll, and how many
  // of them the token and the pane beside the page were checked in: every one.
  int tokenPartFrames = 0, tokenPartChecked = 0;
  // The frames each of these cases was checked in: a line coming into view past the page's edge,
  // a value before its caption shows, a key before its last characters are printed, and both
  // lines of a wrapped address.
  std::map<std::string, int> casesChecked;
  int scrollFrames = 0;
  std::map<std::string, int> checkedInScroll;
  for (int k = 0; k < frames; ++k) {
    auto frame = (*exportedFrames)->frame((k + 0.5) / kFps);
    ASSERT_TRUE(frame && *frame) << "exported frame " << k;
    const auto tick = PrivacyRoadScene::tickOf(**frame);
    ASSERT_TRUE(tick) << "exported frame " << k << " carries no tick";
    const auto original = recordedByTick.find(*tick);
    ASSERT_NE(original, recordedByTick.end()) << "exported frame " << k << " shows no recorded frame";
    const Luma out(**frame);
    const double at = *tick * PrivacyRoadScene::kTick;
    if (at >= PrivacyRoadScene::kTokenPrinted && at < PrivacyRoadScene::kTokenWhole) ++tokenPartFrames;
    if (scrolling(at)) ++scrollFrames;
    // The password's field keeps its frame line in every frame, at rest and while the page scrolls:
    // a cover and the pad its mask takes the colours from lie inside the field, the cover of each
    // frame where the text is in that frame.
    if (const auto field = PrivacyRoadScene::field(at)) {
      for (const auto& [edge, y] : {std::pair{"top", field->y}, std::pair{"bottom", field->maxY()}}) {
        int bitten = 0;
        for (int x = static_cast<int>(field->x) + 4; x < static_cast<int>(field->maxX()) - 4; ++x) {
          int darkest = 255, recorded = 255;
          for (int row = static_cast<int>(std::floor(y)) - 1; row <= static_cast<int>(std::floor(y)) + 1;
               ++row) {
            darkest = std::min(darkest, out.at(x, row));
            recorded = std::min(recorded, original->second.at(x, row));
          }
          bitten += darkest - recorded > kLineKept;
        }
        if (bitten > 0)
          bittenLines[edge].push_back(fmt::format("frame {} (tick {}{}): {} pixels", k, *tick,
                                                  scrolling(at) ? ", scrolling" : "", bitten));
      }
    }
    for (const auto& text : scene.texts()) {
      const auto box = scene.box(text, at);
      if (!box) continue;
      if (text.isSecret()) {
        // What stands before a secret on its line stays readable: covers are not joined.
        if (const auto before = scene.boxBefore(text, at, kClearance); before && !text.onPage)
          if (out.meanDifference(original->second, *before) > kSameText)
            hiddenTexts[text.name + " (before it)"].push_back(k);
        if (original->second.sharpest(*box) < kEdge) continue;  // not legible in the recording either
        ++checked;
        if (text.name == "ghp_ token" && at < text.whole) ++tokenPartChecked;
        if (PrivacyRoadScene::cutByEdge(text, at)) ++casesChecked["coming into view"];
        if (text.name == "captioned value" && at < PrivacyRoadScene::kCaptionShown)
          ++casesChecked["before its caption"];
        if (text.name == "sk- key" && at < text.whole) ++casesChecked["printed in part"];
        if (text.name.starts_with("wrapped")) ++casesChecked[text.name];
        if (text.name.starts_with("pane") && scrolling(at)) ++checkedInScroll[text.name];
        if (std::abs(out.mean(*box) - original->second.ground(*box)) > kGroundLevels)
          greyCovers[text.name].push_back(k);
        if (out.sharpest(*box) > kSmooth)
          shownSecrets[text.name].push_back(
              fmt::format("frame {} (tick {}, box {}, covers {})", k, *tick, pixels(normalized(*box)),
                          describe(ProjectRedactions::activeRedactions(project, (k + 0.5) / kFps, asset))));
      } else if (!text.onPage || at <= kBeforeScroll || at >= kAfterScroll) {
        if (text.name.starts_with("pane") && scrolling(at)) ++checkedInScroll[text.name];
        if (out.meanDifference(original->second, *box) > kSameText) hiddenTexts[text.name].push_back(k);
      }
    }
  }
  EXPECT_GT(checked, frames * 5);
  EXPECT_GE(tokenPartFrames, 2) << "frames with the token's first characters";
  EXPECT_EQ(tokenPartChecked, tokenPartFrames) << "frames with the token's first characters checked";
  for (const char* name : {"coming into view", "before its caption", "printed in part", "wrapped e-mail",
                           "wrapped e-mail's end"})
    EXPECT_GE(casesChecked[name], 1) << "exported frames checked with a secret " << name;
  // The export shows only the pictures of the scroll the recording kept: a busy machine skips some
  // of the six grabs its 0.6 s give, so four are asked for only where the recording has them.
  const auto recordedScroll = std::ranges::count_if(
      recordedByTick, [](const auto& entry) { return scrolling(entry.first * PrivacyRoadScene::kTick); });
  ASSERT_GE(recordedScroll, 2) << "pictures of the scroll in the recording";
  EXPECT_GE(scrollFrames, std::min<std::ptrdiff_t>(4, recordedScroll)) << "frames of the scroll";
  EXPECT_EQ(checkedInScroll["pane e-mail"], scrollFrames)
      << "frames of the scroll the pane's e-mail was checked in";
  EXPECT_EQ(checkedInScroll["pane words"], scrollFrames)
      << "frames of the scroll the pane's words were checked in";
  for (const auto& [name, at] : shownSecrets)
    ADD_FAILURE() << name << " shows in " << at.size() << " exported frames:\n  "
                  << fmt::format("{}", fmt::join(at, "\n  ")) << describe(project.redactions);
  for (const auto& [edge, at] : bittenLines)
    ADD_FAILURE() << "the password field's " << edge << " frame line is covered in " << at.size()
                  << " exported frames:\n  " << fmt::format("{}", fmt::join(at, "\n  "))
                  << describe(project.redactions);
  for (const auto& [name, at] : greyCovers)
    ADD_FAILURE() << name << "'s cover stands out from the ground around it in " << at.size()
                  << " exported frames from frame " << at.front() << describe(project.redactions);
  for (const auto& [name, at] : hiddenTexts)
    ADD_FAILURE() << "\"" << name << "\" is hidden in " << at.size() << " exported frames from frame "
                  << at.front() << describe(project.redactions);
  if (HasFailure())
    std::cerr << "What the scan saw:" << scanDetails(project, m.document().package->value()) << "\n";
}

}  // namespace
}  // namespace vx
