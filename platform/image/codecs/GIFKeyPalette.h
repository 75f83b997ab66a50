#pragma once
// A palette searched once, on a whole frame (the key frame), and used again by the frames after it
// whose colours it already holds: a screen keeps its colours from one frame to the next, and the
// palette search costs twice what mapping a frame onto a palette does. A frame the key's palette
// maps badly gets a palette of its own after all.

#include <bitset>
#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <span>
#include <vector>

#include "platform/image/codecs/GIFQuantiser.h"

struct liq_result;

namespace vx::GIFKeyPalette {

using GIFQuantiser::Quantised;
using GIFQuantiser::Rect;
using GIFQuantiser::RGBA;

// The colours seen, four bits a channel.
using ColourBins = std::bitset<4096>;

inline std::size_t binOf(const RGBA& c) {
  return (static_cast<std::size_t>(c[0] >> 4) << 8) | (static_cast<std::size_t>(c[1] >> 4) << 4) |
         static_cast<std::size_t>(c[2] >> 4);
}

// What the key frame's quantising found: the palette searched on its picture (no colours: none
// could be made) and how far, in levels a channel on average, the key frame's own pixels were
// mapped from their colours.
struct KeyPalette {
  std::vector<RGBA> colours;
  double error = 0;
};

// A frame whose picture the palette is searched on. Immutable once made, apart from its palette,
// which the frame's own quantising finds once.
struct KeyFrame {
  std::uint64_t serial = 0;
  int width = 0, height = 0;
  std::vector<RGBA> picture;
  ColourBins bins;
  std::promise<KeyPalette> found;
  std::shared_future<KeyPalette> palette = found.get_future().share();

  static std::shared_ptr<KeyFrame> make(std::uint64_t serial, std::span<const RGBA> picture, int width,
                                        int height);
  // Whether `pixels` (alpha 0: left as it was) bring colours the key frame did not show: more than a
  // small share of the opaque ones fall where the key frame had none.
  bool lacksColoursOf(std::span<const RGBA> pixels) const;
};

// One quantising thread's palettes: the library's result for the last key frame, which mapping a
// frame writes into and so is never shared between threads. Each thread makes its own from the
// key frame's palette (a copy, not a search), and the frames after the key are mapped only
// through such copies, so the file does not depend on which thread maps which frame.
class Mapper {
 public:
  explicit Mapper(GIFQuantiser::Settings settings) : settings_(settings) {}
  Mapper(const Mapper&) = delete;
  Mapper& operator=(const Mapper&) = delete;
  ~Mapper();

  // Frame `pixels` of `rect`, mapped onto `key`'s palette. `isKey` for the key frame itself, whose
  // quantising searches the palette; the others wait until it has.
  std::expected<Quantised, ImageError> quantise(std::span<const RGBA> pixels, const Rect& rect,
                                                const std::shared_ptr<KeyFrame>& key, bool isKey);

 private:
  std::expected<Quantised, ImageError> quantiseKey(std::span<const RGBA> pixels, const Rect& rect,
                                                   KeyFrame& key);
  liq_result* copyOf(const KeyFrame& key, const KeyPalette& palette);

  GIFQuantiser::Settings settings_;
  std::uint64_t serial_ = 0;
  liq_result* result_ = nullptr;
};

}  // namespace vx::GIFKeyPalette
