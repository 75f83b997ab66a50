#pragma once
// Temporary folders and made-up picture files for the wallpaper and image-header tests.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace vx::testing {

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The signature and IHDR chunk of a PNG of the given pixel size, nothing more.
inline std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put32(out, 13);
  for (char c : std::string_view("IHDR")) out.push_back(static_cast<std::uint8_t>(c));
  put32(out, width);
  put32(out, height);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) out.push_back(b);
  put32(out, 0);  // the CRC is not checked
  return out;
}

// Writes `bytes`, padded with zeros (or cut) to `size` bytes when `size` is given.
inline void writeFile(const std::filesystem::path& file, std::vector<std::uint8_t> bytes,
                      std::size_t size = 0) {
  if (size) bytes.resize(size, 0);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vx::testing
