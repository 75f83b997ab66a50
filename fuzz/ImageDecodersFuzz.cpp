// Picture files as backgrounds, wallpapers and package media bring them: any bytes fail with an
// error or give a picture within the limits whose rows hold every pixel, and the header reader
// never reports a size of nothing.
#include "core/Project/ImageHeader.h"
#include "fuzz/FuzzInput.h"
#include "platform/image/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto header = ImageHeader::pixelSize(bytes)) {
    fuzz::require(header->width > 0 && header->height > 0, "a header size is above 0");
  }
  // Small limits keep each run quick; the checks against them are what is under test.
  ImageDecoder::Limits limits;
  limits.maxPixels = 4'000'000;
  limits.maxBytes = 16 * 1024 * 1024;
  limits.maxSide = 4096;
  const auto picture = ImageDecoder::decode(bytes, limits);
  if (!picture) {
    fuzz::require(!picture.error().message().empty(), "a failure says what failed");
    return 0;
  }
  fuzz::require(ImageDecoder::fits(picture->width, picture->height, limits), "a picture is within the limits");
  fuzz::require(picture->bytesPerRow >= picture->width * 4, "a row holds its pixels");
  fuzz::require(picture->bytes.size() >= static_cast<std::size_t>(picture->bytesPerRow) * static_cast<std::size_t>(picture->height),
                "the buffer holds every row");
  return 0;
}
