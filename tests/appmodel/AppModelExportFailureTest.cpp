#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/ProjectExport.h"
#include "core/Project/ProjectPackage.h"
#include "platform/media/FileFailureReason.h"
#include "support/AppModelFixture.h"
#include "support/FileSizeLimit.h"
#include "support/GeneratedMovies.h"

namespace vx {
namespace {

class AppModelExportFailure : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    makeModel();
    const auto package = makePackage("Demo", root / "Projects");
    ASSERT_TRUE(
        testing::makeCountingMovie(ProjectPackage{package}.assetURL("recording.mov"), {.seconds = 10}));
    open(package);
  }

  // What the person is told when the export to `file` ends.
  std::string exportTo(const std::filesystem::path& file) {
    ExportSettings settings;
    settings.size = Size2{160, 90};
    settings.fps = 15;
    bool done = false;
    model->exporting().export_(settings, file, [&] { done = true; });
    EXPECT_TRUE(pump([&] { return done; }));
    return model->messages().errorMessage.get().value_or("");
  }

  static std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

// A disk that fills up and a folder that refuses a new file each end in one sentence: what failed,
// then why, with the system's reason once.
TEST_F(AppModelExportFailure, AFullDiskOrARefusingFolderIsOneSentenceWithTheReasonOnce) {
  const std::string full = testing::withFileSizeLimit(16 * 1024, [&] { return exportTo(root / "full.mp4"); });
  EXPECT_EQ(full,
            "Could not write the export: the file has grown to the largest size allowed (File too large)");
  EXPECT_FALSE(std::filesystem::exists(root / "full.mp4"));
  model->messages().errorMessage.set(std::nullopt);

  // Sysfs takes no new file, whoever asks, the administrator too.
  const int refused = ::open("/sys/vexmara-probe.mp4", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_LT(refused, 0);
  const int why = errno;
  const std::string folder = exportTo("/sys/vexmara-export.mp4");
  // Mounted read-only in some containers: then that is the reason, wherever it happens.
  EXPECT_EQ(folder, why == EROFS ? "Could not write the export: the disk is read-only (Read-only file system)"
                                 : "Could not write the export: no new file may be made in /sys (" +
                                       std::generic_category().message(why) + ")");

  for (const std::string& message : {full, folder}) {
    EXPECT_EQ(occurrences(message, "ould not"), 1u) << message;
    EXPECT_EQ(occurrences(message, "("), 1u) << message;
  }
}

// A name whose last part after the dot is long exports as given: its hidden partial name is cut
// to fit, never the export's. And a folder an agent's export reaches through its descriptor is
// named as the person chose it, never by the descriptor's path.
TEST_F(AppModelExportFailure, ALongExtensionExportsAndAFolderIsNamedAsChosen) {
  const std::string name = "out." + std::string(240, 'e');
  EXPECT_EQ(exportTo(root / name), "");
  EXPECT_TRUE(std::filesystem::exists(root / name));
  model->messages().errorMessage.set(std::nullopt);

  const int sys = ::open("/sys", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(sys, 0);
  const std::string message = exportTo("/proc/self/fd/" + std::to_string(sys) + "/vexmara-export.mp4");
  ::close(sys);
  EXPECT_NE(message.find("/sys"), std::string::npos) << message;
  EXPECT_EQ(message.find("/proc/self/fd"), std::string::npos) << message;
}

// A recording replaced by something that is no movie file is said as it is, as a project file's
// problem is, never called missing.
TEST_F(AppModelExportFailure, ARecordingThatIsNoMovieFileIsSaidAsItIs) {
  const std::filesystem::path recording =
      model->document().package->value().assetDestination("recording.mov");
  std::filesystem::remove(recording);
  ASSERT_EQ(::mkfifo(recording.c_str(), 0600), 0);
  EXPECT_EQ(exportTo(root / "piped.mp4"),
            "Could not read the recording: recording.mov is a pipe, not a movie file");
  model->messages().errorMessage.set(std::nullopt);
  std::filesystem::remove(recording);
  std::filesystem::create_symlink("/dev/zero", recording);
  EXPECT_EQ(
      exportTo(root / "device.mp4"),
      "Could not read the recording: recording.mov is a link to a device, which Vexmara does not follow");
}

}  // namespace
}  // namespace vx
