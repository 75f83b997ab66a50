#pragma once
// The drawn test face (a cartoon speaker on a gradient, 320 × 240) and the outline of its person,
// with pictures made from them for the face, matte and scene tests.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/image/ImageDecoder.h"
#include "platform/media/PixelBuffer.h"

namespace vx::testing {

// Under $VEXMARA_SOURCE_DIR (set by CTest), else under the current folder.
inline std::filesystem::path visionFixture(const std::string& name) {
  const char* root = std::getenv("VEXMARA_SOURCE_DIR");
  const std::filesystem::path source =
      root && *root ? std::filesystem::path(root) : std::filesystem::current_path();
  return source / "tests" / "fixtures" / "vision" / name;
}

// Empty when the fixture cannot be read.
inline PixelBuffer loadVisionFixture(const std::string& name) {
  auto decoded = ImageDecoder::decodeFile(visionFixture(name));
  return decoded ? std::move(*decoded) : PixelBuffer{};
}

inline PixelBuffer drawnFace() { return loadVisionFixture("drawn-face.png"); }
// White where the drawn person is (hair, face, neck, shoulders), black elsewhere.
inline PixelBuffer drawnFacePerson() { return loadVisionFixture("drawn-face-person.png"); }

// A picture of `width` × `height` filled with one colour (blue, green, red).
inline PixelBuffer solidPicture(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  PixelBuffer picture = PixelBuffer::make(width, height);
  for (std::size_t i = 0; i + 3 < picture.bytes.size(); i += 4) {
    picture.bytes[i] = b;
    picture.bytes[i + 1] = g;
    picture.bytes[i + 2] = r;
    picture.bytes[i + 3] = 255;
  }
  return picture;
}

// `source` scaled to `width` × `height` by nearest sample.
inline PixelBuffer scaledPicture(const PixelBuffer& source, int width, int height) {
  PixelBuffer picture = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    const int sy = y * source.height / height;
    for (int x = 0; x < width; ++x) {
      const int sx = x * source.width / width;
      const std::uint8_t* from = source.bytes.data() + sy * source.bytesPerRow + sx * 4;
      std::uint8_t* to = picture.bytes.data() + y * picture.bytesPerRow + x * 4;
      for (int c = 0; c < 4; ++c) to[c] = from[c];
    }
  }
  return picture;
}

}  // namespace vx::testing
