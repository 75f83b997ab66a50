#pragma once
// The pointer and its click effect drawn over rows of a finished frame's R'G'B' bytes on the CPU:
// the same arithmetic as the pointer's GPU program, within a code of it. Where the CPU draws the
// frame's interior, the pointer over it costs a few hundred pixels of this where a software
// rasteriser would draw the area as a picture, run the pointer's program and turn it into planes.

#include <cstdint>
#include <span>

#include "render/GPU/ShaderTypes.h"

namespace vx::PointerPixels {

// The passes over `n` pixels of canvas row `y` from column `x`, red, green and blue apart, in
// order. Only the pixels' colours change: the planes hold no alpha.
void drawRow(std::span<const CursorUniforms> passes, int x, int y, int n, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue);

// The same one pixel after another, every copy of the pointer measured in turn: what drawRow()
// must give.
void drawRowOneByOne(std::span<const CursorUniforms> passes, int x, int y, int n, std::uint8_t* red,
                     std::uint8_t* green, std::uint8_t* blue);

}  // namespace vx::PointerPixels
