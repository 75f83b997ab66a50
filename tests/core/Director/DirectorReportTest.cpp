#include "core/Director/DirectorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Util/JSONCoding.h"

namespace vx {
namespace {

DirectorReport withCounts(std::int64_t zooms, std::int64_t clicks, std::int64_t smoothed,
                          std::int64_t silences, double silenceSeconds, std::int64_t overlays,
                          std::int64_t cues) {
  DirectorReport r;
  r.zoomsAdded = zooms;
  r.clicksDetected = clicks;
  r.cursorSamplesSmoothed = smoothed;
  r.silencesFound = silences;
  r.silenceSecondsRemovable = silenceSeconds;
  r.overlaysAdded = overlays;
  r.captionCues = cues;
  return r;
}

TEST(DirectorReport, SummaryLines) {
  struct Case {
    DirectorReport report;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {withCounts(0, 0, 0, 0, 0, 0, 0), {"Applied polish defaults"}},
      {withCounts(0, 1, 0, 0, 0, 0, 0), {"Highlighted 1 click"}},
      {withCounts(1, 0, 0, 0, 0, 0, 0), {"Added 1 zoom"}},
      {withCounts(0, 0, 0, 2, 4.06, 0, 0), {"Found 4.1s of silence"}},
      {withCounts(0, 0, 0, 0, 0, 1, 1), {"Added 1 overlay", "Generated 1 caption lines"}},
      {withCounts(3, 12, 600, 2, 3.0, 4, 9),
       {"Added 3 zooms", "Smoothed cursor path", "Highlighted 12 clicks", "Found 3.0s of silence",
        "Added 4 overlays", "Generated 9 caption lines"}},
      // Seconds without a span to show for them make no line.
      {withCounts(0, 0, 0, 0, 2.5, 0, 0), {"Applied polish defaults"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.report.summaryLines(), c.lines);
}

TEST(DirectorReport, SaysWhenSilenceDetectionHadNoMicrophone) {
  DirectorReport r = withCounts(0, 2, 0, 0, 0, 0, 0);
  r.silenceSkippedWithoutMicrophone = true;
  EXPECT_EQ(r.summaryLines(), (std::vector<std::string>{"Highlighted 2 clicks",
                                                        "Skipped silence detection: no microphone levels"}));
}

TEST(DirectorReport, RoundTripsAndComparesByValue) {
  const DirectorReport r = withCounts(3, 12, 600, 2, 3.25, 4, 9);
  const auto text = encodeJSON(r);
  ASSERT_TRUE(text);
  EXPECT_EQ(decodeJSON<DirectorReport>(*text).value(), r);
  EXPECT_EQ(decodeJSON<DirectorReport>("{}").value(), DirectorReport{});
  EXPECT_NE(r, DirectorReport{});
  EXPECT_EQ(std::hash<DirectorReport>{}(r),
            std::hash<DirectorReport>{}(withCounts(3, 12, 600, 2, 3.25, 4, 9)));
}

}  // namespace
}  // namespace vx
