#include "platform/media/FileFailureReason.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vx {
namespace {

// The end of "Could not write the recording: …" or "Could not read the recording: …": where, then
// why once; a reason with words of our own stands alone, since it says what mends it.
TEST(FileFailureReason, WhereAndWhyOnceOrOurOwnWordsAlone) {
  const struct {
    const char* where;
    int error;
    const char* phrase;
  } cases[] = {
      {"segment-001.mov was not created", EACCES, "segment-001.mov was not created (Permission denied)"},
      {"x.mov did not open", ENOENT, "x.mov did not open (No such file or directory)"},
      {"segment-001.mov was not created", ENOSPC, "the disk is full (No space left on device)"},
      {"manifest.json was not written", EDQUOT, "the disk quota is used up (Disk quota exceeded)"},
      {"segment-004.mov was not created", EFBIG,
       "the file has grown to the largest size allowed (File too large)"},
      {"the recording folder was not created", EROFS, "the disk is read-only (Read-only file system)"},
      {"", EIO, "Input/output error"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileFailure(c.where, c.error), c.phrase) << c.where;
}

}  // namespace
}  // namespace vx
