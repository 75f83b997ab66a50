#pragma once
// The composite's interior (where the recording alone shows) written as the encoder's 4:2:0 planes
// (or 4:2:2 10-bit ones, or the preview's BGRA picture) on the CPU, from the screen picture in
// memory: the same arithmetic as the interior's GPU program (the picture read texel for texel,
// bilinear, sharpened, or as the motion blur's weighted taps; each component rounded to a byte;
// the chroma of a block that of its pixels' mean), within a code of it. On a software rasteriser
// the GPU program costs several times what this does for the same pixels, since the mapping is the
// same along each row and each column and a filtered row serves every row of the canvas that
// reads it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/PixelBuffer.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/ShaderTypes.h"

namespace vx::InteriorPlanes {

// Where an area's planes are written: each plane's first byte of the area and the bytes from one
// of its rows to the next. A frame's planes in memory take the CPU's rows this way as they are
// drawn, with no copy between.
struct Window {
  std::uint8_t* luma = nullptr;
  std::uint8_t* cb = nullptr;
  std::uint8_t* cr = nullptr;
  std::size_t lumaBytesPerRow = 0;
  std::size_t cbBytesPerRow = 0;
  std::size_t crBytesPerRow = 0;

  // The window's part from pixel (`x`, `y`) on, both even.
  Window from(int x, int y) const;
};

// The same for 4:2:2 10-bit planes (ProRes's): each sample a 16-bit little-endian word holding the
// code, Cb and Cr at half the width on every row; the bytes from one row to the next.
struct Window10 {
  std::uint8_t* luma = nullptr;
  std::uint8_t* cb = nullptr;
  std::uint8_t* cr = nullptr;
  std::size_t lumaBytesPerRow = 0;
  std::size_t cbBytesPerRow = 0;
  std::size_t crBytesPerRow = 0;
};

// Where an area of a BGRA picture is written (the preview's): its first byte and the bytes from
// one of its rows to the next.
struct PictureWindow {
  std::uint8_t* bgra = nullptr;
  std::size_t bytesPerRow = 0;
};

// The planes of one area, rows tightly packed: Y' `width` × `height`, Cb and Cr at half of each.
struct Planes {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> luma;
  std::vector<std::uint8_t> cb;
  std::vector<std::uint8_t> cr;

  // Sized for an area of `width` × `height` (even sides), keeping the memory it had; the window
  // over all of it.
  Window resize(int width, int height);
};

// The rows draw() works in, kept by whoever draws frame after frame: made anew on each call they
// would be mapped, zeroed and faulted in anew each frame.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(Scratch&&) noexcept;
  Scratch& operator=(Scratch&&) noexcept;

  struct Rows;
  Rows& rows() { return *rows_; }

 private:
  std::unique_ptr<Rows> rows_;
};

// Whether draw() gives what the interior's program `inside` writes: a BGRA picture read, 4:2:0
// planes written, and no loupe.
bool draws(const CompositeVariant& inside);

// Whether draw() into a PictureWindow gives what the interior's program `inside` writes as the BGRA
// picture: as for draws(), the picture's output aside.
bool drawsPicture(const CompositeVariant& inside);

// Whether draw() into a Window10 gives what the interior's program `inside` writes as 4:2:2 10-bit
// planes: as for draws(), the planes' output aside.
bool draws422p10(const CompositeVariant& inside);

// The interior's pixels over `area` (on the 2 × 2 block grid, even sides) of a canvas drawn with
// `u` from `screen`; false, with nothing drawn, for an area off the grid or an invalid picture.
// `out` keeps its memory from one call to the next.
// `over`, when given, draws over each canvas row of the area before it becomes planes: `n`
// pixels of row `y` from column `x`, red, green and blue apart.
using RowOverlay =
    std::function<void(int x, int y, int n, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue)>;
bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, Planes& out, const RowOverlay& over = {});
// The same, working in `scratch`'s rows.
bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, Planes& out, Scratch& scratch, const RowOverlay& over = {});
// The same written into `into`, which holds the area's `area.width` × `area.height` pixels.
bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, const Window& into, Scratch& scratch, const RowOverlay& over = {});
// The same pixels written as 4:2:2 10-bit codes into `into` (`area` on the 2 × 2 grid as above):
// each canvas row's bytes, as they are before they become 4:2:0 planes, turned into the codes the
// kernel stores (planesOutput.glsl), the chroma of two pixels side by side that of their mean.
bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, const Window10& into, Scratch& scratch, const RowOverlay& over = {});
// The same pixels written as the BGRA bytes the program stores (`area` on the 2 × 2 grid as
// above), opaque: each canvas row's bytes as they are before they become planes.
bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, const PictureWindow& into, Scratch& scratch);
// One canvas row of `n` pixels (`n` even; red, green, blue apart, a byte each) into row `y` of
// `into` as 4:2:2 10-bit codes, as the kernel stores them (planesOutput.glsl): the chroma of two
// pixels side by side that of their mean. `codes` keeps its memory from one row to the next.
void storeRow10(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, int n,
                const Window10& into, std::size_t y, std::array<std::vector<std::uint16_t>, 3>& codes);
// One canvas row of `n` pixels (red, green, blue apart, a byte each) as opaque BGRA pixels at `out`.
void storePictureRow(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                     std::size_t n, std::uint8_t* out);
// The same working out every block of pixels, where draw() fills each block whose texels all hold
// one colour with that colour's bytes and codes (FlatBlocks): what draw() must give.
bool drawEveryBlock(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
                    const PixelArea& area, Planes& out, Scratch& scratch, const RowOverlay& over = {});

}  // namespace vx::InteriorPlanes
