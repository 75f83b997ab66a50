#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "core/Util/AtomicFile.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void put(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::size_t entryCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()));
  }

  testing::ScratchFolder scratch;
};

TEST_F(AtomicFileTest, WriteReplacesTheFileWithTheUsualPermissions) {
  const fs::path file = scratch.path() / "doc.json";
  put(file, "old");
  ASSERT_TRUE(AtomicFile::write(file, "new"));
  EXPECT_EQ(AtomicFile::read(file).value_or(""), "new");
  EXPECT_EQ(entryCount(), 1u);

  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(AtomicFileTest, FailedFillLeavesTheOldFileAndNoTemporary) {
  const fs::path file = scratch.path() / "doc.json";
  put(file, "old");
  auto failed = AtomicFile::writeWith(file, [](int fd) -> AtomicFile::Result {
    if (::write(fd, "half", 4) != 4) return std::unexpected(std::make_error_code(std::errc::io_error));
    return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::errc::no_space_on_device);
  EXPECT_EQ(AtomicFile::read(file).value_or(""), "old");
  EXPECT_EQ(entryCount(), 1u);

  auto nowhere = AtomicFile::write(scratch.path() / "missing" / "doc.json", "x");
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error(), std::errc::no_such_file_or_directory);
}

TEST_F(AtomicFileTest, WritesReplaceALinkRatherThanItsTarget) {
  const fs::path target = scratch.path() / "target";
  const fs::path source = scratch.path() / "source";
  put(target, "keep");
  put(source, "copied");
  for (const char* name : {"written", "copied"}) {
    const fs::path link = scratch.path() / name;
    fs::create_symlink(target, link);
    ASSERT_TRUE(std::string_view(name) == "written" ? AtomicFile::write(link, "new")
                                                    : AtomicFile::copy(source, link));
    EXPECT_FALSE(fs::is_symlink(link)) << name;
  }
  EXPECT_EQ(AtomicFile::read(target).value_or(""), "keep");
}

// What a temporary's removal may take: the file of that name itself, or a link there, never what a
// link leads to, and never a folder.
TEST_F(AtomicFileTest, RemoveTakesTheFileOrLinkItselfAndNothingThroughALink) {
  const fs::path elsewhere = scratch.path() / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "voice.caf") << "theirs";
  // A package's assets folder swapped for a link to another folder.
  fs::create_directory_symlink(elsewhere, scratch.path() / "assets");
  EXPECT_FALSE(AtomicFile::remove(scratch.path() / "assets" / "voice.caf"));
  EXPECT_TRUE(fs::exists(elsewhere / "voice.caf"));
  // A link of the file's name goes itself.
  fs::create_symlink(elsewhere / "voice.caf", scratch.path() / "link.caf");
  EXPECT_TRUE(AtomicFile::remove(scratch.path() / "link.caf"));
  EXPECT_FALSE(fs::is_symlink(scratch.path() / "link.caf"));
  EXPECT_TRUE(fs::exists(elsewhere / "voice.caf"));
  // A folder of that name stays; nothing there is no failure.
  fs::create_directories(scratch.path() / "folder.caf");
  EXPECT_FALSE(AtomicFile::remove(scratch.path() / "folder.caf"));
  EXPECT_TRUE(fs::is_directory(scratch.path() / "folder.caf"));
  EXPECT_TRUE(AtomicFile::remove(scratch.path() / "none.caf"));
  std::ofstream(scratch.path() / "own.caf") << "ours";
  EXPECT_TRUE(AtomicFile::remove(scratch.path() / "own.caf"));
  EXPECT_FALSE(fs::exists(scratch.path() / "own.caf"));
}

TEST_F(AtomicFileTest, WritingOverASpareReusesItsStorageOnlyWhenNothingElseNamesIt) {
  const fs::path file = scratch.path() / "doc.json";
  const fs::path retired = scratch.path() / "doc.old.json";
  struct Case {
    const char* what;
    std::string spareBytes;
    std::string newBytes;
    bool retiredKeepsItsName;  // the spare's storage is still named "doc.old.json"
  };
  const Case cases[] = {
      {"longer than the spare", "short", std::string(70000, 'n'), false},
      {"shorter than the spare", std::string(70000, 's'), "new", false},
      {"a spare that is still the retired file", "retired", "new", true},
  };
  for (const Case& c : cases) {
    put(file, "current");
    put(retired, c.spareBytes);
    const auto spare = AtomicFile::setAside(retired, file);
    ASSERT_TRUE(spare) << c.what;
    if (!c.retiredKeepsItsName) {
      ASSERT_EQ(::unlink(retired.c_str()), 0);
    }
    struct stat before {};
    ::stat(spare->c_str(), &before);

    ASSERT_TRUE(AtomicFile::writeOver(file, c.newBytes, *spare)) << c.what;
    EXPECT_EQ(AtomicFile::read(file).value_or(""), c.newBytes) << c.what;
    EXPECT_FALSE(fs::exists(*spare)) << c.what;
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_EQ(after.st_ino == before.st_ino, !c.retiredKeepsItsName) << c.what;
    if (c.retiredKeepsItsName) {
      EXPECT_EQ(AtomicFile::read(retired).value_or(""), "retired") << c.what;
    }
    fs::remove(retired);
    EXPECT_EQ(entryCount(), 1u) << c.what;
  }

  // Only regular files are set aside, and a spare that is gone leaves a new file made instead.
  fs::create_symlink(file, retired);
  EXPECT_FALSE(AtomicFile::setAside(retired, file));
  fs::remove(retired);
  ASSERT_TRUE(AtomicFile::writeOver(file, "made anew", scratch.path() / ".doc.json.0123456789abcdef"));
  EXPECT_EQ(AtomicFile::read(file).value_or(""), "made anew");

  // A spare that cannot take the destination's name is removed, the destination left as it was.
  const fs::path folder = scratch.path() / "occupied";
  fs::create_directories(folder / "inside");
  put(retired, "retired");
  const auto spare = AtomicFile::setAside(retired, folder);
  ASSERT_TRUE(spare);
  fs::remove(retired);
  EXPECT_FALSE(AtomicFile::writeOver(folder, "new", *spare));
  EXPECT_FALSE(fs::exists(*spare));
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
}

TEST_F(AtomicFileTest, CopyCarriesEveryByteOfLargeAndGeneratedFiles) {
  // Larger than the chunks of every copy path, and not a multiple of them.
  std::string bytes(5 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
  const fs::path source = scratch.path() / "large.mov";
  put(source, bytes);
  const fs::path copy = scratch.path() / "copy.mov";
  ASSERT_TRUE(AtomicFile::copy(source, copy));
  EXPECT_EQ(AtomicFile::read(copy).value_or(""), bytes);

  // A file the kernel makes as it is read reports no size.
  ASSERT_TRUE(AtomicFile::copy("/proc/self/status", scratch.path() / "status"));
  EXPECT_NE(AtomicFile::read(scratch.path() / "status").value_or("").find("Name:"), std::string::npos);

  // Over tmpfs, where neither a clone nor (on older kernels) an in-kernel copy crosses over.
  if (fs::is_directory("/dev/shm")) {
    const fs::path shm = fs::path("/dev/shm") / scratch.path().filename();
    fs::create_directories(shm);
    ASSERT_TRUE(AtomicFile::copy(source, shm / "copy.mov"));
    EXPECT_EQ(AtomicFile::read(shm / "copy.mov").value_or(""), bytes);
    fs::remove_all(shm);
  }

  auto folder = AtomicFile::copy(scratch.path(), scratch.path() / "folder-copy");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), std::errc::is_a_directory);
  EXPECT_FALSE(fs::exists(scratch.path() / "folder-copy"));
}

// A FIFO in place of a file would hold a blocking open until some writer came. Each call runs on
// its own thread; one still waiting after the time-out is let go by opening the FIFO's other end.
TEST_F(AtomicFileTest, ReadsAndCopiesRefuseAFIFOWithoutWaitingForAWriter) {
  const fs::path fifo = scratch.path() / "project.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto errorOf = [](const auto& result) { return result ? std::error_code{} : result.error(); };
  const auto refusedAtOnce = [&](auto call) {
    std::packaged_task<std::error_code()> task(call);
    auto outcome = task.get_future();
    std::thread worker(std::move(task));
    const bool answered = outcome.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    worker.join();
    EXPECT_TRUE(answered) << "the call waited on the FIFO";
    return outcome.get();
  };
  EXPECT_EQ(refusedAtOnce([&] { return errorOf(AtomicFile::read(fifo)); }), std::errc::invalid_argument);
  EXPECT_EQ(refusedAtOnce([&] {
              std::string bytes;
              return errorOf(AtomicFile::read(fifo, bytes, 0));
            }),
            std::errc::invalid_argument);
  EXPECT_EQ(refusedAtOnce([&] { return errorOf(AtomicFile::copy(fifo, scratch.path() / "copy")); }),
            std::errc::invalid_argument);
  EXPECT_FALSE(fs::exists(scratch.path() / "copy"));

  // A link is followed unless refused.
  put(scratch.path() / "real.json", "{}");
  fs::create_symlink("real.json", scratch.path() / "link.json");
  EXPECT_TRUE(AtomicFile::openRegularFile(scratch.path() / "link.json"));
  EXPECT_EQ(AtomicFile::openRegularFile(scratch.path() / "link.json", AtomicFile::Links::refuse).error().value(),
            ELOOP);
}

}  // namespace
}  // namespace vx
