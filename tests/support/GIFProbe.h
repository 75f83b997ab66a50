#pragma once
// Reads GIF files back for tests with giflib's decoder, independent of the encoder under test:
// the header, the loop count, each frame's delay and rectangle, and the pictures as a viewer
// composes them.

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vx::testing {

struct GIFFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = 0;
  int disposal = 0;
  // RGB bytes of the whole canvas after this frame has been drawn over the ones before.
  std::vector<std::uint8_t> composed;
};

struct ProbedGIF {
  std::string signature;  // The first six bytes ("GIF89a").
  int width = 0, height = 0;
  // The NETSCAPE2.0 loop count (0: for ever); nothing when the file has none.
  std::optional<int> loopCount;
  std::vector<GIFFrame> frames;

  int totalDelay() const {
    int sum = 0;
    for (const auto& f : frames) sum += f.delay;
    return sum;
  }
};

inline std::optional<int> gifLoopCount(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    const ExtensionBlock& app = blocks[i];
    if (app.Function != APPLICATION_EXT_FUNC_CODE || app.ByteCount != 11 ||
        std::string(reinterpret_cast<const char*>(app.Bytes), 11) != "NETSCAPE2.0")
      continue;
    const ExtensionBlock& data = blocks[i + 1];
    if (data.ByteCount >= 3 && data.Bytes[0] == 1) return data.Bytes[1] | (data.Bytes[2] << 8);
  }
  return std::nullopt;
}

inline std::optional<ProbedGIF> probeGIF(const std::filesystem::path& path) {
  ProbedGIF probe;
  {
    std::ifstream in(path, std::ios::binary);
    char header[6] = {};
    in.read(header, 6);
    probe.signature.assign(header, static_cast<std::size_t>(in.gcount()));
  }
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) == GIF_ERROR) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  probe.width = gif->SWidth;
  probe.height = gif->SHeight;
  const std::size_t canvasBytes =
      static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight) * 3;
  std::vector<std::uint8_t> canvas(canvasBytes, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    if (i == 0 || !probe.loopCount)
      probe.loopCount = gifLoopCount(image.ExtensionBlocks, image.ExtensionBlockCount);
    GIFFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      frame.delay = control.DelayTime;
      frame.disposal = control.DisposalMode;
    }
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int index = image.RasterBits[y * frame.width + x];
        const int cx = frame.left + x, cy = frame.top + y;
        if (index == control.TransparentColor || !map || index >= map->ColorCount || cx >= probe.width ||
            cy >= probe.height)
          continue;
        std::uint8_t* out = canvas.data() + (static_cast<std::size_t>(cy) * probe.width + cx) * 3;
        out[0] = map->Colors[index].Red;
        out[1] = map->Colors[index].Green;
        out[2] = map->Colors[index].Blue;
      }
    }
    frame.composed = canvas;
    probe.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return probe;
}

}  // namespace vx::testing
