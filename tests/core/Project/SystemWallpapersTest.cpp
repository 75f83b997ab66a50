#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "WallpaperFiles.h"
#include "core/Project/SystemWallpapers.h"
#include "core/Project/XDGUserDirectory.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::pngHeader;
using testing::writeFile;

std::vector<std::string> names(const std::vector<SystemWallpapers::Item>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name);
  return out;
}

// A file of `bytes` bytes that only needs to pass for a picture by its name.
void picture(const fs::path& file, std::size_t bytes) { writeFile(file, pngHeader(1920, 1080), bytes); }

class SystemPictures : public ::testing::Test {
 protected:
  fs::path folder(int i) const { return scratch.path() / ("folder" + std::to_string(i)); }
  std::vector<fs::path> folders() const { return {folder(1), folder(2), folder(3)}; }

  testing::ScratchFolder scratch;
};

TEST_F(SystemPictures, ListsLargeEnoughPicturesByName) {
  picture(folder(1) / "Small.png", 150'000);
  picture(folder(1) / "Large.png", 250'000);
  picture(folder(1) / "Exactly.png", 200'000);
  picture(folder(1) / "Just over.png", 200'001);
  picture(folder(2) / "Shouting.JPG", 300'000);
  picture(folder(2) / "nested/deeper/Deep.webp", 300'000);
  picture(folder(2) / "Notes.txt", 300'000);
  picture(folder(2) / "No extension", 300'000);
  picture(folder(2) / ".Hidden.png", 300'000);
  picture(folder(2) / ".hidden-folder/Inside.png", 300'000);
  picture(folder(2) / "Package/contents/images/1920x1080.png", 300'000);
  writeFile(folder(2) / "Package/metadata.json", {'{', '}'});
  fs::create_directories(folder(3) / "Folder.png");

  EXPECT_EQ(names(SystemWallpapers::all(200, folders())),
            (std::vector<std::string>{"Deep", "Just over", "Large", "Shouting"}));
  const auto items = SystemWallpapers::all(200, folders());
  EXPECT_EQ(items[0].id, (folder(2) / "nested/deeper/Deep.webp").string());
  EXPECT_EQ(items[0].url, folder(2) / "nested/deeper/Deep.webp");
}

TEST_F(SystemPictures, ANameIsListedOnceFromItsFirstFolder) {
  picture(folder(1) / "Dunes.heic", 300'000);
  picture(folder(3) / "Dunes.jpeg", 300'000);
  picture(folder(3) / "dunes.png", 300'000);
  const auto items = SystemWallpapers::all(200, folders());
  ASSERT_EQ(names(items), (std::vector<std::string>{"dunes", "Dunes"}));
  EXPECT_EQ(items[1].url, folder(1) / "Dunes.heic");
}

TEST_F(SystemPictures, TheLimitTakesTheFirstFoundThenSorts) {
  picture(folder(1) / "Zebra.png", 300'000);
  picture(folder(1) / "Yak.png", 300'000);
  picture(folder(3) / "Aardvark.png", 300'000);
  EXPECT_TRUE(SystemWallpapers::all(0, folders()).empty());
  EXPECT_TRUE(SystemWallpapers::all(-3, folders()).empty());
  // Folders are walked in name order: Yak is found before Zebra, both before Aardvark.
  EXPECT_EQ(names(SystemWallpapers::all(1, folders())), std::vector<std::string>{"Yak"});
  EXPECT_EQ(names(SystemWallpapers::all(2, folders())), (std::vector<std::string>{"Yak", "Zebra"}));
  EXPECT_EQ(names(SystemWallpapers::all(3, folders())),
            (std::vector<std::string>{"Aardvark", "Yak", "Zebra"}));
}

TEST_F(SystemPictures, SortsLikeAFileManager) {
  for (const char* name : {"wall 10", "Wall 2", "wall 1", "beach", "Alps"})
    picture(folder(1) / (std::string(name) + ".png"), 300'000);
  EXPECT_EQ(names(SystemWallpapers::all(200, folders())),
            (std::vector<std::string>{"Alps", "beach", "wall 1", "Wall 2", "wall 10"}));
}

TEST_F(SystemPictures, LinkedFilesCountAndLinkedFoldersAreNotEntered) {
  picture(scratch.path() / "elsewhere/Linked.png", 300'000);
  fs::create_directories(folder(1));
  fs::create_symlink(scratch.path() / "elsewhere/Linked.png", folder(1) / "Link.png");
  fs::create_directory_symlink(scratch.path() / "elsewhere", folder(1) / "loop");
  fs::create_directory_symlink(folder(1), folder(1) / "self");
  EXPECT_EQ(names(SystemWallpapers::all(200, folders())), std::vector<std::string>{"Link"});
}

TEST_F(SystemPictures, UnreadableFilesAreSkippedButKeepTheirName) {
  if (geteuid() == 0) GTEST_SKIP() << "every file is readable for root";
  picture(folder(1) / "Locked.png", 300'000);
  picture(folder(2) / "Locked.jpg", 300'000);
  picture(folder(2) / "Open.jpg", 300'000);
  chmod((folder(1) / "Locked.png").c_str(), 0);
  EXPECT_EQ(names(SystemWallpapers::all(200, folders())), std::vector<std::string>{"Open"});
}

TEST_F(SystemPictures, MissingFoldersGiveNothing) {
  EXPECT_TRUE(SystemWallpapers::all(200, folders()).empty());
  const std::vector<fs::path> none;
  EXPECT_TRUE(SystemWallpapers::all(200, none).empty());
}

class Downloads : public ::testing::Test {
 protected:
  fs::path folder() const { return scratch.path() / "Downloads"; }
  // A picture of the given pixel size, modified `minutesAgo` before a fixed moment.
  void download(const std::string& name, std::uint32_t width, std::uint32_t height, int minutesAgo = 0,
                std::size_t bytes = 10'000) {
    const fs::path file = folder() / name;
    writeFile(file, pngHeader(width, height), bytes);
    fs::last_write_time(file, kNow - std::chrono::minutes(minutesAgo));
  }
  std::vector<std::string> listed(std::int64_t limit = 12) const {
    return names(SystemWallpapers::downloaded(limit, folder()));
  }

  static inline const fs::file_time_type kNow = fs::file_time_type::clock::now();
  testing::ScratchFolder scratch;
};

TEST_F(Downloads, KeepsLandscapePicturesOnly) {
  struct Case {
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t bytes;
    bool listed;
  };
  const Case cases[] = {
      {"full hd.png", 1920, 1080, 10'000, true},
      {"square.png", 1080, 1080, 10'000, false},
      {"too wide.png", 3000, 1000, 10'000, false},
      {"widest.png", 2600, 1000, 10'000, true},
      {"narrowest ratio.png", 1400, 1000, 10'000, true},
      {"just too narrow ratio.png", 1399, 1000, 10'000, false},
      {"639 wide.png", 639, 400, 10'000, false},
      {"640 wide.png", 640, 400, 10'000, true},
      {"4000 bytes.png", 1920, 1080, 4'000, false},
      {"4001 bytes.png", 1920, 1080, 4'001, true},
      {"portrait.png", 1080, 1920, 10'000, false},
      {"named jpeg.JPEG", 1920, 1080, 10'000, true},
      {"Screenshot 2025-01-01.png", 1920, 1080, 10'000, false},
      {"sCrEeNsHoT.png", 1920, 1080, 10'000, false},
      {"Simulator Screen Shot.png", 1920, 1080, 10'000, false},
      {"WhatsApp Image.jpeg", 1920, 1080, 10'000, false},
      {"IMG_0042.heic", 1920, 1080, 10'000, false},
      {"img_0043.jpg", 1920, 1080, 10'000, false},
      {"Photo_1.webp", 1920, 1080, 10'000, false},
      {"ChatGPT Image 1.png", 1920, 1080, 10'000, false},
      {"Gemini_Generated_Image.png", 1920, 1080, 10'000, false},
      {"my screenshot.png", 1920, 1080, 10'000, true},
      {"notes.txt", 1920, 1080, 10'000, false},
      {".hidden.png", 1920, 1080, 10'000, false},
      {"sub/inner.png", 1920, 1080, 10'000, false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    download(c.name, c.width, c.height, 0, c.bytes);
    if (c.listed) expected.push_back(fs::path(c.name).stem().string());
  }
  writeFile(folder() / "broken.png", std::vector<std::uint8_t>(10'000, 7));
  fs::create_directories(folder() / "folder.png");
  std::sort(expected.begin(), expected.end());  // equal dates keep the listing's name order
  EXPECT_EQ(listed(100), expected);
}

TEST_F(Downloads, NewestFirstAndAtMostTheLimit) {
  for (int i = 0; i < 15; ++i) download("wall " + std::to_string(i) + ".png", 1920, 1080, 100 - i);
  download("older twin a.png", 1920, 1080, 200);
  download("older twin b.png", 1920, 1080, 200);
  const auto all = listed(100);
  ASSERT_EQ(all.size(), 17u);
  EXPECT_EQ(all.front(), "wall 14");
  EXPECT_EQ(all[14], "wall 0");
  EXPECT_EQ(all[15], "older twin a");
  EXPECT_EQ(all[16], "older twin b");
  const auto twelve = listed(12);
  ASSERT_EQ(twelve.size(), 12u);
  EXPECT_EQ(twelve.back(), "wall 3");
  EXPECT_TRUE(listed(0).empty());
  EXPECT_TRUE(listed(-1).empty());
}

TEST_F(Downloads, APictureDatedPastWhatADateHoldsComesFirst) {
  download("now.png", 1920, 1080, 0);
  download("far future.png", 1920, 1080, 0);
  const timespec year2286[2] = {{10'000'000'000, 0}, {10'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder() / "far future.png").c_str(), year2286, 0), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"far future", "now"}));
}

TEST_F(Downloads, NoFolderGivesNothing) {
  EXPECT_TRUE(SystemWallpapers::downloaded(12, std::nullopt).empty());
  EXPECT_TRUE(SystemWallpapers::downloaded(12, folder()).empty());
}

TEST(SystemWallpaperItem, NameIsTheFileNameWithoutItsLastExtension) {
  const SystemWallpapers::Item item(fs::path("/usr/share/backgrounds/Old.Town.png"));
  EXPECT_EQ(item.id, "/usr/share/backgrounds/Old.Town.png");
  EXPECT_EQ(item.name, "Old.Town");
  EXPECT_EQ(item.url, fs::path("/usr/share/backgrounds/Old.Town.png"));
  EXPECT_EQ(item, SystemWallpapers::Item(item.url));
}

TEST(XDGUserDirectory, ReadsTheUserDirsFile) {
  const fs::path home = "/home/ada";
  struct Case {
    const char* text;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", home / "Downloads"},
      {"# written by "
       "xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"",
       home / "Fetched"},
      {"XDG_DOWNLOAD_DIR=\"/srv/dl\"\nXDG_DOWNLOAD_DIR=\"$HOME/Later\"\n", home / "Later"},
      {"  XDG_DOWNLOAD_DIR = \"/srv/dl\"  \r\n", fs::path("/srv/dl")},
      {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Stuff\\\"\"", home / "My \"Stuff\""},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", home},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", home},
      {"#XDG_DOWNLOAD_DIR=\"/srv/dl\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"Downloads\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"/srv/dl", std::nullopt},
      {"XDG_DOWNLOAD_DIRS=\"/srv/dl\"", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XDGUserDirectory::parse(c.text, "DOWNLOAD", home), c.expected) << c.text;
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(XDGUserDirectory, LocatesTheDownloadsFolderOfTheUser) {
  const testing::ScratchFolder scratch;
  const ScopedVariable home("HOME", scratch.path().string());
  const ScopedVariable config("XDG_CONFIG_HOME", (scratch.path() / "config").string());
  const ScopedVariable data("XDG_DATA_HOME", (scratch.path() / "data").string());
  EXPECT_EQ(SystemWallpapers::downloadsFolder(), scratch.path() / "Downloads");
  const std::string setting = "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n";
  writeFile(scratch.path() / "config/user-dirs.dirs",
            std::vector<std::uint8_t>(setting.begin(), setting.end()));
  EXPECT_EQ(SystemWallpapers::downloadsFolder(), scratch.path() / "Incoming");

  // The real entry points look in those folders.
  writeFile(scratch.path() / "Incoming/wide.png", pngHeader(1920, 1080), 10'000);
  EXPECT_EQ(names(SystemWallpapers::downloaded(12)), std::vector<std::string>{"wide"});
  const auto folders = SystemWallpapers::searchFolders();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], fs::path("/usr/share/backgrounds"));
  EXPECT_EQ(folders[1], fs::path("/usr/share/wallpapers"));
  EXPECT_EQ(folders[2], scratch.path() / "data/backgrounds");
  picture(scratch.path() / "data/backgrounds/Own.png", 300'000);
  EXPECT_TRUE(SystemWallpapers::isAvailable());
  const auto all = names(SystemWallpapers::all(200));
  EXPECT_NE(std::find(all.begin(), all.end(), "Own"), all.end());
}

}  // namespace
}  // namespace vx
