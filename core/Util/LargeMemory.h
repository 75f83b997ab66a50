#pragma once
// Room for data that runs to tens of megabytes: a tool result with a screenshot, the tree of a long
// project's document. Fresh memory is touched page by page, and with 4 KiB pages a large buffer
// costs more in page faults than in what is done with it; room of several megabytes is therefore
// asked to be backed by huge pages. The advice is a hint: a system without them changes nothing.

#include <cstddef>
#include <string>
#include <vector>

namespace vx {

// Advises huge pages for the whole huge pages inside [data, data + bytes).
void adviseHugePages(const void* data, std::size_t bytes);

// Reserves at least `capacity` bytes in `text`, advised as above.
void reserveLargeText(std::string& text, std::size_t capacity);

// Reserves room for at least `count` elements in `values`, advised as above.
template <class T>
void reserveLarge(std::vector<T>& values, std::size_t count) {
  if (count <= values.capacity()) return;
  values.reserve(count);
  adviseHugePages(values.data(), values.capacity() * sizeof(T));
}

}  // namespace vx
