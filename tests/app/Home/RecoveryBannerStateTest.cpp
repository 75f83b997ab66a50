#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/Home/RecoveryBannerState.h"
#include "support/ScopedTimeZone.h"

namespace vx::RecoveryBannerStateTests {

namespace fs = std::filesystem;

RecoveryStore::Recoverable recording(double seconds, Date started) {
  RecoveryStore::Recoverable r;
  r.marker.recordingID = UUID::random();
  r.marker.startedAt = started;
  r.marker.directory = "/tmp/none";
  r.estimatedDuration = seconds;
  return r;
}

TEST(RecoveryBannerState, EachCardTellsHowLongAndWhenTheRecordingWasMade) {
  const testing::ScopedTimeZone utc("UTC");
  const Date started = Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}.time_since_epoch() +
                            std::chrono::hours(14) + std::chrono::minutes(30));
  const std::vector<RecoveryStore::Recoverable> found = {
      recording(75, started), recording(3725, started),
      recording(std::numeric_limits<double>::quiet_NaN(), started)};
  const auto cards = RecoveryBannerState::cards(found, {found[1].id()});
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].title, "We found an unfinished recording");
  EXPECT_EQ(cards[0].detail, "1:15 captured on Mar 2, 2026 at 2:30\u202fPM");
  EXPECT_EQ(cards[1].detail, "1:02:05 captured on Mar 2, 2026 at 2:30\u202fPM");
  EXPECT_EQ(cards[2].detail, "0:00 captured on Mar 2, 2026 at 2:30\u202fPM");
  EXPECT_FALSE(cards[0].note);
  EXPECT_TRUE(cards[0].canRecover);
  EXPECT_FALSE(cards[1].canRecover) << "its recovery runs";
  EXPECT_EQ(cards[0].id, found[0].id());
}

TEST(RecoveryBannerState, ARecordingWhoseMarkerOrManifestCouldNotBeReadSaysWhy) {
  RecoveryStore::Recoverable marker = recording(12, Date());
  marker.markerProblem = "it is empty";
  RecoveryStore::Recoverable manifest = recording(4.5, Date());
  manifest.manifestProblem = "it is damaged";
  const auto cards = RecoveryBannerState::cards({marker, manifest}, {});
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].note, "Its marker could not be read (it is empty); it comes back from its segments.");
  EXPECT_EQ(
      cards[1].note,
      "Its list of segments could not be read (it is damaged); it comes back from the segments that play.");
  EXPECT_TRUE(cards[0].canRecover);
  EXPECT_TRUE(cards[1].canRecover);
}

TEST(RecoveryBannerState, DiscardDeletesOnlyARealFolderDirectlyInsideTheRecordingsFolder) {
  const fs::path root = fs::temp_directory_path() / ("vexmara-discard-" + std::to_string(::getpid()));
  const fs::path recordings = root / "Recordings";
  fs::create_directories(recordings / "take" / "inner");
  fs::create_directories(root / "Elsewhere");
  fs::create_symlink(root / "Elsewhere", recordings / "link");
  fs::create_symlink(recordings, root / "RecordingsLink");
  { std::ofstream(recordings / "file") << "x"; }

  const struct {
    fs::path directory;
    bool allowed;
  } cases[] = {
      {recordings / "take", true},
      {recordings / "take/", true},
      {root / "RecordingsLink" / "take", true},  // the same folder, reached through a link to its parent
      {recordings / "link", false},              // a link to a folder elsewhere
      {recordings / "take" / "inner", false},    // not directly inside
      {recordings, false},
      {recordings / "take" / "..", false},
      {recordings / "file", false},
      {recordings / "missing", false},
      {root / "Elsewhere", false},
      {"take", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecoveryBannerState::mayDiscard(c.directory, recordings), c.allowed) << c.directory;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace vx::RecoveryBannerStateTests
