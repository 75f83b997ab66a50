#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Util/ExportLedger.h"

namespace vx::ExportLedgerTests {
namespace {

namespace fs = std::filesystem;
using ExportLedger::LeftoverKind;

class ExportLedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("VEXMARA_TEST_TMP");
    std::string pattern = std::string(base ? base : "/tmp") + "/export-ledger-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    ledger = root / "Exporting";
    exports = root / "Exports";
    fs::create_directories(exports);
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& path, const std::string& bytes) { std::ofstream(path) << bytes; }

  // An export's entry made by a process that is then killed: nothing of it ran its ending.
  void killedExport(const std::vector<ExportLedger::Leftover>& leftovers) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto entry = ExportLedger::Entry::open(ledger, leftovers);
      if (!entry) _exit(1);
      ::kill(getpid(), SIGKILL);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  fs::path root, ledger, exports;
};

TEST_F(ExportLedgerTest, AKilledExportsPartialAndEmptyClaimGoWhileARunningOnesStay) {
  const fs::path claim = exports / "Demo — YouTube.mp4";
  const fs::path partial = exports / ".Demo — YouTube.exporting-1.mp4";
  write(claim, "");
  write(partial, "half a movie");
  killedExport({{LeftoverKind::claim, claim}, {LeftoverKind::partial, partial}});

  const fs::path running = exports / ".other.0123.partial.mp4";
  write(running, "still being written");
  auto entry = ExportLedger::Entry::open(ledger, {{LeftoverKind::partial, running}});
  ASSERT_TRUE(entry);

  EXPECT_EQ(ExportLedger::sweep(ledger), 1);
  EXPECT_FALSE(fs::exists(claim));
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(running));
  // Its export ended: its entry went with it, and a sweep finds nothing more.
  entry.reset();
  EXPECT_TRUE(fs::is_empty(ledger));
  EXPECT_EQ(ExportLedger::sweep(ledger), 0);
  EXPECT_TRUE(fs::exists(running));
}

TEST_F(ExportLedgerTest, AClaimThatHoldsAFileAndLinksAreLeftAlone) {
  const fs::path claim = exports / "Finished.mp4";
  write(claim, "a finished movie another export placed here");
  const fs::path target = root / "precious.mov";
  write(target, "keep me");
  const fs::path link = exports / ".linked.partial.mp4";
  fs::create_symlink(target, link);
  killedExport({{LeftoverKind::claim, claim}, {LeftoverKind::partial, link}});
  EXPECT_EQ(ExportLedger::sweep(ledger), 1);
  EXPECT_TRUE(fs::exists(claim));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(target));
}

}  // namespace
}  // namespace vx::ExportLedgerTests
