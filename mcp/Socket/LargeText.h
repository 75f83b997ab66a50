#pragma once
// Room for text that may run to tens of megabytes (a tool result with a screenshot).

#include <cstddef>
#include <string>

namespace vx {

// Reserves at least `capacity` bytes in `text`. Room of several megabytes is asked to be backed by
// huge pages: fresh memory is touched page by page, and 4 KiB pages make a 30 MB text cost more
// in page faults than everything else the relay does with it.
void reserveLargeText(std::string& text, std::size_t capacity);

}  // namespace vx
