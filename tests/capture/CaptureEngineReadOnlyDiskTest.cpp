// A recording whose disk the system turns read-only part way, as it does after a disk error: an
// ext4 file system of the test's own on a loop device, with the error set off through the kernel's
// own trigger. The recording is told of the disk, not of a lost microphone, and ends; what it had
// recorded until shortly before is on the disk, as the disk is after the next check.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "capture/CaptureEngine.h"
#include "capture/RecoveryStore.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "support/MovieProbe.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// An ext4 file system in an image file, mounted so that an error turns it read-only.
class LoopDisk {
 public:
  explicit LoopDisk(const fs::path& folder) : image_(folder / "disk.img"), mountPoint_(folder / "disk") {
    fs::create_directories(mountPoint_);
    mounted_ =
        ::geteuid() == 0 && run("truncate -s 200M '" + image_.string() + "'") &&
        run("mkfs.ext4 -q -F '" + image_.string() + "'") &&
        run("mount -o loop,errors=remount-ro '" + image_.string() + "' '" + mountPoint_.string() + "'");
  }
  ~LoopDisk() {
    if (mounted_ && ::umount(mountPoint_.c_str()) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
  }
  // Unmounts the disk, checks and repairs it as the next boot would, and mounts it again: what is on
  // it now is what had reached the disk itself, not what the system still held in memory.
  bool checkAndRemount() {
    if (!mounted_ || ::umount(mountPoint_.c_str()) != 0) return false;
    mounted_ = false;
    // e2fsck answers 1 when it repaired something, which a disk that failed may need.
    const int checked = std::system(("e2fsck -fy '" + image_.string() + "' >/dev/null 2>&1").c_str());
    if (checked == -1 || !WIFEXITED(checked) || WEXITSTATUS(checked) > 1) return false;
    mounted_ = run("mount -o loop '" + image_.string() + "' '" + mountPoint_.string() + "'");
    return mounted_;
  }
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return mountPoint_; }

  // What the system does on a disk error: the file system refuses every write from now on.
  bool fail() const {
    const std::string device = findDevice();
    if (device.empty()) return false;
    std::ofstream trigger("/sys/fs/ext4/" + device + "/trigger_fs_error");
    trigger << "the test's disk error";
    return static_cast<bool>(trigger);
  }

 private:
  std::string findDevice() const {
    std::ifstream mounts("/proc/self/mounts");
    std::string source, target, rest;
    while (mounts >> source >> target && std::getline(mounts, rest))
      if (target == mountPoint_.string()) return fs::path(source).filename().string();
    return {};
  }

  fs::path image_;
  fs::path mountPoint_;
  bool mounted_ = false;
};

TEST(CaptureEngineReadOnlyDiskTest, ADiskTurnedReadOnlyEndsTheRecordingAsADiskFaultNotALostMicrophone) {
  VX_REQUIRE_XVFB();
  if (!std::getenv("VEXMARA_TEST_PULSE")) GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  const fs::path folder = testing::makeTestFolder("capture-engine-read-only");
  {
    LoopDisk disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << "no loop-mounted disk here (needs root and loop devices)";
    testing::PrivateXServer server(640, 480);
    ASSERT_TRUE(server.ready()) << server.error();
    auto desktop = openX11Desktop(server.display());
    ASSERT_TRUE(desktop) << desktop.error().message();
    const auto displays = (*desktop)->displays();
    ASSERT_TRUE(displays && !displays->empty());
    auto grabber = makeX11ScreenGrabber(server.display());
    PSIMemoryPressure memoryPressure;
    ManualMainQueue mainQueue;
    CaptureEngine engine(disk.path() / "Recordings",
                         systemCaptureEnvironment(**desktop, mainQueue, *grabber, memoryPressure,
                                                  MediaRecorder::systemPlatform()));
    std::mutex faultsLock;
    std::vector<RecordingFault> faults;
    engine.onFault = [&](const RecordingFault& fault) {
      std::lock_guard lock(faultsLock);
      faults.push_back(fault);
    };

    CaptureConfiguration c;
    c.target = CaptureTarget::display(displays->front().id);
    c.fps = 30;
    c.capturesMicrophone = true;
    c.microphoneDeviceID = "vsine";
    c.capturesSystemAudio = true;
    auto started = engine.start(c);
    ASSERT_TRUE(started) << started.error().message();
    mainQueue.runUntil([] { return false; }, 2s);
    ASSERT_TRUE(disk.fail()) << "the disk error could not be set off";
    // The next fragment of any file of the recording meets the read-only disk. Faults come on the engine's
    // own threads; the main queue keeps running meanwhile.
    const auto told = [&] {
      std::lock_guard lock(faultsLock);
      return !faults.empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!told() && std::chrono::steady_clock::now() < deadline) mainQueue.runUntil(told, 50ms);
    const std::vector<RecordingFault> seen = [&] {
      std::lock_guard lock(faultsLock);
      return faults;
    }();
    ASSERT_FALSE(seen.empty()) << "the recording was not told of its disk";
    EXPECT_EQ(seen.front().kind, RecordingFault::Kind::diskReadOnly);
    EXPECT_TRUE(seen.front().endsRecording());
    for (const RecordingFault& fault : seen)
      EXPECT_NE(fault.kind, RecordingFault::Kind::microphoneLost) << "the disk was taken for the microphone";

    auto result = engine.stop();
    ASSERT_FALSE(result) << "a recording was finished on a read-only disk";
    EXPECT_EQ(result.error().message(), CaptureEngineError(CaptureError::readOnlyDiskToFinish()).message());
  }
  fs::remove_all(folder);
}

// A power loss or a disk error keeps only what reached the disk itself: the segment and the
// microphone reach it fragment by fragment, not when the system gets round to writing them.
TEST(CaptureEngineReadOnlyDiskTest, WhatWasRecordedUntilTheDiskFailedIsOnTheDisk) {
  VX_REQUIRE_XVFB();
  if (!std::getenv("VEXMARA_TEST_PULSE")) GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  const fs::path folder = testing::makeTestFolder("capture-engine-disk-kept");
  {
    LoopDisk disk(folder);
    if (!disk.mounted()) GTEST_SKIP() << "no loop-mounted disk here (needs root and loop devices)";
    testing::PrivateXServer server(640, 480);
    ASSERT_TRUE(server.ready()) << server.error();
    auto desktop = openX11Desktop(server.display());
    ASSERT_TRUE(desktop) << desktop.error().message();
    const auto displays = (*desktop)->displays();
    ASSERT_TRUE(displays && !displays->empty());
    auto grabber = makeX11ScreenGrabber(server.display());
    PSIMemoryPressure memoryPressure;
    ManualMainQueue mainQueue;
    const fs::path recordings = disk.path() / "Recordings";
    double recorded = 0;
    {
      CaptureEngine engine(recordings,
                           systemCaptureEnvironment(**desktop, mainQueue, *grabber, memoryPressure,
                                                    MediaRecorder::systemPlatform()));
      std::atomic<bool> told = false;
      engine.onFault = [&](const RecordingFault&) { told = true; };
      CaptureConfiguration c;
      c.target = CaptureTarget::display(displays->front().id);
      c.fps = 30;
      c.capturesMicrophone = true;
      c.microphoneDeviceID = "vsine";
      c.capturesSystemAudio = true;
      auto started = engine.start(c);
      ASSERT_TRUE(started) << started.error().message();
      const auto begun = std::chrono::steady_clock::now();
      mainQueue.runUntil([] { return false; }, 6s);
      ASSERT_TRUE(disk.fail()) << "the disk error could not be set off";
      recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
      mainQueue.runUntil([&] { return told.load(); }, 60s);
      ASSERT_TRUE(told) << "the recording was not told of its disk";
      (void)engine.stop();
    }
    ASSERT_TRUE(disk.checkAndRemount()) << "the disk could not be checked and mounted again";
    const auto offered = RecoveryStore::findRecoverable(recordings);
    ASSERT_EQ(offered.size(), 1u) << "nothing of the recording is on the disk";
    // What a failing disk may take: the fragment being written and what the encoder still held.
    constexpr double kMostLost = 2;
    EXPECT_GE(offered.front().estimatedDuration, recorded - kMostLost);
    const auto joined = RecoveryStore::recover(offered.front());
    ASSERT_TRUE(joined) << joined.error().message();
    const auto movie = testing::probeMovie(*joined);
    ASSERT_TRUE(movie && movie->video());
    EXPECT_GE(movie->video()->duration, recorded - kMostLost);
    const auto microphone = std::find_if(offered.front().mediaFiles.begin(), offered.front().mediaFiles.end(),
                                         [](const fs::path& f) { return f.stem() == "microphone"; });
    ASSERT_NE(microphone, offered.front().mediaFiles.end()) << "the microphone's file is not on the disk";
    const auto sound = testing::probeMovie(*microphone);
    ASSERT_TRUE(sound && sound->audio()) << "the microphone's file holds no sound";
    EXPECT_GE(sound->audio()->duration, recorded - kMostLost);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vx
