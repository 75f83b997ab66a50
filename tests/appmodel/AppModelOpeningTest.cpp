#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>

#include "AppModelFixtures.h"
#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectReadAhead.h"
#include "core/Project/PackageLock.h"
#include "core/Util/AtomicFile.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

using testing::AppModelFixture;

class AppModelOpening : public AppModelFixture {};

TEST_F(AppModelOpening, TheRememberedPlaceIsKeptWithinTheTimeline) {
  AppModel& m = makeModel();
  const std::pair<std::optional<double>, double> cases[] = {
      {std::nullopt, 0}, {4.25, 4.25}, {42, 10}, {-3, 0}};
  // The editor starts a project where the playhead is as the project arrives: the place of that
  // project, never the one before it.
  std::optional<double> playheadOnArrival;
  const auto arrival =
      m.document().project.subscribe([&](const auto&) { playheadOnArrival = m.document().playhead.get(); });
  int n = 0;
  for (const auto& [remembered, expected] : cases) {
    const auto url = makePackage("Place " + std::to_string(n++), root / "Projects");
    if (remembered) ProjectPackage{url}.saveEditorState(EditorState{*remembered});
    m.document().playhead.set(7.5);
    open(url);
    EXPECT_EQ(playheadOnArrival, expected);
    EXPECT_DOUBLE_EQ(m.document().playhead.get(), expected);
    EXPECT_EQ(m.route.get(), Route::editor);
    EXPECT_FALSE(m.document().isDirty.get());
  }
}

// A launch's project read ahead of the model opens as the model's own read opens it; one that the
// read leaves (a document to repair) is still repaired by the open, and the read serves one open.
TEST_F(AppModelOpening, ALaunchsReadAheadOpensWhatTheOpenWouldRead) {
  const auto url = makePackage("Ahead", root / "Projects");
  const auto repaired = root / "Projects" / "Repaired.recproj";
  std::filesystem::create_directories(repaired);
  std::ofstream(ProjectPackage{repaired}.projectFileURL())
      << R"({"name":"Repaired","createdAt":"2025-01-31T09:41:07Z","modifiedAt":"2025-01-31T09:41:07Z","cameraOffset":0})";
  for (const auto& opened : {url, repaired}) {
    AppModelServices s = services();
    s.launchRead = std::make_shared<ProjectReadAhead>(opened);
    AppModel& m = makeModel(std::move(s));
    open(opened);
    ASSERT_TRUE(m.document().project.get()) << opened;
    EXPECT_EQ(*m.document().project.get(), *ProjectPackage{opened}.load()) << opened;
    EXPECT_EQ(m.route.get(), Route::editor);
  }
  // The repair wrote the made-up identity back, so that the next read gives the same one.
  const std::string text = AtomicFile::read(ProjectPackage{repaired}.projectFileURL()).value_or("");
  EXPECT_NE(text.find(model->document().project.get()->id.uuidString()), std::string::npos);

  // A read of one package is no answer for another.
  AppModelServices s = services();
  s.launchRead = std::make_shared<ProjectReadAhead>(url);
  AppModel& m = makeModel(std::move(s));
  open(makePackage("Other", root / "Projects"));
  EXPECT_EQ(m.document().project.get()->name, "Other");
}

TEST_F(AppModelOpening, UnsavedExactlyWhenThePackageLiesInTheUnsavedFolder) {
  AppModel& m = makeModel();
  const std::pair<std::filesystem::path, bool> cases[] = {
      {staging(), true},
      {root / "Projects", false},
      {root / "Unsaved2", false},
      {staging() / "nested", true},
  };
  for (const auto& [folder, unsaved] : cases) {
    std::filesystem::create_directories(folder);
    open(makePackage("Demo", folder));
    EXPECT_EQ(m.document().isUnsaved.get(), unsaved) << folder;
  }
}

TEST_F(AppModelOpening, ReopeningTheOpenProjectWritesItsChangeFirstAndClearsItsHistory) {
  AppModel& m = modelWithProject("Before");
  rename("Pending");
  ASSERT_EQ(m.document().undoStack->size(), 1u);
  open(m.document().package->value().url);
  EXPECT_EQ(probe.count(), 1);
  EXPECT_EQ(m.document().project->value().name, "Pending");
  EXPECT_TRUE(m.document().undoStack->empty());
  EXPECT_TRUE(m.document().redoStack->empty());
  EXPECT_FALSE(m.document().isDirty.get());
}

// The editor would show the inspector of an item the new project does not have ("Clip not found").
TEST_F(AppModelOpening, AnotherProjectOpensAndTheOpenOneClosesWithNothingSelected) {
  AppModel& m = modelWithProject("First");
  // The application hides its recorder bar through this once the editor shows the opened project.
  int opened = 0;
  m.onProjectOpened.set([&] {
    EXPECT_EQ(m.route.get(), Route::editor);
    ++opened;
  });
  m.document().selection.set(EditorSelection::clip(m.document().project->value().timeline.clips.front().id));
  open(makePackage("Second", root / "Projects"));
  ASSERT_EQ(m.document().project->value().name, "Second");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(m.document().selection.get(), EditorSelection::none());
  m.document().selection.set(EditorSelection::clip(m.document().project->value().timeline.clips.front().id));
  m.projectFiles().discardProject();
  EXPECT_EQ(m.document().selection.get(), EditorSelection::none());
}

TEST_F(AppModelOpening, APackageThatDoesNotLoadLeavesTheOpenProjectAsItWas) {
  AppModel& m = modelWithProject("Kept");
  int opened = 0;
  m.onProjectOpened.set([&] { ++opened; });
  rename("Kept and changed");
  const UUID selected = UUID::random();
  m.document().selection.set(EditorSelection::overlay(selected));
  const auto before = m.document().package->value().url;

  const auto broken = root / "Projects" / "Broken.recproj";
  std::filesystem::create_directories(broken);
  std::ofstream(broken / "project.json") << R"({"timeline": 12})";
  open(broken);
  ASSERT_TRUE(m.messages().errorMessage.get());
  EXPECT_EQ(m.messages().errorMessage.get(), ProjectPackage{broken}.load().error().message());
  EXPECT_TRUE(m.messages().errorMessage.get()->starts_with(
      "The project file isn't in the correct format: project.json: "));
  EXPECT_EQ(m.document().project->value().name, "Kept and changed");
  EXPECT_EQ(m.document().package->value().url, before);
  EXPECT_EQ(m.document().selection.get(), EditorSelection::overlay(selected));
  EXPECT_EQ(m.document().undoStack->size(), 1u);
  EXPECT_EQ(probe.count(), 1) << "the pending change was written before the attempt";

  open(root / "Projects" / "Missing.recproj");
  EXPECT_EQ(m.messages().errorMessage.get(),
            "Couldn't read the project: project.json: no such file or directory.");
  EXPECT_EQ(m.document().package->value().url, before);

  // A file cut off part way is not JSON at all: the sentence names no place inside it.
  const auto cut = root / "Projects" / "Cut.recproj";
  std::filesystem::create_directories(cut);
  std::ofstream(cut / "project.json") << R"({"name": "Cut", "timeline": 5)";
  open(cut);
  EXPECT_EQ(m.messages().errorMessage.get(),
            "The project file isn't in the correct format: project.json: The given data was not valid JSON.");
  EXPECT_EQ(m.document().package->value().url, before);
  EXPECT_EQ(opened, 0) << "nothing opened";
}

// A document that is no document says what it is, even with the package's recording beside it:
// not "missing", not the system's bare "invalid argument", not a depth it never reached.
TEST_F(AppModelOpening, ADocumentThatIsNoDocumentSaysWhatIsWrongWithIt) {
  AppModel& m = makeModel();
  std::string random(64 * 1024, '\0');
  std::uint32_t state = 7;
  for (char& c : random) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string message;
  } cases[] = {
      {"FIFO", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "Couldn't read the project: project.json is not a regular file (a pipe, a device or a socket)."},
      {"Folder", [](const auto& file) { std::filesystem::create_directories(file / "inside"); },
       "Couldn't read the project: project.json is a folder, not a file."},
      {"Random", [&](const auto& file) { std::ofstream(file, std::ios::binary) << random; },
       "The project file isn't in the correct format: project.json: The given data was not valid JSON."},
  };
  for (const auto& c : cases) {
    const ProjectPackage package{root / "Projects" / (std::string(c.name) + ".recproj")};
    ASSERT_TRUE(package.createDirectories());
    testing::makeScreenMovie(package.assetDestination("recording.mov"), 1);
    c.make(package.projectFileURL());
    m.messages().errorMessage.set(std::nullopt);
    open(package.url);
    EXPECT_FALSE(m.projectFiles().openOffer.get()) << c.name;
    EXPECT_EQ(m.messages().errorMessage.get(), c.message) << c.name;
  }
}

// A project.json cut short beside a whole project.previous.json: the open offers the previous
// version instead of only an error, and taking it opens that version, the damaged file kept aside.
TEST_F(AppModelOpening, ADamagedProjectOffersItsPreviousVersion) {
  AppModel& m = makeModel();
  const auto url = makePackage("Before the crash", root / "Projects");
  const ProjectPackage package{url};
  ASSERT_TRUE(package.save(smallProject("After the crash")));
  std::filesystem::resize_file(package.projectFileURL(), 40);
  open(url);
  EXPECT_FALSE(m.messages().errorMessage.get());
  ASSERT_TRUE(m.projectFiles().openOffer.get());
  const OpenOffer offer = *m.projectFiles().openOffer.get();
  EXPECT_EQ(offer.kind, OpenOffer::Kind::previousVersion);
  EXPECT_EQ(offer.reason, package.load().error().message());
  EXPECT_EQ(offer.actionTitle(), "Open Previous Version");
  EXPECT_EQ(m.route.get(), Route::recorder);

  bool done = false;
  m.projectFiles().acceptOpenOffer(offer, [&] { done = true; });
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_FALSE(m.projectFiles().openOffer.get());
  ASSERT_TRUE(m.document().project.get());
  EXPECT_EQ(m.document().project->value().name, "Before the crash");
  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_TRUE(package.load());
  EXPECT_TRUE(std::filesystem::exists(url / "project.damaged.json"));
}

// A folder in the way of "project.damaged.json": the damaged document goes aside under the next
// free name, and the previous version it opens stays the backup.
TEST_F(AppModelOpening, ADamagedDocumentIsSetAsideUnderAFreeName) {
  AppModel& m = makeModel();
  const auto url = makePackage("Before the crash", root / "Projects");
  const ProjectPackage package{url};
  ASSERT_TRUE(package.save(smallProject("After the crash")));
  std::filesystem::resize_file(package.projectFileURL(), 40);
  const auto damaged = AtomicFile::read(package.projectFileURL());
  const auto previous = AtomicFile::read(package.backupFileURL());
  ASSERT_TRUE(damaged && previous);
  std::filesystem::create_directories(url / "project.damaged.json" / "inside");
  open(url);
  ASSERT_TRUE(m.projectFiles().openOffer.get());
  bool done = false;
  m.projectFiles().acceptOpenOffer(*m.projectFiles().openOffer.get(), [&] { done = true; });
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project.get());
  EXPECT_EQ(m.document().project->value().name, "Before the crash");
  EXPECT_EQ(AtomicFile::read(url / "project.damaged 2.json"), *damaged);
  EXPECT_TRUE(std::filesystem::is_directory(url / "project.damaged.json" / "inside"));
  EXPECT_NE(AtomicFile::read(package.backupFileURL()), *damaged);
}

// A package of unsaved recordings holding its recording and no document (the program was cut off
// while it built the project): the open offers to make the project again from the recording.
TEST_F(AppModelOpening, AnUnsavedPackageWithoutADocumentOffersItsRecording) {
  AppModel& m = makeModel();
  const auto url = staging() / "Half built.recproj";
  const ProjectPackage package{url};
  ASSERT_TRUE(package.createDirectories());
  testing::makeScreenMovie(package.assetDestination("recording.mov"), 2);
  int opened = 0;
  m.onProjectOpened.set([&] { ++opened; });
  open(url);
  EXPECT_FALSE(m.messages().errorMessage.get());
  ASSERT_TRUE(m.projectFiles().openOffer.get());
  EXPECT_EQ(m.projectFiles().openOffer->value().kind, OpenOffer::Kind::recordingInPackage);

  bool done = false;
  m.projectFiles().acceptOpenOffer(*m.projectFiles().openOffer.get(), [&] { done = true; });
  ASSERT_TRUE(pump([&] { return done; }));
  EXPECT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().package.get());
  EXPECT_NE(m.document().package->value().url, url);
  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_EQ(opened, 1) << "the project made again from its recording opens as any other";
  EXPECT_NEAR(m.document().project->value().timeline.duration(), 2, 0.2);
  EXPECT_FALSE(std::filesystem::exists(url));

  // A package that holds nothing to offer still says only why it did not open.
  const auto empty = root / "Projects" / "Empty.recproj";
  std::filesystem::create_directories(empty);
  open(empty);
  EXPECT_FALSE(m.projectFiles().openOffer.get());
  EXPECT_TRUE(m.messages().errorMessage.get());
}

// What killed saves left in projects nobody opens goes at the next start: only the names a save
// makes, only files (never through a link), and never in a package a write holds now.
TEST_F(AppModelOpening, TheStartRemovesWhatKilledSavesLeftInEveryProject) {
  const auto write = [](const std::filesystem::path& file) { std::ofstream(file) << "half a save"; };
  const std::filesystem::path unsaved = makePackage("Unsaved one", staging());
  const std::filesystem::path held = makePackage("Held", staging());
  const std::filesystem::path kept = makePackage("Kept", root / "Projects");
  const std::filesystem::path outside = root / "outside.txt";
  write(outside);
  const std::vector<std::filesystem::path> leftovers = {
      unsaved / ".project.json.tmp.0123456789abcdef", unsaved / "project.json.tmp",
      ProjectPackage{kept}.assetURL(".clip.mov.00112233445566ff"),
      kept / ".project.json.tmp.fedcba9876543210"};
  for (const auto& file : leftovers) write(file);
  const std::vector<std::filesystem::path> stays = {held / ".project.json.tmp.0123456789abcdef",
                                                    kept / ".notes.txt", kept / ".project.json.tmp.01"};
  for (const auto& file : stays) write(file);
  std::filesystem::create_symlink(outside, kept / ".project.previous.json.00000000000000aa");
  const PackageLock saving = PackageLock::shared(held);

  makeModel();
  ASSERT_TRUE(pump([&] {
    return std::ranges::none_of(leftovers, [](const auto& file) { return std::filesystem::exists(file); });
  })) << "a leftover stayed";
  for (const auto& file : stays) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  EXPECT_TRUE(std::filesystem::is_symlink(kept / ".project.previous.json.00000000000000aa"));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(ProjectPackage{kept}.load());
}

}  // namespace
}  // namespace vx
