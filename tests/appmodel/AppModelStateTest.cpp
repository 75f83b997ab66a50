#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "AppModelFixtures.h"
#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/VoiceoverJob.h"
#include "capture/CaptureEngine.h"
#include "capture/PermissionCenter.h"
#include "core/Util/ExportLedger.h"
#include "support/AppModelFixture.h"
#include "support/SmallDisk.h"

namespace vx {
namespace {

using testing::AppModelFixture;
using testing::NotificationCounter;

class AppModelStart : public AppModelFixture {};

TEST_F(AppModelStart, OnboardingIsDueUnlessScreenRecordingIsGranted) {
  const std::pair<std::optional<PermissionStatus>, bool> cases[] = {
      {PermissionStatus::granted, false},
      {PermissionStatus::denied, true},
      {PermissionStatus::notDetermined, true},
      {std::nullopt, true},
  };
  for (const auto& [status, due] : cases) {
    if (status) {
      statuses[Permission::screenRecording] = *status;
    } else {
      statuses.erase(Permission::screenRecording);
    }
    AppModel& m = makeModel();
    EXPECT_EQ(m.showsOnboarding.get(), due);
    EXPECT_EQ(m.route.get(), Route::recorder);
    EXPECT_EQ(m.permissionReadings().permissionStatus->size(), 4u);
  }
}

// A launch asks the probes while the toolkit starts: the model's first reading is that one, and
// every later reading probes again.
TEST_F(AppModelStart, TheFirstReadingIsTheOneBegunBeforeTheModel) {
  AppModelServices s = services();
  s.permissionStatus = nullptr;
  s.deviceFound = [](Permission) { return true; };
  int taken = 0;
  s.firstPermissions = [&taken] {
    ++taken;
    std::map<Permission, PermissionStatus> read;
    for (const Permission p : allCases<Permission>()) read[p] = PermissionStatus::denied;
    return read;
  };
  AppModel& m = makeModel(std::move(s));
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(m.permissionReadings().permissionStatus->size(), 4u);
  EXPECT_EQ(m.permissionReadings().permissionStatus->at(Permission::screenRecording),
            PermissionStatus::denied);
  EXPECT_TRUE(m.showsOnboarding.get());
  m.permissionReadings().refreshPermissions();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(m.permissionReadings().permissionStatus->size(), 4u);
}

// A launch's first reading leaves out the microphone's (its probe loads the sound server's
// libraries while the first window is drawn): the model has no entry for it until the deferred
// reading writes one, which a refresh in between makes needless.
TEST_F(AppModelStart, APermissionTheFirstReadingLeftOutIsReadAfterwardsUnlessRefreshed) {
  const auto launchServices = [this] {
    AppModelServices s = services();
    s.permissionStatus = nullptr;
    s.deviceFound = [](Permission) { return true; };
    s.firstPermissions = [] {
      std::map<Permission, PermissionStatus> read;
      for (const Permission p : allCases<Permission>())
        if (p != Permission::microphone) read[p] = PermissionStatus::granted;
      return read;
    };
    s.loadSpeechKey = [] { return std::optional<std::string>("key"); };
    return s;
  };
  const PermissionStatus microphone = PermissionCenter().status(Permission::microphone);
  {
    AppModel& m = makeModel(launchServices());
    EXPECT_FALSE(m.permissionReadings().permissionStatus->contains(Permission::microphone));
    EXPECT_EQ(m.permissionReadings().permissionStatus->size(), 3u);
    EXPECT_FALSE(m.showsOnboarding.get());
    m.permissionReadings().readDeferredPermissions();
    ASSERT_TRUE(
        runUntil([&] { return m.permissionReadings().permissionStatus->contains(Permission::microphone); }));
    EXPECT_EQ(m.permissionReadings().permissionStatus->at(Permission::microphone), microphone);
    EXPECT_EQ(m.permissionReadings().permissionStatus->at(Permission::camera), PermissionStatus::granted)
        << "the others stay";
    // Read: a second ask has nothing to read.
    NotificationCounter writes(m.permissionReadings().permissionStatus);
    m.permissionReadings().readDeferredPermissions();
    m.voiceover().loadSpeechKey();
    ASSERT_TRUE(runUntil([&] { return m.voiceover().elevenLabsKey.get().has_value(); }));
    EXPECT_EQ(writes.count(), 0);
  }
  {
    AppModel& m = makeModel(launchServices());
    m.permissionReadings().readDeferredPermissions();
    m.permissionReadings().refreshPermissions();
    EXPECT_EQ(m.permissionReadings().permissionStatus->size(), 4u);
    NotificationCounter writes(m.permissionReadings().permissionStatus);
    // The key is read on the same queue after the deferred reading: once it is in, that one's answer
    // has come too, and was let go.
    m.voiceover().loadSpeechKey();
    ASSERT_TRUE(runUntil([&] { return m.voiceover().elevenLabsKey.get().has_value(); }));
    EXPECT_EQ(writes.count(), 0);
  }
}

TEST_F(AppModelStart, OpenArgumentOpensTheProjectAfterCreationWithoutOnboarding) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  const auto url = makePackage("Launch", root / "Projects");
  arguments = {"/usr/bin/vexmara", "--open", url.string()};
  AppModel& m = makeModel();
  EXPECT_FALSE(m.showsOnboarding.get());
  EXPECT_FALSE(m.document().project.get()) << "the project opens after creation, not during it";
  ASSERT_TRUE(runUntil([&] { return m.document().project.get().has_value(); }));
  EXPECT_EQ(m.document().project->value().name, "Launch");
  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_FALSE(m.document().isUnsaved.get());
}

TEST_F(AppModelStart, OpenAsTheLastArgumentIsIgnored) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  arguments = {"/usr/bin/vexmara", "--open"};
  AppModel& m = makeModel();
  EXPECT_TRUE(m.showsOnboarding.get());
  main.runPending();
  EXPECT_FALSE(m.document().project.get());
  EXPECT_EQ(m.route.get(), Route::recorder);
}

TEST_F(AppModelStart, TheStoredKeyArrivesOnceAskedFor) {
  AppModelServices s = services();
  std::atomic<int> reads = 0;
  s.loadSpeechKey = [&reads] {
    ++reads;
    return std::optional<std::string>("sk-stored");
  };
  AppModel& m = makeModel(std::move(s));
  main.runPending();
  EXPECT_EQ(reads, 0) << "nothing is read before the application asks";
  m.voiceover().loadSpeechKey();
  EXPECT_FALSE(m.voiceover().elevenLabsKey.get());
  ASSERT_TRUE(runUntil([&] { return m.voiceover().elevenLabsKey.get().has_value(); }));
  EXPECT_EQ(m.voiceover().elevenLabsKey.get(), "sk-stored");
}

TEST_F(AppModelStart, ASetKeyStaysWhenTheReadReturns) {
  std::promise<void> letGo;
  std::shared_future<void> gate = letGo.get_future().share();
  std::promise<void> returned;
  AppModelServices s = services();
  s.loadSpeechKey = [gate, &returned] {
    gate.wait();
    returned.set_value();
    return std::optional<std::string>("sk-stored");
  };
  AppModel& m = makeModel(std::move(s));
  m.voiceover().loadSpeechKey();
  m.voiceover().elevenLabsKey.set("sk-typed");
  letGo.set_value();
  returned.get_future().wait();
  // Sources are listed on the same background queue, after the read: once they are in, so is the key.
  m.recordingRoad().loadSources([] {});
  ASSERT_TRUE(runUntil([&] { return !m.recordingRoad().isLoadingSources.get(); }));
  EXPECT_EQ(m.voiceover().elevenLabsKey.get(), "sk-typed");
}

// Old working folders without a marker go, and so do working folders of killed recordings that
// hold nothing of a picture, however new; a marked folder with a segment stays for recovery. Only
// the recorder's own folders go (named by their recording, with its manifest): the same folders
// under other names, or without a manifest, stay.
TEST_F(AppModelStart, OldUnmarkedFoldersAndMarkedOnesWithNothingReadableGoAtStart) {
  namespace fs = std::filesystem;
  const auto working = [&](bool withManifest = true) {
    const UUID id = UUID::random();
    const fs::path folder = recordings() / id.uuidString();
    fs::create_directories(folder);
    if (withManifest)
      std::ofstream(folder / SegmentWriter::kManifestFileName)
          << SegmentWriter::Manifest{id, std::chrono::system_clock::now(), 320, 180, 30, {}, false}.toJSON();
    return folder;
  };
  const fs::path old = working(), marked = working(), fresh = working(), empty = working();
  const fs::path oldUnproven = working(false);
  const fs::path oldForeign = recordings() / "old-take", emptyForeign = recordings() / "killed-at-once";
  fs::create_directories(oldForeign);
  fs::create_directories(emptyForeign);
  for (const fs::path& folder : {old, marked, fresh, oldUnproven, oldForeign})
    std::ofstream(folder / "segment-000.mov") << std::string(4096, 'x');
  for (const fs::path& folder : {empty, emptyForeign}) {
    std::ofstream(folder / "segment-000.mov") << "data";
    std::ofstream(folder / "microphone.m4a") << std::string(4096, 'x');
  }
  for (const fs::path& folder : {marked, empty, emptyForeign})
    std::ofstream(folder / "in-progress.json") << "{}";
  const auto monthAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (const fs::path& folder : {old, marked, oldUnproven, oldForeign}) {
    fs::last_write_time(folder / "segment-000.mov", monthAgo);
    fs::last_write_time(folder, monthAgo);
  }
  if (fs::exists(marked / "in-progress.json")) fs::last_write_time(marked / "in-progress.json", monthAgo);
  makeModel();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(marked));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(empty));
  for (const fs::path& kept : {oldUnproven, oldForeign, emptyForeign})
    EXPECT_TRUE(fs::exists(kept / "segment-000.mov")) << kept;
}

// A recordings folder linked to a folder every user may change is neither cleaned nor recorded
// into, and the start says so; what it holds stays, however much of it looks like the recorder's.
TEST_F(AppModelStart, ARecordingsFolderLinkedToAFolderOpenToAllIsToldAndLeftAlone) {
  namespace fs = std::filesystem;
  const fs::path shared = root / "shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const UUID id = UUID::random();
  const fs::path old = shared / id.uuidString();
  fs::create_directories(old);
  std::ofstream(old / SegmentWriter::kManifestFileName)
      << SegmentWriter::Manifest{id, std::chrono::system_clock::now(), 320, 180, 30, {}, false}.toJSON();
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
  fs::create_directory_symlink(shared, recordings());
  AppModel& m = makeModel();
  EXPECT_TRUE(fs::exists(old / SegmentWriter::kManifestFileName));
  const auto notice = m.messages().notice.get();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title, AppModel::kRecordingsFolderRefusedTitle);
  EXPECT_EQ(
      notice->message,
      recordings().string() +
          " leads to a folder every user may change, so Vexmara won't record into it or remove anything "
          "from it. Point it at a folder only you may change.");
}

// A disk with no room left under Vexmara's folders is told at the start, as a recording that
// meets one tells it; a disk with room says nothing.
TEST_F(AppModelStart, AFullDiskIsToldAtTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  namespace fs = std::filesystem;
  const testing::SmallDisk disk(staging(), 1);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted";
  disk.fill();
  AppModel& m = makeModel();
  const auto notice = m.messages().notice.get();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title, AppModel::kDiskFullTitle);
  EXPECT_EQ(notice->message,
            "There is no room left on the disk that holds " + root.string() +
                ", so recordings and unsaved projects can't be kept there until some room is made.");
}

// An export killed with its application: the next start removes its partial movie and says that
// the export never finished; a start after exports that all ended says nothing.
TEST_F(AppModelStart, AKilledExportIsToldOfAtTheNextStart) {
  namespace fs = std::filesystem;
  const testing::ScopedEnvironmentVariable data("XDG_DATA_HOME", (root / "data").string());
  const fs::path partial = root / ".Demo.0123456789abcdef.partial.mp4";
  std::ofstream(partial) << "the first 39 % of a movie";
  const pid_t exporter = fork();
  ASSERT_GE(exporter, 0);
  if (exporter == 0) {
    const auto entry =
        ExportLedger::Entry::open({*ExportLedger::leftover(ExportLedger::LeftoverKind::partial, partial)});
    if (entry) ::kill(getpid(), SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(exporter, &status, 0), exporter);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the exporter's ledger entry was not written";
  AppModel& m = makeModel();
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_EQ(m.messages().notice.get(), (Notice{std::string(AppModel::kUnfinishedExportTitle),
                                               std::string(AppModel::kUnfinishedExportMessage)}));
}

TEST_F(AppModelStart, AStartAfterFinishedExportsSaysNothing) {
  const testing::ScopedEnvironmentVariable data("XDG_DATA_HOME", (root / "data").string());
  {
    const auto finished = ExportLedger::Entry::open({{ExportLedger::LeftoverKind::partial, root / ".done.mp4"}});
    ASSERT_TRUE(finished);
  }
  EXPECT_FALSE(makeModel().messages().notice.get());
}

class AppModelNotifications : public AppModelFixture {};

TEST_F(AppModelNotifications, EqualAssignmentsTellNobodyExceptForTheFieldsThatAlwaysTell) {
  AppModel& m = modelWithProject();
  const UUID x = UUID::random();
  m.document().selection.set(EditorSelection::zoom(x));
  m.messages().notice.set(Notice{"Title", "Message"});
  m.document().playhead.set(2.5);

  NotificationCounter captureState(m.recordingRoad().captureState), playhead(m.document().playhead),
      package(m.document().package), selection(m.document().selection), notice(m.messages().notice),
      project(m.document().project), recoverable(m.recordingRoad().recoverable),
      onProjectReady(m.onProjectReady), exportProgress(m.exporting().exportProgress),
      voiceover(m.voiceover().voiceoverProgress);

  m.recordingRoad().captureState.set(CaptureState::idle());
  m.document().playhead.set(2.5);
  m.document().selection.set(EditorSelection::zoom(x));
  m.messages().notice.set(Notice{"Title", "Message"});
  m.document().project.set(m.document().project.get());
  EXPECT_EQ(captureState.take() + playhead.take() + selection.take() + notice.take() + project.take(), 0);

  m.document().package.set(m.document().package.get());
  m.recordingRoad().recoverable.set(m.recordingRoad().recoverable.get());
  m.onProjectReady.set(nullptr);
  m.exporting().exportProgress.set(std::nullopt);
  m.voiceover().voiceoverProgress.set(std::nullopt);
  EXPECT_EQ(package.take(), 1);
  EXPECT_EQ(recoverable.take(), 1);
  EXPECT_EQ(onProjectReady.take(), 1);
  EXPECT_EQ(exportProgress.take(), 1);
  EXPECT_EQ(voiceover.take(), 1);

  m.document().selection.set(EditorSelection::overlay(x));
  m.messages().notice.set(std::nullopt);
  m.recordingRoad().captureState.set(CaptureState::countdown(3));
  m.recordingRoad().captureState.set(CaptureState::countdown(2));
  EXPECT_EQ(selection.take(), 1);
  EXPECT_EQ(notice.take(), 1);
  EXPECT_EQ(captureState.take(), 2);
}

TEST_F(AppModelNotifications, EmptyingAnEmptyUndoStackStillTells) {
  AppModel& m = makeModel();
  NotificationCounter undo(m.document().undoStack), redo(m.document().redoStack);
  open(makePackage("Fresh", root / "Projects"));
  EXPECT_EQ(undo.count(), 1);
  EXPECT_EQ(redo.count(), 1);
}

TEST_F(AppModelNotifications, PermissionEntriesTellOnEveryWriteAWholeEqualMapDoesNot) {
  AppModel& m = makeModel();
  NotificationCounter permissions(m.permissionReadings().permissionStatus);
  m.permissionReadings().refreshPermissions();
  EXPECT_EQ(permissions.take(), 4);
  m.permissionReadings().permissionStatus.set(m.permissionReadings().permissionStatus.get());
  EXPECT_EQ(permissions.take(), 0);
}

TEST_F(AppModelNotifications, MissingDevicesAreReadWithThePermissions) {
  AppModelServices s = services();
  bool cameraThere = false;
  s.deviceFound = [&](Permission p) { return p != Permission::camera || cameraThere; };
  AppModel& m = makeModel(std::move(s));
  EXPECT_EQ(m.permissionReadings().missingDevices.get(), (std::set<Permission>{Permission::camera}));
  cameraThere = true;
  m.permissionReadings().refreshPermissions();
  EXPECT_TRUE(m.permissionReadings().missingDevices->empty());
  // Given statuses and no device probe: every device is there.
  model.reset();
  EXPECT_TRUE(makeModel().permissionReadings().missingDevices->empty());
}

TEST_F(AppModelNotifications, EveryRecordConfigAssignmentIsStoredButOnlyChangesAreTold) {
  AppModel& m = makeModel();
  EXPECT_EQ(settings.writeCount(), 0u) << "loading is no assignment";
  NotificationCounter config(m.recordingRoad().recordConfig);
  m.recordingRoad().recordConfig.set(m.recordingRoad().recordConfig.get());
  EXPECT_EQ(config.take(), 0);
  EXPECT_EQ(settings.writeCount(), 1u);
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesCamera = true; });
  EXPECT_EQ(config.take(), 1);
  EXPECT_EQ(settings.writeCount(), 2u);
  EXPECT_TRUE(RecordSettings::load(settings).capturesCamera);

  model.reset();
  AppModel& relaunched = makeModel();
  EXPECT_TRUE(relaunched.recordingRoad().recordConfig->capturesCamera);
}

class AppModelEngine : public AppModelFixture {};

TEST_F(AppModelEngine, EngineReportsReachTheModelOnlyThroughTheMainQueue) {
  AppModelServices s = services();
  s.capture = std::make_unique<CaptureEngine>(recordings(), CaptureEngineEnvironment{});
  AppModel& m = makeModel(std::move(s));
  ASSERT_NE(m.recordingRoad().capture(), nullptr);

  NotificationCounter state(m.recordingRoad().captureState), duration(m.recordingRoad().recordingDuration),
      error(m.messages().errorMessage);
  std::thread engineQueue([&] {
    m.recordingRoad().capture()->onStateChange(CaptureState::recording());
    m.recordingRoad().capture()->onDurationChange(1.25);
    m.recordingRoad().capture()->onError(
        CaptureEngineError::file("recording folder", std::make_error_code(std::errc::io_error)));
  });
  engineQueue.join();
  EXPECT_EQ(state.count() + duration.count() + error.count(), 0);
  EXPECT_EQ(m.recordingRoad().captureState.get(), CaptureState::idle());

  main.runPending();
  EXPECT_EQ(m.recordingRoad().captureState.get(), CaptureState::recording());
  EXPECT_EQ(m.recordingRoad().recordingDuration.get(), 1.25);
  EXPECT_EQ(
      m.messages().errorMessage.get(),
      CaptureEngineError::file("recording folder", std::make_error_code(std::errc::io_error)).message());

  // A report still queued when the model goes changes nothing.
  m.recordingRoad().capture()->onStateChange(CaptureState::paused());
  model.reset();
  EXPECT_NO_FATAL_FAILURE(main.runPending());
}

class AppModelSources : public AppModelFixture {
 protected:
  static CaptureSource source(const std::string& id) {
    CaptureSource s;
    s.id = id;
    s.title = id;
    return s;
  }
  void load(AppModel& m) {
    bool done = false;
    m.recordingRoad().loadSources([&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }
  std::expected<std::vector<CaptureSource>, std::string> listed;
  std::atomic<bool> listedOnMain{false};
  AppModel& makeListing() {
    AppModelServices s = services();
    s.listSources = [this] {
      if (main.isCurrent()) listedOnMain = true;
      return listed;
    };
    return makeModel(std::move(s));
  }
};

TEST_F(AppModelSources, WithoutScreenRecordingNothingIsListed) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  listed = std::vector{source("display-1")};
  AppModel& m = makeListing();
  NotificationCounter loading(m.recordingRoad().isLoadingSources);
  load(m);
  EXPECT_EQ(loading.count(), 0);
  EXPECT_TRUE(m.recordingRoad().sources->empty());
  EXPECT_FALSE(m.recordingRoad().selectedSourceID.get());
}

TEST_F(AppModelSources, TheSelectionStaysWhileListedElseTheFirstSourceIsPicked) {
  AppModel& m = makeListing();
  listed = std::vector{source("display-1"), source("window-7")};
  m.recordingRoad().selectedSourceID.set("window-7");
  m.recordingRoad().loadSources();
  EXPECT_TRUE(m.recordingRoad().isLoadingSources.get());
  EXPECT_TRUE(m.recordingRoad().sources->empty())
      << "the listing reaches the model only through the main queue";
  ASSERT_TRUE(runUntil([&] { return !m.recordingRoad().isLoadingSources.get(); }));
  EXPECT_FALSE(listedOnMain.load());
  EXPECT_EQ(m.recordingRoad().selectedSourceID.get(), "window-7");
  EXPECT_EQ(m.recordingRoad().sources->size(), 2u);
  EXPECT_FALSE(m.recordingRoad().isLoadingSources.get());

  listed = std::vector{source("display-1"), source("display-2")};
  load(m);
  EXPECT_EQ(m.recordingRoad().selectedSourceID.get(), "display-1");

  listed = std::vector<CaptureSource>{};
  load(m);
  EXPECT_FALSE(m.recordingRoad().selectedSourceID.get());
}

TEST_F(AppModelSources, AFailureKeepsTheListAndShowsItsText) {
  AppModel& m = makeListing();
  listed = std::vector{source("display-1")};
  load(m);
  listed = std::unexpected(std::string("The display can't be reached."));
  load(m);
  EXPECT_EQ(m.messages().errorMessage.get(), "The display can't be reached.");
  EXPECT_EQ(m.recordingRoad().sources->size(), 1u);
  EXPECT_EQ(m.recordingRoad().selectedSourceID.get(), "display-1");
  EXPECT_FALSE(m.recordingRoad().isLoadingSources.get());
}

}  // namespace
}  // namespace vx
