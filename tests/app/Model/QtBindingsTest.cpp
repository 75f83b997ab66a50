// The model's Qt bindings: the main queue on the event loop and the settings file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/Model/QSettingsStore.h"
#include "app/Model/QtMainQueue.h"

namespace vx {
namespace {

TEST(QtMainQueue, TasksFromAnyThreadRunOnTheMainThreadInOrder) {
  QtMainQueue queue;
  EXPECT_TRUE(queue.isCurrent());
  std::vector<int> ran;
  bool otherThreadIsCurrent = true;
  std::thread worker([&] {
    otherThreadIsCurrent = queue.isCurrent();
    for (int i = 0; i < 3; ++i)
      queue.async([&ran, &queue, i] {
        EXPECT_TRUE(queue.isCurrent());
        ran.push_back(i);
      });
  });
  worker.join();
  EXPECT_FALSE(otherThreadIsCurrent);
  EXPECT_TRUE(ran.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(QSettingsStore, BlobsRoundTripThroughTheFileAndOtherValuesAreNone) {
  QTemporaryDir folder;
  const QString path = folder.filePath("Vexmara/Vexmara.ini");
  const std::string bytes("{\"fps\":60}\0\xff binary", 18);
  {
    QSettingsStore store(path);
    EXPECT_EQ(store.data("recordSettings"), std::nullopt);
    store.setData("recordSettings", bytes);
  }
  QSettingsStore again(path);
  EXPECT_EQ(again.data("recordSettings"), bytes);
  QSettings(path, QSettings::IniFormat).setValue("plain", 3);
  EXPECT_EQ(QSettingsStore(path).data("plain"), std::nullopt);
  // The user's file lives under the configuration folder.
  EXPECT_TRUE(QSettingsStore().fileName().endsWith("/Vexmara/Vexmara.ini"));
}

// What is no regular file at the settings' place is moved aside under a free name before Qt would
// open it (a FIFO would hold the launch for ever), and the store starts empty and keeps values.
TEST(QSettingsStore, AFileThatIsNoRegularFileIsSetAsideWithANotice) {
  namespace fs = std::filesystem;
  QTemporaryDir folder;
  const fs::path root = folder.path().toStdString();
  const fs::path file = root / "Vexmara.ini";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(file); }},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo((root / "elsewhere").c_str(), 0600), 0);
         fs::create_symlink(root / "elsewhere", file);
       }},
      // Sparse: no disk is filled, but Qt would read every byte.
      {"a file far larger than the settings",
       [&] {
         std::ofstream(file) << "[General]\n";
         fs::resize_file(file, std::uintmax_t{QSettingsStore::kLargestFile} + 1);
       }},
  };
  std::vector<fs::path> setAside;
  for (const auto& c : cases) {
    c.make();
    QSettingsStore store(QString::fromStdString(file.string()));
    ASSERT_TRUE(store.setAside()) << c.what;
    setAside.push_back(*store.setAside());
    EXPECT_NE(fs::symlink_status(*store.setAside()).type(), fs::file_type::not_found) << c.what;
    EXPECT_EQ(store.data("recordSettings"), std::nullopt) << c.what;
    store.setData("recordSettings", "{}");
    EXPECT_EQ(QSettingsStore(QString::fromStdString(file.string())).data("recordSettings"), "{}") << c.what;
    const auto notice = store.setAsideNotice();
    ASSERT_TRUE(notice) << c.what;
    EXPECT_EQ(notice->message, file.string() + " was not a file Vexmara can read. It was moved aside as " +
                                   store.setAside()->filename().string() +
                                   ", and Vexmara started with its default settings.");
    fs::remove(file);
  }
  EXPECT_EQ(setAside,
            (std::vector<fs::path>{root / "Vexmara.ini.unreadable", root / "Vexmara.ini 2.unreadable",
                                   root / "Vexmara.ini 3.unreadable", root / "Vexmara.ini 4.unreadable"}));
  // A regular file up to the bound, or none at all, stays as it is.
  EXPECT_FALSE(QSettingsStore(QString::fromStdString((root / "new.ini").string())).setAside());
  std::ofstream(root / "full.ini") << "[General]\n";
  fs::resize_file(root / "full.ini", std::uintmax_t{QSettingsStore::kLargestFile});
  EXPECT_FALSE(QSettingsStore(QString::fromStdString((root / "full.ini").string())).setAside());
}

}  // namespace
}  // namespace vx
