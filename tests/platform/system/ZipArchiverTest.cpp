#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/AtomicFile.h"
#include "platform/system/ZipArchiver.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct ReadEntry {
  mode_t type = 0;
  std::string link;
  std::string contents;
};

// Every entry of the archive by name, read back with libarchive.
std::map<std::string, ReadEntry> readZip(const fs::path& file) {
  std::map<std::string, ReadEntry> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  EXPECT_EQ(archive_read_open_filename(a, file.c_str(), 1 << 16), ARCHIVE_OK) << archive_error_string(a);
  archive_entry* entry = nullptr;
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    ReadEntry& read = entries[archive_entry_pathname(entry)];
    read.type = archive_entry_filetype(entry);
    if (const char* link = archive_entry_symlink(entry)) read.link = link;
    char buffer[65536];
    for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;)
      read.contents.append(buffer, n);
  }
  archive_read_free(a);
  return entries;
}

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ZipArchiverTest : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch;
  ProjectPackage package{scratch.path() / "Launch.recproj"};
  ZipArchiver zip;
};

TEST_F(ZipArchiverTest, ArchiveHoldsThePackageFolderWithLinksAsLinks) {
  DemoProject project;
  project.name = "Launch";
  ASSERT_TRUE(package.save(project));
  const std::string movie(1 << 20, '\0');
  std::string table;
  while (table.size() < (1 << 20)) table += "0.125 0.250 0.500\n";
  put(package.assetURL("clip.mov"), movie);
  put(package.assetURL("look.cube"), table);
  put(package.assetURL("caf\xC3\xA9.png"), "picture");
  fs::create_symlink("clip.mov", package.assetURL("link"));
  const fs::path outside = scratch.path() / "outside";
  fs::create_directories(outside);
  put(outside / "secret.txt", "private");
  fs::create_directory_symlink(outside, package.assetURL("escape"));
  // A pipe would stall a reader forever; it is no media anyway.
  ASSERT_EQ(::mkfifo(package.assetURL("pipe").c_str(), 0600), 0);
  // What killed saves leave is no part of the project; a hidden file of the user's is.
  for (const fs::path& leftover : {package.url / "project.json.tmp", package.url / ".project.json.tmp.0123456789abcdef",
                                   package.url / ".project.previous.json.fedcba9876543210",
                                   package.assetURL(".clip.mov.00112233445566ff")}) {
    put(leftover, "half a save");
  }
  put(package.url / ".notes.txt", "mine");

  const fs::path destination = scratch.path() / "Launch.recproj.zip";
  put(destination, "an older archive");
  auto archived = package.archive(destination, zip);
  ASSERT_TRUE(archived) << archived.error().message();

  // Names read back in a UTF-8 locale, the way a desktop session reads them.
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const auto entries = readZip(destination);
  std::setlocale(LC_CTYPE, locale.c_str());
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Launch.recproj/", "Launch.recproj/.notes.txt", "Launch.recproj/assets/",
                                             "Launch.recproj/assets/caf\xC3\xA9.png",
                                             "Launch.recproj/assets/clip.mov", "Launch.recproj/assets/escape",
                                             "Launch.recproj/assets/link", "Launch.recproj/assets/look.cube",
                                             "Launch.recproj/project.json"}));
  EXPECT_EQ(entries.at("Launch.recproj/").type, AE_IFDIR);
  EXPECT_EQ(entries.at("Launch.recproj/project.json").contents, *ProjectPackage::encode(*package.load()));
  EXPECT_EQ(entries.at("Launch.recproj/assets/clip.mov").contents, movie);
  EXPECT_EQ(entries.at("Launch.recproj/assets/look.cube").contents, table);
  EXPECT_EQ(entries.at("Launch.recproj/assets/caf\xC3\xA9.png").contents, "picture");
  EXPECT_EQ(entries.at("Launch.recproj/assets/link").type, AE_IFLNK);
  EXPECT_EQ(entries.at("Launch.recproj/assets/link").link, "clip.mov");
  EXPECT_EQ(entries.at("Launch.recproj/assets/escape").type, AE_IFLNK);
  EXPECT_EQ(entries.at("Launch.recproj/assets/escape").link, outside.string());

  // Other systems read a name as UTF-8 only when its local header's flag says so.
  const std::string bytes = *AtomicFile::read(destination);
  const std::size_t name = bytes.find("Launch.recproj/assets/caf\xC3\xA9.png");
  ASSERT_NE(name, std::string::npos);
  ASSERT_EQ(bytes.compare(name - 30, 4, "PK\x03\x04"), 0);
  EXPECT_TRUE(static_cast<unsigned char>(bytes[name - 30 + 7]) & 0x08) << "language encoding flag (bit 11)";

  // The movie is stored as it is, the text table deflated.
  const auto size = fs::file_size(destination);
  EXPECT_GT(size, movie.size());
  EXPECT_LT(size, movie.size() + table.size() / 4);
}

TEST_F(ZipArchiverTest, FolderThatIsMissingOrNoFolderIsRefused) {
  const fs::path destination = scratch.path() / "out.zip";
  auto missing = package.archive(destination, zip);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "Couldn't package the project: Launch.recproj: no such file or directory");

  const auto failure = [](const std::expected<void, std::string>& r) {
    return r ? std::string() : r.error();
  };
  const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  fs::create_directories(scratch.path() / "real");
  fs::create_directory_symlink(scratch.path() / "real", scratch.path() / "Linked.recproj");
  EXPECT_EQ(failure(zip.writeArchive(scratch.path() / "Linked.recproj", fd, nullptr)), "Linked.recproj: not a folder");
  EXPECT_EQ(failure(zip.writeArchive(scratch.path() / "Gone.recproj/", fd, nullptr)),
            "Gone.recproj: no such file or directory");
  ::close(fd);
}

}  // namespace
}  // namespace vx
