// The application's tests need a QApplication; they run on the offscreen platform unless told
// otherwise.

#include <gtest/gtest.h>

#include "platform/sanitizer/SanitizerDefaults.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
