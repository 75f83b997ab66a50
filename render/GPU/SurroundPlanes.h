#pragma once
// The composite's surround (where the recording never shows) written as the encoder's 4:2:0
// planes (or 4:2:2 10-bit ones, or the preview's BGRA picture) on the CPU, for the background a
// frame cannot keep from the one before: the mesh, whose noise drifts with time. The same
// arithmetic as the surround's GPU program (background, its dither, the drop shadow and the
// border; each component rounded to a byte, the chroma of a block that of its pixels' mean),
// within a code of it. On a software rasteriser that program costs several times what this does
// for the same pixels.

#include <cstdint>
#include <memory>

#include "render/GPU/CompositeVariant.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/ShaderTypes.h"

namespace vx::SurroundPlanes {

// Whether draw() gives what the surround's program for `variant` writes with `u`: the mesh
// background, no device frame, 4:2:0 planes.
bool draws(const CompositeUniforms& u, const CompositeVariant& variant);

// The surround's pixels over `area` (on the 2 × 2 block grid, even sides) of a canvas drawn with
// `u`; false, with nothing drawn, for an area off the grid. `out` keeps its memory from one call
// to the next.
bool draw(const CompositeUniforms& u, const PixelArea& area, InteriorPlanes::Planes& out);
// The same written into `into`, which holds the area's `area.width` × `area.height` pixels.
bool draw(const CompositeUniforms& u, const PixelArea& area, const InteriorPlanes::Window& into);

// Whether draw() into a Window10 gives what the surround's program for `variant` writes as 4:2:2
// 10-bit planes (ProRes's): as for draws(), the planes' output aside.
bool draws422p10(const CompositeUniforms& u, const CompositeVariant& variant);
// The same pixels over `area` (on the 2 × 1 block grid, even width) as 4:2:2 10-bit codes, row by row.
bool draw(const CompositeUniforms& u, const PixelArea& area, const InteriorPlanes::Window10& into);

// Whether draw() into a PictureWindow gives what the surround's program for `variant` writes as
// the BGRA picture (the preview's): as for draws(), the picture's output aside.
bool drawsPicture(const CompositeUniforms& u, const CompositeVariant& variant);
// The same pixels over `area` (anywhere) as opaque BGRA bytes, row by row.
bool draw(const CompositeUniforms& u, const PixelArea& area, const InteriorPlanes::PictureWindow& into);

// Whether Edge gives what the whole kernel for `variant` writes with `u`: a solid, linear,
// radial or mesh background, no device frame, 4:2:0 planes.
bool drawsEdge(const CompositeUniforms& u, const CompositeVariant& variant);

// The whole kernel's pixels along canvas rows where the recording meets the picture's rounded
// edge (a frame drawsEdge() takes): the recording's colours, given as bytes, shown through the clip's
// anti-aliased cover with the border over them and the background and shadow beside them, as the
// kernel mixes them. Worked out for one frame's record; keeps its rows' memory.
class Edge {
 public:
  explicit Edge(const CompositeUniforms& u);
  ~Edge();
  Edge(Edge&&) noexcept;
  Edge& operator=(Edge&&) noexcept;

  // Works the edge out for another frame's record, keeping the rows' memory: an export draws one
  // edge a frame, and rows made anew each time are mapped and faulted in anew.
  void restart(const CompositeUniforms& u);

  // `n` pixels of canvas row `y` from column `x`, red, green and blue apart, drawn over in place.
  void drawRow(int x, int y, int n, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

 private:
  struct Rows;
  std::unique_ptr<Rows> rows_;
};

}  // namespace vx::SurroundPlanes
