#pragma once
// The redaction sample movie, written once per test run into a private folder and shared by the
// tests that read it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "support/RedactionFixture.h"
#include "tests/support/ScratchFolder.h"

namespace vx::testing {

// Removed when the test program ends.
inline std::filesystem::path privacyTestFolder() {
  static const ScratchFolder folder("vexmara-privacy");
  return folder.path();
}

// The whole sample movie at 30 frames a second; empty when it could not be written.
inline std::filesystem::path sampleMovie() {
  static std::once_flag once;
  static std::filesystem::path written;
  std::call_once(once, [] {
    const std::filesystem::path path = privacyTestFolder() / "sample.mov";
    auto result = RedactionFixture().writeMovie(path, 30);
    EXPECT_TRUE(result.has_value()) << result.error().message();
    if (result) written = path;
  });
  return written;
}

}  // namespace vx::testing
