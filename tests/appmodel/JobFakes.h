#pragma once
// Fakes of the services the model's jobs call: each reports progress from its own thread (the job's)
// and can be held at a gate until the test lets it go, so a test can switch projects, cancel or
// start a job again while one runs.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/OpenDocument.h"
#include "support/AppModelFixture.h"

namespace vx::testing {

// Where a fake waits: held until opened or until its job is cancelled.
class Gate {
 public:
  explicit Gate(bool open = false) : open_(open) {}

  // Blocks the calling job until open() or a stop request; whether it was opened.
  bool pass(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, stop, [&] { return open_; });
    return open_;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Waits (without running the main queue) until `count` callers have arrived.
  bool waitEntered(int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return entered_ >= count; });
  }
  int entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool open_ = false;
  int entered_ = 0;
};

class JobsFixture : public AppModelFixture {
 protected:
  // Where the fakes of a test wait; members, so that they outlive the jobs (TearDown ends those).
  Gate gate;
  Gate laterGate;

  // A model whose jobs call `jobs`.
  AppModel& makeJobModel(JobServices jobs) {
    AppModelServices s = services();
    s.jobs = std::move(jobs);
    return makeModel(std::move(s));
  }

  // Saves `document` as a package in the projects folder and opens it.
  void openDocument(const DemoProject& document) {
    const std::filesystem::path url =
        root / "Projects" / (document.name + "-" + document.id.uuidString() + ".recproj");
    const ProjectPackage package{url};
    ASSERT_TRUE(package.createDirectories());
    ASSERT_TRUE(package.save(document));
    open(url);
    ASSERT_TRUE(model->document().project.get());
  }

  // A ten-second project with a camera recording.
  static DemoProject cameraProject(const std::string& name = "Camera") {
    DemoProject p = smallProject(name);
    p.cameraAsset = "camera.mov";
    return p;
  }

  // Runs main-queue tasks until `done` holds, looking between short waits (for states that jobs'
  // threads reach).
  bool until(const std::function<bool()>& done) { return pump(done); }

  // Waits until `gate` holds `count` callers.
  bool entered(Gate& gate, int count = 1) {
    return pump([&] { return gate.entered() >= count; });
  }

  // Ends the jobs still out before the fakes they call go.
  void TearDown() override { model.reset(); }
};

}  // namespace vx::testing
