#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "capture/RecordingsFolder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class Environment {
 public:
  void set(const char* name, std::optional<std::string> value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class RecordingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("VEXMARA_TEST_TMP");
    std::string pattern = std::string(base ? base : "/tmp") + "/recordings-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }

  static mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  fs::path root;
  Environment env;
};

TEST_F(RecordingsFolderTest, LiesInTheDataFolder) {
  env.set("XDG_DATA_HOME", (root / "data").string());
  EXPECT_EQ(RecordingsFolder::defaultLocation(), root / "data/Vexmara/Recordings");

  // A relative XDG_DATA_HOME is ignored, as the base-directory rules say.
  env.set("XDG_DATA_HOME", "relative/data");
  env.set("HOME", root.string());
  EXPECT_EQ(RecordingsFolder::defaultLocation(), root / ".local/share/Vexmara/Recordings");
  env.set("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(RecordingsFolder::defaultLocation(), root / ".local/share/Vexmara/Recordings");
}

TEST_F(RecordingsFolderTest, WithoutDataFolderNeverUsesASharedFolder) {
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("HOME", (root / "no-such-home").string());
  env.set("TMPDIR", root.string());

  const fs::path runtime = root / "runtime";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  env.set("XDG_RUNTIME_DIR", runtime.string());
  EXPECT_EQ(RecordingsFolder::defaultLocation(), runtime / "Vexmara/Recordings");

  // A runtime folder others may enter, or none at all: a new private folder each time.
  ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);
  for (std::optional<std::string> value :
       {std::optional<std::string>(runtime.string()), std::optional<std::string>(std::nullopt)}) {
    env.set("XDG_RUNTIME_DIR", value);
    const auto location = RecordingsFolder::defaultLocation();
    ASSERT_TRUE(location) << location.error().message();
    EXPECT_EQ(location->filename(), "Recordings");
    const fs::path privateFolder = location->parent_path().parent_path();
    EXPECT_EQ(privateFolder.parent_path(), root);
    EXPECT_TRUE(privateFolder.filename().string().starts_with("vexmara-"));
    EXPECT_EQ(modeOf(privateFolder), 0700u);
  }
}

TEST_F(RecordingsFolderTest, CreateMakesMissingFoldersPrivateAndLeavesOthers) {
  ASSERT_EQ(mkdir((root / "shared").c_str(), 0755), 0);
  const fs::path folder = root / "shared/Vexmara/Recordings/";
  ASSERT_TRUE(RecordingsFolder::create(folder));
  EXPECT_EQ(modeOf(root / "shared"), 0755u);
  EXPECT_EQ(modeOf(root / "shared/Vexmara"), 0700u);
  EXPECT_EQ(modeOf(root / "shared/Vexmara/Recordings"), 0700u);
  EXPECT_TRUE(RecordingsFolder::create(folder));

  std::FILE* file = std::fopen((root / "plain").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const auto blocked = RecordingsFolder::create(root / "plain/Recordings");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), std::errc::not_a_directory);
}

}  // namespace
}  // namespace vx
