#include "render/GPU/YCbCrConversion.h"

#include <algorithm>
#include <cmath>

namespace vx::YCbCrConversion {

namespace {

struct Weights {
  double r, b;
};

Weights weights(DecodedPlanes::Matrix matrix) {
  switch (matrix) {
    case DecodedPlanes::Matrix::bt601:
      return {0.299, 0.114};
    case DecodedPlanes::Matrix::bt2020:
      return {0.2627, 0.0593};
    case DecodedPlanes::Matrix::bt709:
      break;
  }
  return {0.2126, 0.0722};
}

}  // namespace

Rows rows(DecodedPlanes::Matrix matrix, bool fullRange) {
  const auto [kr, kb] = weights(matrix);
  const double kg = 1 - kr - kb;
  // Stored bytes b/255 to Y' in 0…1 and Pb, Pr in −0.5…0.5.
  const double lumaScale = fullRange ? 1.0 : 255.0 / 219.0;
  const double lumaOffset = fullRange ? 0.0 : -16.0 / 219.0;
  const double chromaScale = fullRange ? 1.0 : 255.0 / 224.0;
  const double chromaOffset = -128.0 / (fullRange ? 255.0 : 224.0);
  // R = Y' + cr·Pr, G = Y' − gb·Pb − gr·Pr, B = Y' + cb·Pb.
  const double cr = 2 * (1 - kr), cb = 2 * (1 - kb);
  const double gb = cb * kb / kg, gr = cr * kr / kg;
  const auto row = [&](double pb, double pr) {
    return std::array<float, 4>{static_cast<float>(lumaScale), static_cast<float>(pb * chromaScale),
                                static_cast<float>(pr * chromaScale),
                                static_cast<float>(lumaOffset + (pb + pr) * chromaOffset)};
  };
  return {row(0, cr), row(-gb, -gr), row(cb, 0)};
}

std::array<std::uint8_t, 3> reference(DecodedPlanes::Matrix matrix, bool fullRange, std::uint8_t y,
                                      std::uint8_t cb, std::uint8_t cr) {
  const Rows r = rows(matrix, fullRange);
  const double v[3] = {y / 255.0, cb / 255.0, cr / 255.0};
  std::array<std::uint8_t, 3> out{};
  for (std::size_t c = 0; c < 3; ++c) {
    const double value = r[c][0] * v[0] + r[c][1] * v[1] + r[c][2] * v[2] + r[c][3];
    out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
  }
  return out;
}

}  // namespace vx::YCbCrConversion
