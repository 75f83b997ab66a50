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

ExportLedger::Leftover recorded(LeftoverKind kind, const fs::path& path);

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
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }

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

// What an export records of a file it made.
ExportLedger::Leftover recorded(LeftoverKind kind, const fs::path& path) {
  auto leftover = ExportLedger::leftover(kind, path);
  EXPECT_TRUE(leftover) << path;
  return leftover.value_or(ExportLedger::Leftover{kind, path});
}

TEST_F(ExportLedgerTest, AKilledExportsPartialAndEmptyClaimGoWhileARunningOnesStay) {
  const fs::path claim = exports / "Demo — YouTube.mp4";
  const fs::path partial = exports / ExportLedger::partialName("Demo — YouTube.mp4", 1);
  write(claim, "");
  write(partial, "half a movie");
  killedExport({recorded(LeftoverKind::claim, claim), recorded(LeftoverKind::partial, partial)});

  const fs::path running = exports / ExportLedger::partialName("other.mp4", 2);
  write(running, "still being written");
  auto entry = ExportLedger::Entry::open(ledger, {recorded(LeftoverKind::partial, running)});
  ASSERT_TRUE(entry);

  EXPECT_EQ(ExportLedger::sweep(ledger), (ExportLedger::SweepResult{1, 2}));
  EXPECT_FALSE(fs::exists(claim));
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(running));
  // Its export ended: its entry went with it, and a sweep finds nothing more.
  entry.reset();
  EXPECT_TRUE(fs::is_empty(ledger));
  EXPECT_EQ(ExportLedger::sweep(ledger), ExportLedger::SweepResult{});
  EXPECT_TRUE(fs::exists(running));
}

// An entry that names a file the export did not make, or reaches it by another way than the one
// the export had, removes nothing: the entry goes, every file stays.
TEST_F(ExportLedgerTest, OnlyTheVeryFileTheExportMadeUnderAPartialNameGoes) {
  const fs::path victim = exports / "victim.docx";
  write(victim, "a letter");
  const fs::path partial = exports / ExportLedger::partialName("Demo.mp4", 3);
  write(partial, "half a movie");
  const fs::path linked = root / "linked";
  fs::create_directory_symlink(exports, linked);
  const fs::path claim = exports / "Finished.mp4";
  write(claim, "");
  const fs::path target = root / "precious.mov";
  write(target, "keep me");
  const fs::path link = exports / ExportLedger::partialName("linked.mp4", 4);
  fs::create_symlink(target, link);
  const fs::path replaced = exports / ExportLedger::partialName("Replaced.mp4", 5);
  write(replaced, "");
  const ExportLedger::Leftover before = recorded(LeftoverKind::partial, replaced);
  // Kept under another name, so that the new file cannot take its inode.
  fs::rename(replaced, root / "the first file");
  write(replaced, "another file under the name");

  ExportLedger::Leftover viaLink = recorded(LeftoverKind::partial, partial);
  viaLink.path = linked / partial.filename();
  ExportLedger::Leftover claimThatHolds = recorded(LeftoverKind::claim, claim);
  write(claim, "a finished movie another export placed here");
  ExportLedger::Leftover linkItself{LeftoverKind::partial, link, before.device, before.inode};

  const struct {
    const char* what;
    ExportLedger::Leftover leftover;
  } cases[] = {
      {"a file of another name, as a partial movie", recorded(LeftoverKind::partial, victim)},
      {"a file of another name, as a claim that holds data", recorded(LeftoverKind::claim, victim)},
      {"a partial movie through a linked folder", viaLink},
      {"a claim that holds a file now", claimThatHolds},
      {"a link under a partial name", linkItself},
      {"another file given the partial name meanwhile", before},
      {"a partial movie without the identity of the file", {LeftoverKind::partial, partial}},
  };
  for (const auto& c : cases) {
    killedExport({c.leftover});
    EXPECT_EQ(ExportLedger::sweep(ledger), (ExportLedger::SweepResult{1, 0})) << c.what;
  }
  EXPECT_EQ(read(victim), "a letter");
  EXPECT_TRUE(fs::exists(partial));
  EXPECT_TRUE(fs::exists(claim));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(target), "keep me");
  EXPECT_EQ(read(replaced), "another file under the name");
}

// Entries written by hand: whatever they say, the named file stays.
TEST_F(ExportLedgerTest, AHandWrittenEntryNamingAFileRemovesNothing) {
  const fs::path victim = exports / "victim.docx";
  write(victim, "a letter");
  fs::create_directories(ledger);
  write(ledger / "0A1B2C3D-0000-4000-8000-000000000000.json",
        R"({"leftovers":[{"kind":"partial","path":")" + victim.string() + R"("}]})");
  EXPECT_EQ(ExportLedger::sweep(ledger), (ExportLedger::SweepResult{1, 0}));
  EXPECT_EQ(read(victim), "a letter");
}

TEST_F(ExportLedgerTest, PartialNamesFitAndAreToldFromOthers) {
  EXPECT_EQ(ExportLedger::partialName("Demo.mp4", 0xab), ".Demo.00000000000000ab.partial.mp4");
  std::string longStem;
  for (int i = 0; i < 100; ++i) longStem += "録";
  const std::string cut = ExportLedger::partialName(longStem + ".mov", 1);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with("録.0000000000000001.partial.mov"));
  EXPECT_TRUE(ExportLedger::isPartialName(cut));
  // Whatever the final name may be, its partial name fits beside it: an extension that leaves no
  // room for the rest is cut too, keeping its start.
  for (const std::string& extension : {std::string(200, 'e'), std::string(240, 'e'), std::string(252, 'e')}) {
    const std::string partial = ExportLedger::partialName("out." + extension, 7);
    EXPECT_LE(partial.size(), 255u) << extension.size();
    EXPECT_TRUE(partial.starts_with(".out.0000000000000007.partial.eee")) << partial;
    EXPECT_TRUE(ExportLedger::isPartialName(partial)) << partial;
  }
  for (const char* name : {".Demo.00000000000000ab.partial.mp4",
                           "..Demo.exporting.0123456789abcdef.partial.gif", ".x.0123456789abcdef.partial"})
    EXPECT_TRUE(ExportLedger::isPartialName(name)) << name;
  for (const char* name : {"victim.docx", "Demo.0123456789abcdef.partial.mp4", ".Demo.0123.partial.mp4",
                           ".Demo.0123456789abcdeg.partial.mp4", ".Demo.0123456789abcdef.partial.mp4.docx",
                           ".0123456789abcdef.partial.mp4", ".Demo.0123456789abcdef.partial."})
    EXPECT_FALSE(ExportLedger::isPartialName(name)) << name;
}

}  // namespace
}  // namespace vx::ExportLedgerTests
