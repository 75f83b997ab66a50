#pragma once
// Room that reads and writes of large JSON texts reuse: the parser's tree, the text a write makes,
// the buffer a file is read into. Fresh memory costs a page fault on first
// touch, which for a document of tens of megabytes costs more than the reading or writing itself;
// a long-lived owner (the project saver, say) keeps one workspace and passes it to each read and
// write, which empty what they use and keep its room.
//
// A workspace serves one read or write at a time. What a read or write hands out from it (a parsed
// value, a text) stays valid until the next one that uses it.

#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace vx {

class JSONWorkspace {
 public:
  JSONWorkspace();
  JSONWorkspace(JSONWorkspace&&) noexcept;
  JSONWorkspace& operator=(JSONWorkspace&&) noexcept;
  ~JSONWorkspace();

  // The whole contents of the file at `path`, read into the workspace's buffer with room past the
  // end for the parser, so that parsing them copies nothing. A file beyond `limit` bytes fails with
  // file_too_large, unread.
  std::expected<std::string_view, std::error_code> readFile(const std::filesystem::path& path,
                                                            std::size_t limit = std::numeric_limits<std::size_t>::max());

  // For the JSON layer: what the workspace keeps.
  struct Room;
  Room& room() { return *room_; }

 private:
  std::unique_ptr<Room> room_;
};

}  // namespace vx
