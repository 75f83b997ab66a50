#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Home/DateText.h"
#include "app/Home/HomeState.h"
#include "app/Home/RecentProject.h"
#include "support/ScopedTimeZone.h"

namespace vx::HomeStateTests {

namespace fs = std::filesystem;

class LibraryFolders : public ::testing::Test {
 protected:
  fs::path root =
      fs::temp_directory_path() / ("vexmara-home-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path projects = root / "Projects";
  fs::path staging = root / "Unsaved";

  void SetUp() override {
    fs::create_directories(projects);
    fs::create_directories(staging);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // A package folder whose own modification date is `seconds` after the epoch.
  static fs::path make(const fs::path& at, std::int64_t seconds, bool folder = true) {
    if (folder) {
      fs::create_directories(at);
    } else {
      std::ofstream(at) << "not a package folder";
    }
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, at.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    return at;
  }
  static Date at(std::int64_t seconds) { return Date(std::chrono::seconds(seconds)); }
};

TEST_F(LibraryFolders, ListsPackagesOfBothFoldersNewestFirstKeptBeforeUnsavedOnEqualDates) {
  make(projects / "Older.recproj", 1'000);
  make(projects / "Same.recproj", 5'000);
  make(staging / "Same.recproj", 5'000);
  make(staging / "Newest.recproj", 9'000);
  make(projects / ".Hidden.recproj", 3'000);
  make(projects / "Loose file.recproj", 2'000, false);
  make(projects / "Capitals.RECPROJ", 8'000);
  make(projects / "Notes.txt", 8'000, false);
  make(projects / "Archive.recproj.zip", 8'000, false);

  const std::vector<RecentProject> listed = RecentProject::scan(projects, staging);
  const std::vector<RecentProject> expected = {
      {staging / "Newest.recproj", "Newest", at(9'000), true},
      {projects / "Same.recproj", "Same", at(5'000), false},
      {staging / "Same.recproj", "Same", at(5'000), true},
      {projects / ".Hidden.recproj", ".Hidden", at(3'000), false},
      {projects / "Loose file.recproj", "Loose file", at(2'000), false},
      {projects / "Older.recproj", "Older", at(1'000), false},
  };
  EXPECT_EQ(listed, expected);
}

// A folder dated past 2262 (10,000,000,000 s is in 2286), as an unpacked archive may carry, is
// the newest: Date cannot go further, but it does not wrap round to 1702.
TEST_F(LibraryFolders, AFolderDatedPastWhatADateHoldsIsTheNewest) {
  make(projects / "Now.recproj", 1'800'000'000);
  make(projects / "Far future.recproj", 10'000'000'000);
  const auto listed = RecentProject::scan(projects, staging);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "Far future");
  EXPECT_EQ(listed[0].modified, Date::max());
  EXPECT_EQ(listed[1].modified, at(1'800'000'000));
}

TEST_F(LibraryFolders, MissingFoldersListNothing) {
  EXPECT_TRUE(RecentProject::scan(root / "nowhere", root / "neither").empty());
  make(staging / "Only.recproj", 100);
  const auto listed = RecentProject::scan(root / "nowhere", staging);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].isUnsaved);
  EXPECT_EQ(listed[0].name, "Only");
}

TEST(HomeState, CardsShowTheNameTheDateAndTheBadgeOnlyForUnsavedRecordings) {
  const testing::ScopedTimeZone utc("UTC");
  const Date morning = Date(std::chrono::sys_days{std::chrono::year{2026} / 12 / 17}.time_since_epoch() +
                            std::chrono::hours(9) + std::chrono::minutes(5));
  const RecentProject kept{"/p/Launch.recproj", "Launch", morning, false};
  EXPECT_EQ(HomeState::card(kept, false),
            (HomeState::Card{"Launch", "Dec 17, 2026 at 9:05\u202fAM", false, false}));
  const RecentProject unsaved{"/u/Launch.recproj", "Launch", morning + std::chrono::hours(10), true};
  EXPECT_EQ(HomeState::card(unsaved, false).detail, "Dec 17, 2026 at 7:05\u202fPM");
  EXPECT_TRUE(HomeState::card(unsaved, false).showsUnsavedBadge);
  EXPECT_EQ(HomeState::card(unsaved, true), (HomeState::Card{"Launch", "Sharing…", true, true}));
  // A direction override would show the name's end first: the card shows the plain text.
  const RecentProject reversed{"/p/x.recproj", "Invoice\u202Efdp.exe", morning, false};
  EXPECT_EQ(HomeState::card(reversed, false).name, "Invoicefdp.exe");
  const RecentProject undated{"/p/Old.recproj", "Old", distantPast(), false};
  EXPECT_EQ(HomeState::card(undated, false).detail, "");
  EXPECT_EQ(
      DateText::abbreviated(Date(std::chrono::sys_days{std::chrono::year{2027} / 1 / 3}.time_since_epoch())),
      "Jan 3, 2027 at 12:00\u202fAM");
}

TEST(HomeState, DatesFollowTheUsersLocaleForTheDayAndTheClock) {
  const testing::ScopedTimeZone utc("UTC");
  const Date evening = Date(std::chrono::sys_days{std::chrono::year{2026} / 12 / 17}.time_since_epoch() +
                            std::chrono::hours(18) + std::chrono::minutes(39));
  struct Case {
    const char* locale;
    const char* text;
  };
  for (const Case& c : {Case{"en_US", "Dec 17, 2026 at 6:39\u202fPM"}, Case{"de_DE", "17.12.2026 at 18:39"},
                        Case{"en_GB", "17 Dec 2026 at 18:39"}}) {
    EXPECT_EQ(DateText::abbreviated(evening, c.locale), c.text) << c.locale;
  }
  const testing::ScopedTimeZone berlin("Europe/Berlin");
  EXPECT_EQ(DateText::abbreviated(evening, "de_DE"), "17.12.2026 at 19:39") << "the zone as it is now";
}

// Beside the "Unsaved" badge a narrow card's date line drops its time before it cuts into it.
TEST(HomeState, ADateLineThatDoesNotFitDropsItsTimeBeforeItIsCut) {
  struct Case {
    std::string_view detail;
    std::size_t room;  // characters
    std::string_view shown;
  };
  const Case cases[] = {
      {"Dec 19, 2026 at 6:45 PM", 30, "Dec 19, 2026 at 6:45 PM"},
      {"Dec 19, 2026 at 6:45 PM", 15, "Dec 19, 2026"},
      {"19.12.2026 at 18:45", 12, "19.12.2026"},
      {"Dec 19, 2026 at 6:45 PM", 6, "Dec 19, 2026 at 6:45 PM"},  // cut at its end by the card
      {"Sharing…", 3, "Sharing…"},
  };
  for (const Case& c : cases) {
    const auto fits = [&](std::string_view text) { return text.size() <= c.room; };
    EXPECT_EQ(HomeState::fittedDetail(c.detail, fits), c.shown) << c.detail << " in " << c.room;
  }
}

TEST(HomeState, TheGridFitsColumnsOfAtLeast220PointsTwelveApart) {
  const struct {
    double width;
    int columns;
  } cases[] = {{1036, 4}, {1147, 4}, {1148, 5}, {916, 4}, {915, 3}, {684, 3},
               {683, 2},  {452, 2},  {451, 1},  {100, 1}, {0, 1},   {-5, 1}};
  for (const auto& c : cases) EXPECT_EQ(HomeState::gridColumns(c.width), c.columns) << c.width;
}

// Names that need wider cards make fewer, wider columns, up to 360 points; past that they are cut.
TEST(HomeState, TheGridWidensItsColumnsForTheWidestNameUpToAPoint) {
  const struct {
    double widestCard;
    double column;
  } least[] = {{0, 220}, {180, 220}, {220, 220}, {254, 254}, {360, 360}, {900, 360}, {-3, 220}};
  for (const auto& c : least) EXPECT_EQ(HomeState::gridColumn(c.widestCard), c.column) << c.widestCard;
  const struct {
    double width;
    double column;
    int columns;
  } cases[] = {{1036, 254, 3}, {1058, 254, 4}, {1036, 100, 4}, {200, 254, 1}, {1100, 360, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(HomeState::gridColumns(c.width, c.column), c.columns) << c.width << " by " << c.column;
}

TEST(HomeState, SharingProposesTheNameWithTheArchiveExtension) {
  EXPECT_EQ(HomeState::proposedShareName({"/p/Q4 demo.recproj", "Q4 demo", Date{}, false}),
            "Q4 demo.recproj.zip");
}

TEST_F(LibraryFolders, TheOpenProjectsPackageIsNotMovedToTheTrash) {
  const fs::path open = make(projects / "Open.recproj", 100);
  const fs::path other = make(projects / "Other.recproj", 100);
  fs::create_symlink(projects, root / "Link");
  fs::create_directories(projects / "x");
  const std::string refusal = "Close this project before moving it to the Trash.";
  EXPECT_EQ(HomeState::trashRefusal(open, open), refusal);
  EXPECT_EQ(HomeState::trashRefusal(root / "Link" / "Open.recproj", open), refusal)
      << "the same folder by a link";
  EXPECT_EQ(HomeState::trashRefusal(projects / "x" / ".." / "Open.recproj", open), refusal);
  EXPECT_EQ(HomeState::trashRefusal(other, open), std::nullopt);
  EXPECT_EQ(HomeState::trashRefusal(open, std::nullopt), std::nullopt);
}

}  // namespace vx::HomeStateTests
