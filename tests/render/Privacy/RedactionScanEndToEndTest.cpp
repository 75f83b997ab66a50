// The privacy scan on the sample recording, read by the real decoder and the real recogniser.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/RedactionRectMath.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/text/PaintCanvas.h"
#include "render/Privacy/RedactionScanner.h"
#include "support/RedactionFixture.h"
#include "tests/render/Privacy/SampleMovie.h"

namespace vx {
namespace {

constexpr const char* kSampleAsset = "screen.mov";
const std::vector<std::uint8_t> kSampleKey(32, 3);
// Covers may miss the text's drawn box by this much (unit coordinates; about a pixel).
constexpr double kCoverEdgeSlack = 0.001;

ProjectPackage sampleScanPackage() {
  const std::filesystem::path url = testing::privacyTestFolder() / "sample.recproj";
  const ProjectPackage package{url};
  std::filesystem::create_directories(package.assetsURL());
  const std::filesystem::path movie = testing::sampleMovie();
  if (!movie.empty() && !std::filesystem::exists(package.assetURL(kSampleAsset)))
    std::filesystem::copy_file(movie, package.assetURL(kSampleAsset));
  return package;
}

bool coverContains(const NormalizedRect& cover, const NormalizedRect& text) {
  return cover.x <= text.x + kCoverEdgeSlack && cover.y <= text.y + kCoverEdgeSlack &&
         RedactionRectMath::maxX(cover) >= RedactionRectMath::maxX(text) - kCoverEdgeSlack &&
         RedactionRectMath::maxY(cover) >= RedactionRectMath::maxY(text) - kCoverEdgeSlack;
}

// The drawn box of an ordinary text, in unit coordinates.
NormalizedRect ordinaryTextRect(const RedactionFixture& f, const RedactionFixture::OrdinaryText& o) {
  const auto m = TextMeasure::line(RedactionFixture::line(o.text, o.fontSize, o.mono, {0, 0, 0, 1})).value();
  return {o.point.x / f.size.width, o.point.y / f.size.height, m.width / f.size.width,
          (m.ascent + m.descent) / f.size.height};
}

// The times (every frame) at which a shown part of the sample is not covered whole.
std::vector<double> uncoveredSampleTimes(const DemoProject& project, const RedactionFixture& f,
                                         const RedactionFixture::Item& item) {
  std::vector<double> missed;
  for (int frame = 0; frame < 300; ++frame) {
    const double t = frame / 30.0;
    const auto truth = f.normalizedSecretRect(item, t);
    if (!truth) continue;
    const auto covers = ProjectRedactions::activeRedactions(project, t, kSampleAsset);
    if (std::none_of(covers.begin(), covers.end(),
                     [&](const auto& c) { return coverContains(c.rect, *truth); }))
      missed.push_back(t);
  }
  return missed;
}

std::string describeTracks(const std::vector<RedactionTrack>& tracks) {
  std::string out;
  for (const RedactionTrack& t : tracks) {
    out += fmt::format("\n  {} {:.2f}-{:.2f}:", t.label, t.start, t.end);
    for (const RedactionKeyframe& k : t.keyframes)
      out += fmt::format(" [{:.2f} {:.3f},{:.3f} {:.3f}x{:.3f}]", k.t, k.rect.x, k.rect.y, k.rect.width,
                         k.rect.height);
  }
  return out;
}

TEST(RedactionScanEndToEnd, CoversEverySampleSecretWhileItIsShownAndNoOrdinaryText) {
  const ProjectPackage package = sampleScanPackage();
  ASSERT_TRUE(std::filesystem::exists(package.assetURL(kSampleAsset)));
  const RedactionFixture f;
  DemoProject project = f.project(kSampleAsset);
  std::vector<double> progress;
  std::mutex progressMutex;
  const auto scanned = RedactionScanner::scan(project, package, kSampleKey, {}, [&](double p) {
    std::lock_guard lock(progressMutex);
    progress.push_back(p);
  });
  ASSERT_TRUE(scanned.has_value()) << scanned.error().message();
  ProjectRedactions::applyRedactionScan(project, scanned->tracks, scanned->info);
  EXPECT_TRUE(ProjectRedactions::isRedactionScanCurrent(project));
  EXPECT_EQ(progress.back(), 1.0);

  for (const auto& item : f.items) {
    const std::vector<double> missed = uncoveredSampleTimes(project, f, item);
    EXPECT_TRUE(missed.empty()) << item.name << " uncovered at " << missed.size() << " frames from "
                                << (missed.empty() ? 0 : missed.front())
                                << describeTracks(project.redactions);
  }
  // The password, typed between two full reads of the frame, is covered from its first
  // character on.
  const auto& password = f.items[3];
  ASSERT_TRUE(f.normalizedSecretRect(password, 1.0).has_value());
  EXPECT_FALSE(f.normalizedSecretRect(password, 0.99).has_value());
  const auto atFirstKey = ProjectRedactions::activeRedactions(project, 1.0, kSampleAsset);
  EXPECT_TRUE(std::any_of(atFirstKey.begin(), atFirstKey.end(), [&](const auto& c) {
    return coverContains(c.rect, *f.normalizedSecretRect(password, 1.0));
  }));

  for (const auto& o : f.ordinary) {
    if (o.text == "API key" || o.text == "Password" || o.text == RedactionFixture::kPrompt) continue;
    const NormalizedRect r = ordinaryTextRect(f, o);
    for (const RedactionTrack& track : project.redactions) {
      for (const RedactionKeyframe& k : track.keyframes)
        EXPECT_LT(RedactionRectMath::intersectionOverUnion(k.rect, r), 0.05)
            << "\"" << o.text << "\" covered by " << track.label << " at " << k.t;
    }
  }
  RecordProperty("recognitions", static_cast<int>(scanned->result.recognitions));
}

TEST(RedactionScanEndToEnd, ACancelledScanEndsWithoutAResult) {
  const ProjectPackage package = sampleScanPackage();
  ASSERT_TRUE(std::filesystem::exists(package.assetURL(kSampleAsset)));
  const DemoProject project = RedactionFixture().project(kSampleAsset);
  std::stop_source stop;
  std::atomic<int> calls{0};
  const auto scanned = RedactionScanner::scan(
      project, package, kSampleKey, {},
      [&](double) {
        if (++calls == 2) stop.request_stop();
      },
      stop.get_token());
  ASSERT_FALSE(scanned.has_value());
  EXPECT_EQ(scanned.error(), RedactionScanError::cancelled());
  EXPECT_LT(calls.load(), 30) << "the chunks stopped at their next sample";
}

}  // namespace
}  // namespace vx
