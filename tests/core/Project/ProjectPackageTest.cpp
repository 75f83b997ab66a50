#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Project/DemoProject.h"
#include "core/Project/DemoProjectFixture.h"
#include "core/Project/PackageLock.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/JSONWorkspace.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx::ProjectPackageTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = ProjectPackageError::Kind;

const Date kCreated{1'738'316'467'250ms};  // 2025-01-31T09:41:07.250Z

DemoProject sampleProject(std::string name = "Launch") {
  DemoProject p;
  p.id = *UUID::fromString("0B5C2D1E-6F7A-4B8C-9D0E-1F2A3B4C5D6E");
  p.name = std::move(name);
  p.createdAt = kCreated;
  p.modifiedAt = kCreated;
  p.assetDurations = {{"recording.mov", 12.5}};
  return p;
}

std::string readFile(const fs::path& path) { return AtomicFile::read(path).value_or("<unreadable>"); }

void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Runs `body` in a child process without the capabilities that let root ignore mode bits, so that a
// read-only folder is read-only for it; gives the child's exit status.
int runBoundByModeBits(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) == 0) {
      for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
      if (syscall(SYS_capset, &header, data) != 0) _exit(90);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProjectPackageTest : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch;
  ProjectPackage package{scratch.path() / "Launch.recproj"};
};

TEST_F(ProjectPackageTest, FirstSaveMakesTheFoldersAndWritesCompactSortedJSON) {
  const DemoProject project = sampleProject();
  const Date stamp = kCreated + 1h;
  ASSERT_TRUE(package.save(project, stamp));

  EXPECT_EQ(entries(package.url), (std::set<std::string>{"assets", "project.json"}));
  EXPECT_TRUE(fs::is_directory(package.assetsURL()));
  EXPECT_EQ(project.modifiedAt, kCreated) << "the caller's document is not stamped";

  const std::string text = readFile(package.projectFileURL());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find(": "), std::string::npos);
  EXPECT_LT(text.find("\"assetDurations\""), text.find("\"audioTracks\""));
  EXPECT_LT(text.find("\"audioTracks\""), text.find("\"background\""));
  EXPECT_NE(text.find("\"createdAt\":\"2025-01-31T09:41:07.250Z\""), std::string::npos);
  EXPECT_NE(text.find("\"modifiedAt\":\"2025-01-31T10:41:07.250Z\""), std::string::npos);

  auto loaded = package.load();
  ASSERT_TRUE(loaded) << loaded.error().message();
  DemoProject expected = project;
  expected.modifiedAt = stamp;
  EXPECT_EQ(*loaded, expected);
  auto backup = package.loadBackup();
  ASSERT_TRUE(backup);
  EXPECT_FALSE(*backup) << "a package saved once has no earlier save";
}

// A document with an edited list far beyond what a project holds (a million zooms in 6 MB) is
// refused as it is read, naming the list, before any of it is decoded; one item fewer than the
// limit still reads. Lists the limit leaves alone are not counted.
TEST_F(ProjectPackageTest, ADocumentWithAbsurdItemCountsIsRefusedNamingTheList) {
  const DemoProject project = testing::fullDocument();
  ASSERT_TRUE(package.save(project));
  const std::string saved = *ProjectPackage::encode(project);
  struct Case {
    std::string path;  // of the list, dotted
    std::size_t count;
    bool refused;
  };
  for (const Case& c : {Case{"zoomEvents", 1'000'000, true}, Case{"overlays", 10'001, true},
                        Case{"captions.cues", 10'001, true}, Case{"audioTracks.0.clips", 20'000, true},
                        Case{"zoomEvents", 10'000, false}}) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.count));
    nlohmann::json document = nlohmann::json::parse(saved);
    nlohmann::json* list = &document;
    std::istringstream steps(c.path);
    for (std::string step; std::getline(steps, step, '.');)
      list = std::isdigit(static_cast<unsigned char>(step[0])) ? &(*list)[std::stoul(step)] : &(*list)[step];
    // Copies of the list's first element, or empty objects where it has none to copy.
    const nlohmann::json element = list->empty() ? nlohmann::json::object() : list->front();
    *list = nlohmann::json::array();
    for (std::size_t i = 0; i < c.count; ++i) list->push_back(c.refused ? nlohmann::json::object() : element);
    ASSERT_TRUE(AtomicFile::write(package.projectFileURL(), document.dump()));
    const auto loaded = package.load();
    if (!c.refused) {
      EXPECT_TRUE(loaded) << loaded.error().message();
      continue;
    }
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message(),
              "The project file isn't in the correct format: project.json: " + c.path + ": holds " +
                  std::to_string(c.count) + " items, more than the 10000 a project can hold.");
  }
}

TEST_F(ProjectPackageTest, SaveStampsTheTimeOfTheSave) {
  const Date before = std::chrono::system_clock::now() - 1ms;
  ASSERT_TRUE(package.save(sampleProject()));
  const Date modified = package.load()->modifiedAt;
  EXPECT_GE(modified, before);
  EXPECT_LE(modified, std::chrono::system_clock::now());
}

TEST_F(ProjectPackageTest, SecondSaveKeepsTheFirstFileByteForByteAsTheBackup) {
  ASSERT_TRUE(package.save(sampleProject("First"), kCreated + 1s));
  const std::string first = readFile(package.projectFileURL());
  ASSERT_TRUE(package.save(sampleProject("Second"), kCreated + 2s));

  EXPECT_EQ(readFile(package.backupFileURL()), first);
  EXPECT_EQ(entries(package.url), (std::set<std::string>{"assets", "project.json", "project.previous.json"}))
      << "no temporary file is left behind";
  EXPECT_EQ(package.load()->name, "Second");
  auto backup = package.loadBackup();
  ASSERT_TRUE(backup && *backup);
  EXPECT_EQ((*backup)->name, "First");

  // Saving bytes equal to the stored file leaves the backup as it was.
  ASSERT_TRUE(package.save(sampleProject("Second"), kCreated + 2s));
  EXPECT_EQ(readFile(package.backupFileURL()), first);

  // The stored file is what is compared, not what this package wrote last: one changed behind its
  // back (same size, one byte different) is kept as the backup.
  std::string changed = readFile(package.projectFileURL());
  changed[changed.find("Second")] = 'Z';
  writeFile(package.projectFileURL(), changed);
  ASSERT_TRUE(package.save(sampleProject("Second"), kCreated + 2s));
  EXPECT_EQ(readFile(package.backupFileURL()), changed);
  EXPECT_EQ(package.load()->name, "Second");
  EXPECT_EQ(entries(package.url), (std::set<std::string>{"assets", "project.json", "project.previous.json"}));
}

TEST_F(ProjectPackageTest, BackupReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path outside = scratch.path() / "outside.json";
  writeFile(outside, "keep");
  ASSERT_TRUE(package.save(sampleProject("First"), kCreated + 1s));
  fs::create_symlink(outside, package.backupFileURL());
  ASSERT_TRUE(package.save(sampleProject("Second"), kCreated + 2s));
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(package.backupFileURL()));
}

TEST_F(ProjectPackageTest, FailedSaveLeavesTheOldDocument) {
  ASSERT_TRUE(package.save(sampleProject("Old"), kCreated + 1s));
  const std::string old = readFile(package.projectFileURL());

  // A document JSON cannot hold changes no file.
  DemoProject unwritable = sampleProject("New");
  unwritable.cameraOffset = std::numeric_limits<double>::quiet_NaN();
  auto encoded = package.save(unwritable);
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error().kind(), Kind::encodingFailed);
  EXPECT_FALSE(fs::exists(package.backupFileURL()));

  // A folder that cannot be written to.
  fs::permissions(package.url, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const int outcome = runBoundByModeBits([&] {
    auto saved = package.save(sampleProject("New"));
    if (saved) return 1;
    return saved.error().kind() == Kind::writeFailed ? 0 : 2;
  });
  fs::permissions(package.url, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(outcome, 0);

  // A temporary name that cannot be replaced.
  fs::create_directories(package.url / ProjectPackage::temporaryFileName / "occupied");
  auto blocked = package.save(sampleProject("New"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind(), Kind::writeFailed);
  EXPECT_EQ(blocked.error().message().rfind("Couldn't save the project: project.json.tmp: ", 0), 0)
      << blocked.error().message();

  EXPECT_EQ(readFile(package.projectFileURL()), old);

  // The failed save left the document and its backup one file under two names; the next save must
  // not write over it.
  fs::remove_all(package.url / ProjectPackage::temporaryFileName);
  ASSERT_TRUE(package.save(sampleProject("Newer")));
  EXPECT_EQ(readFile(package.backupFileURL()), old);
  EXPECT_EQ(package.load()->name, "Newer");
}

TEST_F(ProjectPackageTest, FoldersMustBeRealFolders) {
  const fs::path elsewhere = scratch.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path source = scratch.path() / "clip.mov";
  writeFile(source, "movie");

  struct Case {
    const char* what;
    std::function<void(const ProjectPackage&)> arrange;
    const char* detail;
  };
  const std::vector<Case> cases = {
      {"assets is a link",
       [&](const ProjectPackage& p) {
         fs::create_directories(p.url);
         fs::create_directory_symlink(elsewhere, p.assetsURL());
       },
       "the assets folder is a link"},
      {"package is a link", [&](const ProjectPackage& p) { fs::create_directory_symlink(elsewhere, p.url); },
       "the project folder is a link"},
      {"assets is a file", [&](const ProjectPackage& p) { writeFile(p.assetsURL(), "x"); },
       "the assets folder is a file"},
      {"parent is a file",
       [&](const ProjectPackage& p) {
         fs::remove(p.url.parent_path());
         writeFile(p.url.parent_path(), "x");
       },
       nullptr},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path holder = scratch.path() / std::to_string(index++);
    const ProjectPackage p{holder / "Trap.recproj"};
    fs::create_directories(holder);
    c.arrange(p);
    auto saved = p.save(sampleProject());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), Kind::folderUnavailable);
    if (c.detail) {
      EXPECT_EQ(saved.error().detail(), c.detail);
    }
    auto imported = p.importAsset(source);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().kind(), Kind::folderUnavailable);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing was written through a link";
}

// A document as an earlier version stored it: typed text beside a keystroke, plus a key of a newer
// version that this one does not read.
std::string documentWithTypedText() {
  DemoProject p = sampleProject();
  p.metadata.keystrokes = CowVector<KeystrokeEvent>(
      std::vector<KeystrokeEvent>{KeystrokeEvent(UUID::random(), 1.5, {"A"}, false)});
  nlohmann::json json = nlohmann::json::parse(*ProjectPackage::encode(p));
  json["metadata"]["keystrokes"][0]["characters"] = "hunter2";
  json["futureSetting"] = {{"level", 3}};
  return json.dump();
}

TEST_F(ProjectPackageTest, LoadScrubsTypedTextAndKeepsTheOriginalLessItAsTheBackup) {
  const std::string stored = documentWithTypedText();
  writeFile(package.projectFileURL(), stored);
  writeFile(package.backupFileURL(), stored);

  auto loaded = package.load();
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->metadata.keystrokes.size(), 1u);

  const std::string rewritten = readFile(package.projectFileURL());
  const std::string backup = readFile(package.backupFileURL());
  EXPECT_EQ(rewritten.find("characters"), std::string::npos);
  EXPECT_EQ(rewritten.find("hunter2"), std::string::npos);
  EXPECT_NE(rewritten.find("\"modifiedAt\":\"2025-01-31T09:41:07.250Z\""), std::string::npos)
      << "the rewrite is not a save";
  EXPECT_EQ(backup.find("hunter2"), std::string::npos);
  EXPECT_NE(backup.find("\"futureSetting\":{\"level\":3}"), std::string::npos)
      << "what this version does not read survives in the backup";
  EXPECT_EQ(*package.load(), *loaded);
  EXPECT_EQ(readFile(package.projectFileURL()), rewritten) << "a clean file is not written again";
}

TEST_F(ProjectPackageTest, MadeUpIdentityIsStoredOnFirstLoad) {
  const std::string stored =
      R"({"name":"Old","createdAt":"2025-01-31T09:41:07Z","modifiedAt":"2025-01-31T09:41:07Z","cameraOffset":0})";
  writeFile(package.projectFileURL(), stored);
  auto first = package.load();
  ASSERT_TRUE(first) << first.error().message();
  auto second = package.load();
  ASSERT_TRUE(second);
  EXPECT_EQ(first->id, second->id);
  EXPECT_EQ(first->name, "Old");
  EXPECT_NE(readFile(package.projectFileURL()).find(first->id.uuidString()), std::string::npos);
  EXPECT_EQ(readFile(package.backupFileURL()), stored);
}

TEST_F(ProjectPackageTest, LoadFailures) {
  auto missing = package.load();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), Kind::readFailed);
  EXPECT_EQ(missing.error().message(), "Couldn't read the project: project.json: no such file or directory.");

  writeFile(package.projectFileURL(), R"({"mode":"hologram"})");
  auto bad = package.load();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), Kind::decodingFailed);
  EXPECT_NE(bad.error().detail().find("mode"), std::string::npos) << bad.error().detail();

  writeFile(package.backupFileURL(), "{not json");
  auto badBackup = package.loadBackup();
  ASSERT_FALSE(badBackup);
  EXPECT_EQ(badBackup.error().kind(), Kind::decodingFailed);
}

// What a read ahead of the open takes is what the load returns, and only where the load would
// write nothing back; it writes and removes nothing itself.
TEST_F(ProjectPackageTest, AReadAheadTakesOnlyADocumentTheLoadWouldLeaveAsItIs) {
  ASSERT_TRUE(package.save(sampleProject()));
  const std::string saved = readFile(package.projectFileURL());
  const std::string madeUpIdentity =
      R"({"name":"Old","createdAt":"2025-01-31T09:41:07Z","modifiedAt":"2025-01-31T09:41:07Z","cameraOffset":0})";
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {saved, true},           {documentWithTypedText(), false},
      {madeUpIdentity, false}, {R"({"mode":"hologram"})", false},
      {"{not json", false},    {std::nullopt, false},
  };
  for (const auto& [stored, taken] : cases) {
    fs::remove_all(package.url);
    if (stored) writeFile(package.projectFileURL(), *stored);
    writeFile(package.url / ".project.json.tmp.12", "left by a killed save");
    const std::set<std::string> before = entries(package.url);
    JSONWorkspace workspace;
    const std::optional<DemoProject> read = package.loadUnchanged(workspace);
    EXPECT_EQ(read.has_value(), taken) << stored.value_or("<no file>");
    EXPECT_EQ(entries(package.url), before) << "nothing written or removed";
    if (stored) {
      EXPECT_EQ(readFile(package.projectFileURL()), *stored);
    }
    if (read) {
      EXPECT_EQ(*read, *package.load());
    }
  }
}

TEST_F(ProjectPackageTest, DocumentsLargerThan256MBAreRefusedUnread) {
  ASSERT_TRUE(package.save(sampleProject()));
  // Sparse: two gigabytes that take no disk, which a read would still have to take into memory.
  for (const fs::path& file : {package.projectFileURL(), package.backupFileURL()}) {
    std::ofstream{file, std::ios::app};
    ASSERT_EQ(::truncate(file.c_str(), off_t{2} << 30), 0);
  }
  const auto loaded = package.load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), Kind::readFailed);
  EXPECT_EQ(loaded.error().message(),
            "Couldn't read the project: project.json: the file is larger than 256 MB.");
  const auto backup = package.loadBackup();
  ASSERT_FALSE(backup);
  EXPECT_EQ(backup.error().message(),
            "Couldn't read the project: project.previous.json: the file is larger than 256 MB.");
  EXPECT_EQ(fs::file_size(package.projectFileURL()), std::uintmax_t{2} << 30);  // left as it was
}

TEST_F(ProjectPackageTest, ClipTimesBeyondADayFailTheLoadBeforeAnythingIsSizedFromThem) {
  for (const char* duration : {"1e300", "1e9"}) {
    nlohmann::json document = nlohmann::json::parse(*ProjectPackage::encode(sampleProject()));
    document["timeline"]["clips"] = nlohmann::json::array({nlohmann::json::parse(
        R"({"asset":"recording.mov","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isMuted":false,)"
        R"("sourceStart":0,"speed":1,"start":0,"transitionIn":0,"duration":)" +
        std::string(duration) + "}")});
    writeFile(package.projectFileURL(), document.dump());
    const auto loaded = package.load();
    ASSERT_FALSE(loaded) << duration;
    EXPECT_EQ(loaded.error().kind(), Kind::decodingFailed);
    EXPECT_NE(loaded.error().detail().find("timeline.clips.0.duration"), std::string::npos)
        << loaded.error().detail();
  }
}

TEST(ProjectPackageCodingTest, DatesReadWithOrWithoutMillisecondsAndNothingElse) {
  auto plain = ProjectPackage::decode(R"({"createdAt":"2025-01-31T09:41:07Z"})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->createdAt, Date(1'738'316'467s));

  const struct {
    const char* json;
    CodingPath path;
    const char* description;
  } failures[] = {
      {R"({"createdAt":"2025-01-31 09:41:07"})", {"createdAt"}, "Unrecognised date '2025-01-31 09:41:07'"},
      {R"({"transcript":{"createdAt":"yesterday"}})",
       {"transcript", "createdAt"},
       "Unrecognised date 'yesterday'"},
      // Beyond what the clock holds: refused, never read as another year.
      {R"({"createdAt":"3000-01-01T00:00:00Z"})", {"createdAt"}, "Unrecognised date '3000-01-01T00:00:00Z'"},
  };
  for (const auto& f : failures) {
    auto read = ProjectPackage::decode(f.json);
    ASSERT_FALSE(read) << f.json;
    EXPECT_EQ(read.error().kind, DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(read.error().codingPath, f.path);
    EXPECT_EQ(read.error().debugDescription, f.description);
  }
}

TEST(ProjectPackageCodingTest, EncodeThenDecodeGivesTheDocumentBack) {
  DemoProject p = sampleProject();
  p.cameraAsset = "camera.mov";
  p.screenSceneChanges = std::vector<double>{1.5, 30};
  auto bytes = ProjectPackage::encode(p);
  ASSERT_TRUE(bytes);
  auto back = ProjectPackage::decode(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
}

TEST(ProjectPackageAssetNameTest, ConfinesNamesToOneFileOfTheAssetsFolder) {
  const struct {
    std::string name;
    std::string confined;
  } cases[] = {
      {"clip.mov", "clip.mov"},
      {"../../etc/x.png", "x.png"},
      {"folder/", "folder"},
      {"a/b//", "b"},
      {"My Song.m4a", "My Song.m4a"},
      {"caf\xC3\xA9.png", "caf\xC3\xA9.png"},
      {"", "_invalid-asset"},
      {".", "_invalid-asset"},
      {"..", "_invalid-asset"},
      {"a/..", "_invalid-asset"},
      {"/", "_invalid-asset"},
      {"//", "_invalid-asset"},
      {"line\nbreak.png", "_invalid-asset"},
      {"tab\t.png", "_invalid-asset"},
      {std::string("nul\0.png", 8), "_invalid-asset"},
      {"del\x7F.png", "_invalid-asset"},
      {"next\xC2\x85line.png", "_invalid-asset"},
      {"ok\nfolder/clip.mov", "clip.mov"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProjectPackage::confinedAssetName(c.name), c.confined) << c.name;
}

TEST_F(ProjectPackageTest, ImportCopiesUnderTheConfinedNameAndReplacesOnlyWhenWhole) {
  const fs::path first = scratch.path() / "in" / "first.png";
  const fs::path second = scratch.path() / "in" / "My Song.m4a";
  writeFile(first, "first");
  writeFile(second, "second");

  auto named = package.importAsset(first, "a/b.png");
  ASSERT_TRUE(named) << named.error().message();
  EXPECT_EQ(*named, "a/b.png");
  EXPECT_EQ(package.assetURL("a/b.png"), package.assetsURL() / "b.png");
  EXPECT_EQ(readFile(package.assetsURL() / "b.png"), "first");

  ASSERT_TRUE(package.importAsset(second, "b.png"));
  EXPECT_EQ(readFile(package.assetURL("a/b.png")), "second") << "the same name replaces the asset";

  EXPECT_EQ(package.importAsset(second).value_or(""), "My Song.m4a");
  EXPECT_EQ(readFile(package.assetsURL() / "My Song.m4a"), "second");

  // A failed copy keeps the asset it would have replaced.
  auto failed = package.importAsset(scratch.path() / "in" / "missing.png", "b.png");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), Kind::importFailed);
  EXPECT_EQ(failed.error().message(), "Couldn't import the file: missing.png: no such file or directory.");
  EXPECT_EQ(readFile(package.assetURL("b.png")), "second");

  auto folder = package.importAsset(scratch.path() / "in");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind(), Kind::importFailed);

  EXPECT_EQ(entries(package.assetsURL()), (std::set<std::string>{"b.png", "My Song.m4a"}));
}

// What an asset is when it is there but no movie file, told as a project file's problem is.
TEST_F(ProjectPackageTest, AnAssetThatIsNoMovieFileIsToldAsWhatItIs) {
  ASSERT_TRUE(package.createDirectories());
  const fs::path asset = package.assetDestination("recording.mov");
  EXPECT_EQ(package.assetProblem("recording.mov"), std::nullopt) << "missing is no problem of its kind";
  writeFile(asset, "movie");
  EXPECT_EQ(package.assetProblem("recording.mov"), std::nullopt);
  const struct {
    const char* what;
    std::function<void()> make;
    std::string told;
  } cases[] = {
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(asset.c_str(), 0600), 0); },
       "recording.mov is a pipe, not a movie file"},
      {"a folder", [&] { fs::create_directory(asset); }, "recording.mov is a folder, not a movie file"},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", asset); },
       "recording.mov is a link to a device, which Vexmara does not follow"},
      {"a link to a file", [&] { fs::create_symlink(package.url / "project.json", asset); },
       "recording.mov is a link to a file, which Vexmara does not follow"},
      {"a dangling link", [&] { fs::create_symlink(package.url / "gone", asset); },
       "recording.mov is a link to nothing"},
  };
  writeFile(package.url / "project.json", "{}");
  for (const auto& c : cases) {
    fs::remove_all(asset);
    c.make();
    EXPECT_EQ(package.assetProblem("recording.mov"), c.told) << c.what;
  }
  fs::remove_all(asset);
  writeFile(asset, "movie");
  ::chmod(asset.c_str(), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(package.assetProblem("recording.mov"), "recording.mov can't be read (Permission denied)");
  }
}

TEST_F(ProjectPackageTest, ImportOfTheAssetItselfKeepsIt) {
  ASSERT_TRUE(package.createDirectories());
  const fs::path asset = package.assetURL("recording.mov");
  writeFile(asset, "the only copy");
  const struct {
    fs::path source;
    std::optional<std::string_view> name;
  } cases[] = {{asset, std::nullopt},
               {asset, "recording.mov"},
               {package.url / "." / "assets" / "recording.mov", "x/recording.mov"}};
  for (const auto& c : cases) {
    auto imported = package.importAsset(c.source, c.name);
    ASSERT_TRUE(imported) << imported.error().message();
    EXPECT_EQ(readFile(asset), "the only copy");
  }
}

TEST_F(ProjectPackageTest, ImportReplacesALinkAtTheAssetsNameInsteadOfWritingThroughIt) {
  const fs::path outside = scratch.path() / "outside.mov";
  const fs::path source = scratch.path() / "new.mov";
  writeFile(outside, "keep");
  writeFile(source, "new");
  ASSERT_TRUE(package.createDirectories());
  fs::create_symlink(outside, package.assetURL("clip.mov"));
  fs::create_symlink(source, package.assetURL("self.mov"));

  ASSERT_TRUE(package.importAsset(source, "clip.mov"));
  ASSERT_TRUE(package.importAsset(source, "self.mov"));
  EXPECT_EQ(readFile(outside), "keep");
  for (const char* name : {"clip.mov", "self.mov"}) {
    EXPECT_FALSE(fs::is_symlink(package.assetURL(name))) << name;
    EXPECT_EQ(readFile(package.assetURL(name)), "new") << name;
  }
}

// Every reader of package media (pictures, movies, the camera's colour table, audio) opens the
// asset's path: a link there, or in place of the assets folder, leads nowhere.
TEST_F(ProjectPackageTest, MediaAreReadOnlyFromFilesOfThePackageItself) {
  ASSERT_TRUE(package.createDirectories());
  writeFile(package.assetURL("recording.mov"), "inside");
  writeFile(scratch.path() / "secret.txt", "outside");
  fs::create_symlink(scratch.path() / "secret.txt", package.assetDestination("linked.mov"));
  fs::create_symlink("recording.mov", package.assetDestination("inner-link.mov"));
  fs::create_directory(package.assetDestination("folder.mov"));
  ASSERT_EQ(::mkfifo(package.assetDestination("pipe.mov").c_str(), 0600), 0);

  EXPECT_EQ(package.assetURL("recording.mov"), package.assetsURL() / "recording.mov");
  EXPECT_EQ(package.assetURL("missing.mov"), package.assetsURL() / "missing.mov");
  for (const char* name : {"linked.mov", "inner-link.mov", "folder.mov", "pipe.mov"}) {
    EXPECT_EQ(package.assetURL(name), fs::path()) << name;
    EXPECT_EQ(package.assetDestination(name), package.assetsURL() / name) << name;
  }

  // The assets folder itself a link out of the package.
  ProjectPackage linked{scratch.path() / "Linked.recproj"};
  fs::create_directories(linked.url);
  fs::create_directory_symlink(package.assetsURL(), linked.assetsURL());
  EXPECT_EQ(linked.assetURL("recording.mov"), fs::path());
}

TEST_F(ProjectPackageTest, EditorStateKeepsThePlayhead) {
  EXPECT_FALSE(package.loadEditorState()) << "no file";
  ASSERT_TRUE(package.createDirectories());
  package.saveEditorState({12.5});
  EXPECT_EQ(readFile(package.editorStateURL()), R"({"playhead":12.5})");
  EXPECT_EQ(package.loadEditorState(), EditorState{12.5});

  package.saveEditorState({std::numeric_limits<double>::infinity()});
  EXPECT_EQ(package.loadEditorState(), EditorState{12.5}) << "an unwritable state is dropped";

  for (const char* text : {"{}", "{\"playhead\":\"later\"}", "not json"}) {
    writeFile(package.editorStateURL(), text);
    EXPECT_FALSE(package.loadEditorState()) << text;
  }
  const ProjectPackage nowhere{scratch.path() / "missing" / "Gone.recproj"};
  nowhere.saveEditorState({1});  // never reports an error
  EXPECT_FALSE(fs::exists(nowhere.url));
}

// What a save killed at its worst moment leaves is removed when the package is opened next, unless
// a write into the package is running; other files, hidden ones included, stay.
TEST_F(ProjectPackageTest, OpeningRemovesWhatKilledSavesLeftUnlessAWriteRuns) {
  ASSERT_TRUE(package.save(sampleProject()));
  const std::vector<fs::path> leftovers = {
      package.url / "project.json.tmp", package.url / ".project.json.tmp.0123456789abcdef",
      package.url / ".project.previous.json.fedcba9876543210", package.url / ".editor.json.00000000000000aa",
      package.assetURL(".clip.mov.00112233445566ff")};
  const std::vector<fs::path> kept = {package.url / ".notes.txt", package.url / ".project.json.tmp.0123",
                                      package.url / ".x.0123456789ABCDEF", package.assetURL("clip.mov")};
  for (const auto& path : leftovers) writeFile(path, "half a save");
  for (const auto& path : kept) writeFile(path, "mine");

  {
    const PackageLock saving = PackageLock::shared(package.url);
    ASSERT_TRUE(package.load());
    for (const auto& path : leftovers)
      EXPECT_TRUE(fs::exists(path)) << path << " is held by the running write";
  }
  ASSERT_TRUE(package.load());
  for (const auto& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(package.removeSaveLeftovers(), 0u);
}

// Writes a fixed text, or fails with one, and remembers the folder it was given.
class FakeArchiver : public PackageArchiver {
 public:
  std::optional<std::string> failure;
  mutable std::vector<fs::path> folders;

  std::expected<void, std::string> writeArchive(const fs::path& folder, int fd,
                                                const LeaveOut&) const override {
    folders.push_back(folder);
    if (failure) return std::unexpected(*failure);
    if (::write(fd, "ZIP", 3) != 3) return std::unexpected(std::string("short write"));
    return {};
  }
};

TEST_F(ProjectPackageTest, ArchiveReplacesAFileOnlyOnceTheArchiveIsWhole) {
  ASSERT_TRUE(package.save(sampleProject()));
  const fs::path destination = scratch.path() / "Launch.recproj.zip";
  writeFile(destination, "old archive");
  FakeArchiver archiver;

  ASSERT_TRUE(package.archive(destination, archiver));
  EXPECT_EQ(readFile(destination), "ZIP");
  ASSERT_EQ(archiver.folders.size(), 1u);
  EXPECT_EQ(archiver.folders[0], package.url);

  archiver.failure = "project.json: permission denied";
  auto failed = package.archive(destination, archiver);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Couldn't package the project: project.json: permission denied");
  EXPECT_EQ(readFile(destination), "ZIP");
  EXPECT_EQ(entries(scratch.path()), (std::set<std::string>{"Launch.recproj", "Launch.recproj.zip"}))
      << "no temporary file is left behind";
}

TEST_F(ProjectPackageTest, ArchiveRefusesDestinationsItMustNotReplace) {
  ASSERT_TRUE(package.save(sampleProject()));
  const fs::path folder = scratch.path() / "Shared";
  const fs::path outside = scratch.path() / "outside.txt";
  const fs::path viaLink = scratch.path() / "link-to-package";
  fs::create_directories(folder);
  writeFile(outside, "keep");
  fs::create_directory_symlink(package.url, viaLink);
  fs::create_symlink(outside, scratch.path() / "link.zip");

  const struct {
    fs::path destination;
    const char* detail;
  } cases[] = {
      {package.url, "the destination is inside the project"},
      {package.url / "Launch.zip", "the destination is inside the project"},
      {package.assetURL("x.zip"), "the destination is inside the project"},
      {viaLink / "Launch.zip", "the destination is inside the project"},
      {scratch.path() / "Shared" / ".." / "Launch.recproj" / "p.zip",
       "the destination is inside the project"},
      {folder, "the destination is not a file"},
      {scratch.path() / "link.zip", "the destination is not a file"},
  };
  FakeArchiver archiver;
  const std::string before = readFile(package.projectFileURL());
  for (const auto& c : cases) {
    auto refused = package.archive(c.destination, archiver);
    ASSERT_FALSE(refused) << c.destination;
    EXPECT_EQ(refused.error().kind(), Kind::archiveFailed);
    EXPECT_EQ(refused.error().detail(), c.detail) << c.destination;
  }
  EXPECT_TRUE(archiver.folders.empty());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_EQ(entries(package.url), (std::set<std::string>{"assets", "project.json"}));
  EXPECT_EQ(readFile(package.projectFileURL()), before);

  const ProjectPackage missing{scratch.path() / "Missing.recproj"};
  auto gone = missing.archive(scratch.path() / "m.zip", archiver);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(),
            "Couldn't package the project: Missing.recproj: no such file or directory");
}

TEST_F(ProjectPackageTest, AnImportUnderAFreeNameNeverReplacesAnotherPicture) {
  const fs::path beach = scratch.path() / "one" / "beach.jpg";
  const fs::path otherBeach = scratch.path() / "two" / "beach.jpg";
  const fs::path thirdBeach = scratch.path() / "three" / "beach.jpg";
  writeFile(beach, "sand");
  writeFile(otherBeach, "waves");
  writeFile(thirdBeach, "shells");

  EXPECT_EQ(package.importAssetUnderFreeName(beach, "background-beach.jpg").value_or(""),
            "background-beach.jpg");
  // The same bytes again reuse the name; other bytes take the next free number.
  EXPECT_EQ(package.importAssetUnderFreeName(beach, "background-beach.jpg").value_or(""),
            "background-beach.jpg");
  EXPECT_EQ(package.importAssetUnderFreeName(otherBeach, "background-beach.jpg").value_or(""),
            "background-beach-2.jpg");
  EXPECT_EQ(package.importAssetUnderFreeName(thirdBeach, "background-beach.jpg").value_or(""),
            "background-beach-3.jpg");
  EXPECT_EQ(package.importAssetUnderFreeName(otherBeach, "background-beach.jpg").value_or(""),
            "background-beach-2.jpg");
  EXPECT_EQ(readFile(package.assetURL("background-beach.jpg")), "sand");
  EXPECT_EQ(readFile(package.assetURL("background-beach-2.jpg")), "waves");
  EXPECT_EQ(readFile(package.assetURL("background-beach-3.jpg")), "shells");

  // A name without an extension is numbered at its end; a link in the way is passed over.
  writeFile(scratch.path() / "four" / "notes", "a");
  writeFile(scratch.path() / "five" / "notes", "b");
  ASSERT_TRUE(package.importAssetUnderFreeName(scratch.path() / "four" / "notes", "notes"));
  fs::create_symlink(beach, package.assetsURL() / "notes-2");
  EXPECT_EQ(package.importAssetUnderFreeName(scratch.path() / "five" / "notes", "notes").value_or(""),
            "notes-3");

  // Nothing staged is left behind, and a failure names the file.
  for (const auto& entry : fs::directory_iterator(package.assetsURL()))
    EXPECT_FALSE(ProjectPackage::isSaveLeftover(entry.path().filename().string())) << entry.path();
  auto failed = package.importAssetUnderFreeName(scratch.path() / "missing.jpg", "background-missing.jpg");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ProjectPackageError::Kind::importFailed);
}

}  // namespace
}  // namespace vx::ProjectPackageTests
