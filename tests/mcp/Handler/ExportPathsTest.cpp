// Export destinations in temporary folders: names, numbering, the home-folder fence, symbolic
// links and the move onto the claimed name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/Util/ExportLedger.h"
#include "mcp/Handler/ExportPaths.h"
#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;

class ExportPathsTest : public ::testing::Test {
 protected:
  fs::path folder() const { return home.path() / "Videos" / "Vexmara" / "Exports"; }

  std::expected<ExportPaths::Reservation, MCPToolError> destination(std::optional<std::string> requested,
                                                                    std::string_view project = "Demo",
                                                                    std::string_view preset = "Web",
                                                                    std::string_view ext = "mp4") {
    return ExportPaths::destination(requested, project, preset, ext, folder(), home.path());
  }

  static void touch(const fs::path& path, std::string_view content = "") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  TemporaryHome home;
};

TEST_F(ExportPathsTest, DefaultNamesComeFromProjectAndPresetAndAreClaimed) {
  auto made = destination(std::nullopt, "Checkout: demo", "1080p/60");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->path, folder() / "Checkout- demo — 1080p-60.mp4");
  EXPECT_TRUE(fs::is_regular_file(made->path));
  EXPECT_EQ(fs::file_size(made->path), 0u);
  // An empty request is no request.
  EXPECT_EQ(destination(std::string(), "Checkout: demo", "1080p/60")->path,
            folder() / "Checkout- demo — 1080p-60 2.mp4");
}

TEST_F(ExportPathsTest, ExistingNamesAreNumberedNeverOverwritten) {
  touch(folder() / "Demo — Web.mp4", "first");
  touch(folder() / "Demo — Web 2.mp4", "second");
  auto made = destination(std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->path, folder() / "Demo — Web 3.mp4");
  EXPECT_EQ(read(folder() / "Demo — Web.mp4"), "first");

  // A dangling link or a folder takes a name just as a file does.
  fs::create_symlink(home.path() / "gone", folder() / "Demo — Web 4.mp4");
  fs::create_directory(folder() / "Demo — Web 5.mp4");
  EXPECT_EQ(destination(std::nullopt)->path, folder() / "Demo — Web 6.mp4");
  EXPECT_FALSE(fs::exists(home.path() / "gone"));
}

// A requested path that names a folder is exported into, under the name a default export has
// (never as "out 2", a file without an extension beside it); a project's name never makes a
// hidden file or one read backwards.
TEST_F(ExportPathsTest, AFolderAsTheRequestedPathIsExportedIntoUnderTheDefaultName) {
  fs::create_directories(home.path() / "out");
  auto made = destination((home.path() / "out").string(), "Demo", "Web", "mp4");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->path, home.path() / "out" / "Demo — Web.mp4");
  EXPECT_FALSE(fs::exists(home.path() / "out 2"));
  // A link in the folder's place is refused, as on the way to it.
  fs::create_directories(home.path() / "elsewhere");
  fs::create_directory_symlink(home.path() / "elsewhere", home.path() / "linked");
  EXPECT_FALSE(destination((home.path() / "linked").string(), "Demo", "Web", "mp4"));

  EXPECT_EQ(destination(std::nullopt, "../x", "Web")->path, folder() / "-x — Web.mp4");
  EXPECT_EQ(destination(std::nullopt, "...", "Web")->path, folder() / "Export — Web.mp4");
  EXPECT_EQ(destination(std::nullopt, "Invoice\u202Efdp.exe", "Web")->path,
            folder() / "Invoice-fdp.exe — Web.mp4");
}

TEST_F(ExportPathsTest, RequestedPathsInsideHomeGetTheirFoldersAndKeepTheirNames) {
  const fs::path wanted = home.path() / "new" / "deeper" / "out.mov";
  auto made = destination(wanted.string(), "Demo", "Web", "mov");
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->path, wanted);
  EXPECT_TRUE(fs::is_directory(wanted.parent_path()));

  // Dots are resolved before the fence is checked.
  EXPECT_EQ(destination((home.path() / "new" / "." / "x" / ".." / "out.mp4").string())->path,
            home.path() / "new" / "out.mp4");
  // An ending that names no container of ours, or ours in capitals, stays.
  EXPECT_EQ(destination((home.path() / "out.video").string())->path, home.path() / "out.video");
  EXPECT_EQ(destination((home.path() / "OUT.MP4").string())->path, home.path() / "OUT.MP4");
  // Without an extension the number goes last, without a full stop.
  touch(home.path() / "plain");
  EXPECT_EQ(destination((home.path() / "plain").string())->path, home.path() / "plain 2");
}

TEST_F(ExportPathsTest, ARequestedPathNamingAnotherContainerIsRefusedNamingBoth) {
  struct Case {
    std::string file;
    std::string ext;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"demo.gif", "mov",
       "output_path ends in .gif, but the export's container is mov. End the path in .mov, or export with "
       "container gif."},
      {"demo.MOV", "mp4",
       "output_path ends in .MOV, but the export's container is mp4. End the path in .mp4, or export with "
       "container mov."},
      {"demo.mp4", "gif",
       "output_path ends in .mp4, but the export's container is gif. End the path in .gif, or export with "
       "container mp4."},
  };
  for (const Case& c : cases) {
    auto made = destination((home.path() / "new" / c.file).string(), "Demo", "Web", c.ext);
    ASSERT_FALSE(made) << c.file;
    EXPECT_EQ(made.error(), MCPToolError(MCPErrorCode::invalidArguments, c.message)) << c.file;
  }
  EXPECT_FALSE(fs::exists(home.path() / "new"));
}

TEST_F(ExportPathsTest, RequestedPathsOutsideHomeOrThroughLinksAreRefusedAndNothingIsMade) {
  const std::string outside = "output_path must be inside your home folder, " + home.path().string() + ".";
  struct Case {
    std::string requested;
    std::string message;
  };
  const fs::path elsewhere = home.path().parent_path() / (home.path().filename().string() + "-elsewhere");
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, home.path() / "link");
  fs::create_directories(home.path() / "real");
  fs::create_directory_symlink(home.path() / "real", home.path() / "inner");

  const std::vector<Case> cases = {
      {"exports/demo.mp4", "output_path must be an absolute path."},
      {"~/demo.mp4", "output_path must be an absolute path."},
      {"/etc/demo.mp4", outside},
      {(home.path() / ".." / "demo.mp4").string(), outside},
      {home.path().string(), outside},
      {(home.path() / "dir/").string(), "output_path must end in a file name."},
      {(home.path() / "link" / "demo.mp4").string(), "output_path can't go through the symbolic link " +
                                                         (home.path() / "link").string() +
                                                         ". Give the real folder."},
      {(home.path() / "inner" / "more" / "demo.mp4").string(),
       "output_path can't go through the symbolic link " + (home.path() / "inner").string() +
           ". Give the real folder."},
  };
  for (const Case& c : cases) {
    auto made = destination(c.requested);
    ASSERT_FALSE(made) << c.requested;
    EXPECT_EQ(made.error(), MCPToolError(MCPErrorCode::invalidArguments, c.message)) << c.requested;
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_empty(home.path() / "real"));
  EXPECT_FALSE(fs::exists(folder()));
  fs::remove_all(elsewhere);
}

TEST_F(ExportPathsTest, AHomeReachedThroughALinkStillTakesPathsGivenEitherWay) {
  const fs::path real = home.path() / "real-home";
  fs::create_directory(real);
  fs::create_directory_symlink(real, home.path() / "home-link");
  const fs::path linkedHome = home.path() / "home-link";
  auto viaLink =
      ExportPaths::destination((linkedHome / "a.mp4").string(), "", "", "mp4", folder(), linkedHome);
  ASSERT_TRUE(viaLink) << viaLink.error().message;
  EXPECT_EQ(viaLink->path, real / "a.mp4");
  auto direct = ExportPaths::destination((real / "b.mp4").string(), "", "", "mp4", folder(), linkedHome);
  ASSERT_TRUE(direct) << direct.error().message;
  EXPECT_EQ(direct->path, real / "b.mp4");
}

TEST_F(ExportPathsTest, AFolderThatCannotBeMadeIsAFailureWithItsReason) {
  touch(home.path() / "file");
  auto made = destination((home.path() / "file" / "out.mp4").string());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, MCPErrorCode::failed);
  EXPECT_EQ(made.error().message, "Can't create " + (home.path() / "file").string() + ": Not a directory");
}

TEST_F(ExportPathsTest, TheFinishedFileTakesItsReservationAndNothingElse) {
  auto made = destination(std::nullopt);
  ASSERT_TRUE(made);
  const std::string written = ExportPaths::temporarySibling(*made);
  EXPECT_TRUE(ExportLedger::isPartialName(written)) << written;
  EXPECT_TRUE(written.starts_with(".Demo — Web."));
  EXPECT_EQ(fs::path(written).extension(), ".mp4");
  touch(ExportPaths::throughFolder(*made, written), "movie");
  EXPECT_TRUE(fs::exists(folder() / written));
  auto placed = ExportPaths::moveIntoPlace(written, *made);
  ASSERT_TRUE(placed);
  EXPECT_EQ(*placed, made->path);
  EXPECT_EQ(read(made->path), "movie");
  EXPECT_FALSE(fs::exists(folder() / written));
}

TEST_F(ExportPathsTest, AReservationTakenMeanwhileIsLeftAloneAndTheFileGetsTheNextName) {
  auto made = destination(std::nullopt);
  ASSERT_TRUE(made);
  // Someone replaces the claimed empty file with their own.
  fs::remove(made->path);
  touch(made->path, "theirs");
  const std::string written = ExportPaths::temporarySibling(*made);
  touch(folder() / written, "movie");
  auto placed = ExportPaths::moveIntoPlace(written, *made);
  ASSERT_TRUE(placed);
  EXPECT_EQ(*placed, folder() / "Demo — Web 2.mp4");
  EXPECT_EQ(read(made->path), "theirs");
  EXPECT_EQ(read(*placed), "movie");
}

// The checked folder renamed and its name given to a link elsewhere once the name is claimed:
// the movie is still written and placed in the folder that was checked, and the answer says where
// that folder is now.
TEST_F(ExportPathsTest, AFolderSwappedForALinkAfterTheCheckStillTakesTheMovie) {
  const fs::path outside = home.path().parent_path() / (home.path().filename().string() + "-outside");
  fs::create_directories(outside);
  auto made = destination((home.path() / "race" / "r.mp4").string());
  ASSERT_TRUE(made) << made.error().message;
  fs::rename(home.path() / "race", home.path() / "race.real");
  fs::create_directory_symlink(outside, home.path() / "race");

  const std::string written = ExportPaths::temporarySibling(*made);
  touch(ExportPaths::throughFolder(*made, written), "movie");
  auto placed = ExportPaths::moveIntoPlace(written, *made);
  ASSERT_TRUE(placed) << placed.error().message;
  EXPECT_EQ(*placed, fs::canonical(home.path()) / "race.real" / "r.mp4");
  EXPECT_EQ(read(home.path() / "race.real" / "r.mp4"), "movie");
  EXPECT_TRUE(fs::is_empty(outside));
  fs::remove_all(outside);
}

TEST_F(ExportPathsTest, AbandonRemovesThePartialFileAndOnlyOurReservation) {
  auto made = destination(std::nullopt);
  ASSERT_TRUE(made);
  const std::string written = ExportPaths::temporarySibling(*made);
  touch(folder() / written, "half");
  ExportPaths::abandon(written, *made);
  EXPECT_FALSE(fs::exists(folder() / written));
  EXPECT_FALSE(fs::exists(made->path));

  auto again = destination(std::nullopt);
  fs::remove(again->path);
  touch(again->path, "theirs");
  ExportPaths::abandon(written, *again);
  EXPECT_EQ(read(again->path), "theirs");
}

// A long name in a script of three bytes a character: the default name and its numbered and
// hidden partial siblings are cut to 255 bytes between characters, the extension kept.
TEST_F(ExportPathsTest, ALongNonASCIIProjectNameIsCutToFitBetweenCharacters) {
  std::string name;
  for (int i = 0; i < 90; ++i) name += "録";
  auto made = destination(std::nullopt, name);
  ASSERT_TRUE(made) << made.error().message;
  auto second = destination(std::nullopt, name);
  ASSERT_TRUE(second) << second.error().message;
  for (const std::string& file : {made->path.filename().string(), second->path.filename().string(),
                                  ExportPaths::temporarySibling(*made)}) {
    EXPECT_LE(file.size(), 255u) << file;
    EXPECT_TRUE(fs::path(file).extension() == ".mp4") << file;
    EXPECT_TRUE(file.starts_with(".録") || file.starts_with("録")) << file;
  }
  EXPECT_TRUE(made->path.filename().string().ends_with("録 — Web.mp4"));
  EXPECT_TRUE(second->path.filename().string().ends_with("録 — Web 2.mp4"));
}

TEST_F(ExportPathsTest, TheDefaultFolderIsTheVideosFolderOrVideosInHome) {
  EXPECT_EQ(ExportPaths::defaultFolder(), home.path() / "Videos" / "Vexmara" / "Exports");
  touch(home.path() / ".config" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  EXPECT_EQ(ExportPaths::defaultFolder(), home.path() / "Filme" / "Vexmara" / "Exports");
  // A FIFO in its place is no folder list, and is never waited on.
  fs::remove(home.path() / ".config" / "user-dirs.dirs");
  ASSERT_EQ(::mkfifo((home.path() / ".config" / "user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(ExportPaths::defaultFolder(), home.path() / "Videos" / "Vexmara" / "Exports");
}

}  // namespace
}  // namespace vx::testing
