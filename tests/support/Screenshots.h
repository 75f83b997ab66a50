#pragma once
// Screenshots as tests: a window laid out at its size and, when VEXMARA_SHOTS_DIR is set, written
// to <dir>/<name>.png at two pixels a point, for people to look at beside the design sheet.

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/DesignSheet/DesignSheet.h"

namespace vx::testing {

inline void writeShot(QWidget& view, QSize size, const std::string& name) {
  const char* folder = std::getenv("VEXMARA_SHOTS_DIR");
  if (folder == nullptr || *folder == '\0') return;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const auto written = DesignSheet::write(view, size, std::filesystem::path(folder) / (name + ".png"));
  EXPECT_TRUE(written) << (written ? std::string() : written.error().description());
}

}  // namespace vx::testing
