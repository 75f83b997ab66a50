#pragma once
// An application model on a main queue and a clock the test drives, with an in-memory settings
// store, a saver whose writes the test counts (and can hold or fail), and private folders for the
// recordings, the unsaved projects and the kept ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/SettingsStore.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/SyntheticMedia.h"

namespace vx::testing {

// Counts how often an observable field tells its observers.
class NotificationCounter {
 public:
  template <class Field>
  explicit NotificationCounter(Field& field)
      : subscription_(field.subscribe([this](const auto&) { ++count_; })) {}
  int count() const { return count_; }
  // The count so far, starting again from 0.
  int take() { return std::exchange(count_, 0); }

 private:
  int count_ = 0;
  Subscription subscription_;
};

// The saver's writes as the test sees them: counted, optionally failed, optionally held until the
// test lets them go.
struct SaverProbe {
  std::mutex mutex;
  std::condition_variable changed;
  int writes = 0;
  bool failWrites = false;
  bool holdWrites = false;
  bool writing = false;
  std::vector<DemoProject> written;
  // Writes under way at once, and the most there ever were.
  int active = 0;
  int maxActive = 0;

  ProjectSaver::Result write(const ProjectPackage& package, const DemoProject& project) {
    std::unique_lock lock(mutex);
    writing = true;
    changed.notify_all();
    changed.wait(lock, [&] { return !holdWrites; });
    writing = false;
    ++writes;
    written.push_back(project);
    if (failWrites) {
      return std::unexpected(
          ProjectPackageError(ProjectPackageError::Kind::writeFailed, "project.json: disk full"));
    }
    maxActive = std::max(maxActive, ++active);
    lock.unlock();
    auto result = package.save(project);
    lock.lock();
    --active;
    return result;
  }
  int count() {
    std::lock_guard lock(mutex);
    return writes;
  }
  void setFail(bool fail) {
    std::lock_guard lock(mutex);
    failWrites = fail;
  }
  void hold() {
    std::lock_guard lock(mutex);
    holdWrites = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      holdWrites = false;
    }
    changed.notify_all();
  }
  bool isWriting() {
    std::lock_guard lock(mutex);
    return writing;
  }
  bool waitUntilWriting() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return writing; });
  }
};

class AppModelFixture : public ::testing::Test {
 protected:
  static constexpr std::chrono::milliseconds kPatience{60'000};

  ManualMainQueue main;
  ManualClock clock;
  MemorySettingsStore settings;
  SaverProbe probe;
  ProjectSaver saver{[this](const ProjectPackage& package, const DemoProject& project) {
    return probe.write(package, project);
  }};
  std::filesystem::path root = makeTestFolder("appmodel");
  std::map<Permission, PermissionStatus> statuses = {{Permission::screenRecording, PermissionStatus::granted},
                                                     {Permission::microphone, PermissionStatus::granted},
                                                     {Permission::camera, PermissionStatus::denied},
                                                     {Permission::accessibility, PermissionStatus::denied}};
  std::vector<std::string> arguments = {"/usr/bin/vexmara"};
  std::unique_ptr<AppModel> model;

  ~AppModelFixture() override {
    model.reset();
    saver.waitUntilIdle();
    main.runPending();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::filesystem::path staging() const { return root / "Unsaved"; }
  std::filesystem::path recordings() const { return root / "Recordings"; }

  AppModelServices services() {
    AppModelServices s;
    s.mainQueue = &main;
    s.settings = &settings;
    s.clock = &clock;
    s.saver = &saver;
    s.arguments = arguments;
    s.permissionStatus = [this](Permission p) {
      const auto found = statuses.find(p);
      return found == statuses.end() ? PermissionStatus::notDetermined : found->second;
    };
    s.listSources = [] {
      return std::expected<std::vector<CaptureSource>, std::string>(std::vector<CaptureSource>{});
    };
    s.recordingsDirectory = recordings();
    s.stagingDirectory = staging();
    s.projectsDirectory = root / "Projects";
    return s;
  }

  AppModel& makeModel() { return makeModel(services()); }
  AppModel& makeModel(AppModelServices s) {
    model = std::make_unique<AppModel>(std::move(s));
    return *model;
  }

  // Runs main-queue tasks until `done` holds; `done` must become true through a main-queue task.
  bool runUntil(const std::function<bool()>& done) { return main.runUntil(done, kPatience); }
  // The same for a `done` that another thread makes true, looked at between short waits.
  bool pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!main.runUntil(done, std::chrono::milliseconds(20))) {
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return true;
  }

  // A small saved package with a ten-second timeline.
  std::filesystem::path makePackage(const std::string& name, const std::filesystem::path& folder) {
    const std::filesystem::path url = folder / (name + ".recproj");
    const ProjectPackage package{url};
    EXPECT_TRUE(package.createDirectories());
    EXPECT_TRUE(package.save(smallProject(name)));
    return url;
  }

  static DemoProject smallProject(const std::string& name) {
    DemoProject p;
    p.id = UUID::random();
    p.name = name;
    p.timeline = Timeline("recording.mov", 10);
    p.assetDurations = {{"recording.mov", 10}};
    return p;
  }

  // Opens `url` and waits for it to have opened (or failed).
  void open(const std::filesystem::path& url) {
    bool done = false;
    model->projectFiles().openProject(url, [&] { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }

  // An open project of ten seconds in the projects folder.
  AppModel& modelWithProject(const std::string& name = "Demo") {
    AppModel& m = makeModel();
    open(makePackage(name, root / "Projects"));
    return m;
  }

  // Changes the open project as `change` says, as if it had been opened so: no undo step, nothing
  // to save. Tests count the steps their own gestures make from here.
  void setUpDocument(const std::function<void(DemoProject&)>& change) {
    OpenDocument& document = model->document();
    DemoProject project = *document.project.get();
    change(project);
    document.replace({.package = *document.package.get(),
                      .project = std::move(project),
                      .playhead = *document.playhead,
                      .isUnsaved = *document.isUnsaved});
  }

  // Renames the project in an edit: a change with a visible trace.
  void rename(const std::string& name) {
    model->document().edit("Rename", [&](DemoProject& p) { p.name = name; });
  }

  // Moves the clock once the autosave's waiter has taken in its deadline, then runs what it queued.
  void advance(double seconds) {
    clock.advanceSeconds(seconds);
    main.runPending();
  }

  // Waits until `count` writes have been made and their results have reached the model.
  bool waitForWrites(int count) {
    if (!runUntil([&] { return probe.count() >= count; })) return false;
    settle();
    return true;
  }

  // Lets every handed-over write finish and runs what they queued for the main thread.
  void settle() {
    saver.waitUntilIdle();
    main.runPending();
  }
};

}  // namespace vx::testing
