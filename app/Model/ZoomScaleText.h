#pragma once
// A zoom's scale as the editor writes it wherever it shows one (the zoom lane's block, the zoom
// inspector's slider and list): to the hundredth, without a trailing zero past the first decimal,
// so that "1.65×" reads alike everywhere and a plain 2 still reads "2.0×".

#include <string>

namespace vx::ZoomScaleText {

std::string of(double scale);  // "1.0×", "1.25×", "1.65×", "2.0×"

}  // namespace vx::ZoomScaleText
