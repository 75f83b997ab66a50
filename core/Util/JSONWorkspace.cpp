#include "core/Util/JSONWorkspace.h"

#include <functional>

#include "core/Util/AtomicFile.h"
#include "core/Util/JSONWorkspaceRoom.h"

namespace vx {

JSONWorkspace::JSONWorkspace() : room_(std::make_unique<Room>()) {}
JSONWorkspace::JSONWorkspace(JSONWorkspace&&) noexcept = default;
JSONWorkspace& JSONWorkspace::operator=(JSONWorkspace&&) noexcept = default;
JSONWorkspace::~JSONWorkspace() = default;

std::expected<std::string_view, std::error_code> JSONWorkspace::readFile(const std::filesystem::path& path,
                                                                          std::size_t limit) {
  if (auto read = AtomicFile::read(path, room_->input, JSONDocument::kReadPadding, limit); !read) {
    return std::unexpected(read.error());
  }
  return std::string_view(room_->input);
}

bool JSONWorkspace::Room::isPaddedInput(std::string_view text) const {
  const std::less_equal<const char*> notAfter;
  const char* begin = input.data();
  return notAfter(begin, text.data()) &&
         static_cast<std::size_t>(text.data() - begin) + text.size() + JSONDocument::kReadPadding <=
             input.capacity();
}

}  // namespace vx
