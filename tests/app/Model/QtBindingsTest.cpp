// The model's Qt bindings: the main queue on the event loop and the settings file.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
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

}  // namespace
}  // namespace vx
