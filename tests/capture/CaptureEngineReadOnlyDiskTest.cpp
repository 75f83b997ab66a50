// A recording whose disk the system turns read-only part way, as it does after a disk error: an
// ext4 file system of the test's own on a loop device, with the error set off through the kernel's
// own trigger. The recording is told of the disk, not of a lost microphone, and ends.
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "capture/CaptureEngine.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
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

}  // namespace
}  // namespace vx
