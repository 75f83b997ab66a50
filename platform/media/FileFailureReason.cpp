#include "platform/media/FileFailureReason.h"

#include <cerrno>
#include <system_error>

namespace vx {

bool isOutOfSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

bool isReadOnlyDisk(int error) { return error == EROFS; }

namespace {

const char* ownWords(int error) {
  return error == ENOSPC   ? "the disk is full"
         : error == EDQUOT ? "the disk quota is used up"
         : error == EFBIG  ? "the file has grown to the largest size allowed"
         : error == EROFS  ? "the disk is read-only"
                           : nullptr;
}

}  // namespace

bool hasOwnWords(int error) { return ownWords(error) != nullptr; }

std::string fileFailureReason(int error) {
  const std::string system = std::generic_category().message(error);
  const char* words = ownWords(error);
  return words ? std::string(words) + " (" + system + ")" : system;
}

std::string fileFailure(std::string_view where, int error) {
  if (hasOwnWords(error) || where.empty()) return fileFailureReason(error);
  return std::string(where) + " (" + fileFailureReason(error) + ")";
}

}  // namespace vx
