#pragma once
// Which paths of the composite kernel a frame takes (its background, its frame, shadow, border,
// motion blur, loupe and sharpening), fixed when a program of its own is compiled for them: the
// GPU then runs only the code the frame needs, where the general program carries every path and
// decides them per pixel from the record. A plain value, the key of the compiled programs.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/GPU/PassBounds.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

struct CompositeVariant {
  std::int32_t bgMode = 0;
  std::int32_t frameMode = 0;
  bool shadow = false;
  bool border = false;
  bool motionBlur = false;
  std::int32_t blurTaps = 0;  // with the motion blur
  bool loupe = false;
  bool sharpen = false;
  // The pixels a program is made for: any, those clear of every edge where the recording alone
  // shows (no background, shadow, frame or border), or those the recording never reaches
  // (background, shadow and frame only; never with the loupe).
  enum class Pixels : std::int8_t { any, recordingOnly, withoutRecording };
  Pixels pixels = Pixels::any;
  // The picture maps onto the canvas pixel for pixel: its texels are read without filtering.
  bool exactFetch = false;
  // The picture is sharpened and magnified along both axes (less than a texel from one pixel to the
  // next, with room for float rounding), without motion blur or loupe: where the recording alone
  // shows and planes are written, a thread reads the texels of its whole block once.
  bool sharpensByBlock = false;
  // The screen picture comes as the decoder's Y'CbCr planes, converted as they are read.
  bool planes = false;
  // What the program writes: the BGRA picture, or the encoder's planes (a block of pixels a thread).
  enum class Output : std::uint8_t { picture, planes420, planes422p10 };
  Output output = Output::picture;

  // The paths the record takes when the screen picture sampled is `screenWidth` × `screenHeight`
  // pixels; nothing for a record with a background or frame mode the kernel does not know.
  static std::optional<CompositeVariant> of(const CompositeUniforms& u, int screenWidth, int screenHeight);
  // Whether every canvas pixel centre of the content lands on a texel centre of the picture, within
  // a small part of a texel: no scaling, a whole-pixel offset and no motion blur.
  static bool mapsPixelForPixel(const CompositeUniforms& u, int screenWidth, int screenHeight);
  // The same with the offset zero: canvas pixel (0, 0) reads texel (0, 0).
  static bool mapsPixelForPixelFromCorner(const CompositeUniforms& u, int screenWidth, int screenHeight);

  // The program for `area` (PassBounds::pictureInterior), where only the recording shows: its
  // texels are read one for one only where every pixel of the area lands on one of them.
  CompositeVariant recordingOnly(const CompositeUniforms& u, const PixelArea& area) const;
  // The program for the pixels the recording never reaches: none of its sampling.
  CompositeVariant withoutRecording() const;

  // The program's preprocessor definitions, one line each.
  std::string defines() const;
  // The definitions of an output alone (nothing for the picture), for every kernel that writes planes.
  static std::string_view outputDefines(Output output);

  auto operator<=>(const CompositeVariant&) const = default;
};

}  // namespace vx
