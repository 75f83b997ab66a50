// The renderer's frames drawn as the encoder's planes: the composite writes them itself, and a
// BGRA picture is drawn only where the camera, the pointer and the layers go over it.

#include <algorithm>

#include "core/Project/DemoProject.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/LayerPixels.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/UniformFilling.h"

namespace vx {

namespace {
// Beyond this share of the canvas under the passes over the composite (a spotlight dims all of
// it), the composite draws the whole picture and one pass turns it into planes. Those pixels are
// drawn twice otherwise: on llvmpipe the planes' composite costs about 0.8 of the picture's
// composite and its pass, so that past a quarter of the canvas the second drawing costs more
// than it saves.
constexpr double kMostOverlaidShare = 0.25;

PixelArea commonArea(const PixelArea& a, const PixelArea& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The parts of `area` outside `drawn`.
std::vector<PixelArea> beside(const PixelArea& area, const PixelArea& drawn) {
  const PixelArea both = commonArea(area, drawn);
  if (both.isEmpty()) return {area};
  std::vector<PixelArea> parts;
  for (const PixelArea& part : PassBounds::around(area, both)) {
    if (!part.isEmpty()) parts.push_back(part);
  }
  return parts;
}
}  // namespace

std::expected<void, RenderError> GLRenderer::renderPlanes(const FrameState& state, const DemoProject& project,
                                                          const FramePictures& pictures,
                                                          const OutputPlanes& planes,
                                                          const gpu::GPUTexture& picture,
                                                          bool waitForCompletion, KeepAlive keepAlive) {
  const gpu::GPUTexture* screen = pictures.screen;
  const ScreenPlanes* screenPlanes = pictures.screenPlanes;
  const PixelBuffer* screenPixels = pictures.screenPixels;
  const ScreenUpload& uploadScreen = pictures.uploadScreen;
  const gpu::GPUTexture* camera = pictures.camera;
  const bool ownsPicture = !picture.isValid();
  const int width = ownsPicture ? planes.luma.width() : picture.width();
  const int height = ownsPicture ? planes.luma.height() : picture.height();
  if ((!screen && !screenPlanes) || !planes.luma.isValid() || planes.luma.width() != width ||
      planes.luma.height() != height) {
    return std::unexpected(RenderError::textureCreation());
  }
  std::vector<LayerRasterizer::Layer> layers;
  auto layerTextures = beginFrame(state, project, ownsPicture ? nullptr : &picture, layers);
  if (!layerTextures) return std::unexpected(layerTextures.error());

  const gpu::GPUTexture& blank = placeholder();
  const gpu::GPUTexture* background = pictures.background;
  const gpu::GPUTexture& shownBackground = background && background->isValid() ? *background : blank;
  const CompositeUniforms u = UniformFilling::composite(state, project);
  // The screen picture's texels, each put in once for the first pass that reads it: a pass over
  // the pointer or a caption reads a small part of the picture.
  std::vector<PixelArea> screenHeld;
  bool screenFailed = false;
  const ScreenUpload readScreen = [&](const PixelArea& texels) {
    if (screenFailed) return false;
    if (texels.isEmpty() || std::ranges::any_of(screenHeld, [&](const PixelArea& held) {
          return PassBounds::contains(held, texels);
        }))
      return true;
    screenFailed = !uploadScreen(texels);
    if (!screenFailed) screenHeld.push_back(texels);
    return !screenFailed;
  };
  const ScreenUpload readsScreen = uploadScreen ? readScreen : ScreenUpload{};

  // The screen picture is sampled as the decoder's planes unless a pass before the composite reads
  // it as BGRA, or no program reads the planes; every composite of the frame then samples the
  // same BGRA picture, so that the pixels drawn twice agree.
  bool samplesPlanes =
      screenPlanes && UniformFilling::regionEffects(state, screenPlanes->luma.height()).empty();
  const gpu::GPUTexture* sampled = nullptr;
  // The picture in memory with the region effects drawn, where the CPU drew them whole for an
  // interior it draws.
  const PixelBuffer* shownPixels = nullptr;
  bool wantsShownPixels = false;
  // The texture with them, uploaded only for a pass that reads what they changed.
  const gpu::GPUTexture* withEffects = nullptr;
  bool effectsFailed = false;
  const auto sampleEffects = [&]() -> const gpu::GPUTexture* {
    if (!withEffects && !effectsFailed) {
      withEffects = uploadRegionPixels();
      effectsFailed = !withEffects;
    }
    return withEffects;
  };
  const auto compositeInto = [&](const auto& fromPlanes,
                                 const auto& fromPicture) -> std::expected<bool, RenderError> {
    if (samplesPlanes && fromPlanes(*screenPlanes)) return true;
    samplesPlanes = false;
    if (!sampled) {
      auto shown = screenPlanes ? applyRegionEffects(state, blank, screenPlanes)
                                : applyRegionEffects(state, *screen, nullptr, screenPixels,
                                                     wantsShownPixels ? &shownPixels : nullptr, readsScreen);
      if (!shown) return std::unexpected(shown.error());
      sampled = (*shown)->isValid() ? *shown : &blank;
    }
    return fromPicture(*sampled);
  };

  const PixelArea block = KernelSet::blockOf(planes.format);
  std::vector<PixelArea> areas = overlayAreas(state, project, pictures, layers, width, height);
  double overlaid = 0;
  for (PixelArea& area : areas) {
    area = KernelSet::toBlocks(area, block, width, height);
    overlaid += static_cast<double>(area.width) * area.height;
  }
  const bool composites = compositesPlanes_.value_or(!softwareRasteriser_ || !samplesPlanes);
  bool direct = composites && overlaid <= kMostOverlaidShare * width * height;
  // Where the pointer and the layers (a caption) are all that goes over the frame, the CPU that
  // draws the interior draws them there too: on a software rasteriser their areas as a picture,
  // their passes and the picture turned into planes cost more than the rest of the frame's interior.
  const bool withoutCamera = !(camera && camera->isValid() && state.cameraBubbleRect);
  const std::vector<CursorUniforms> pointerPasses =
      withoutCamera ? UniformFilling::cursorPasses(state, project) : std::vector<CursorUniforms>{};
  std::vector<LayerPixels::Layer> layerPixels;
  if (withoutCamera) {
    for (const LayerRasterizer::Layer& layer : layers) {
      layerPixels.push_back({UniformFilling::blit(width, height, layer.rect, layer.opacity),
                             &layer.picture->pixels, layer.picture->key});
    }
  }
  PointerOverInterior pointer{.passes = pointerPasses, .layers = layerPixels, .drawn = false, .within = {}};
  if (direct) {
    wantsShownPixels = softwareRasteriser_ && screen && !screenPlanes && screenPixels;
    auto drawn = compositeInto(
        [&](const ScreenPlanes& p) { return kernels_.composite(u, p, shownBackground, planes, &bandCache_); },
        [&](const gpu::GPUTexture& t) {
          // The pixels in memory are the picture's but where the region effects changed it, unless
          // the CPU drew them into a whole picture of its own.
          const PixelBuffer* pixels = softwareRasteriser_ && screen && !screenPlanes ? screenPixels : nullptr;
          if (pixels && shownPixels) pixels = shownPixels;
          std::vector<PixelArea> changed;
          if (pixels && (shownPixels || &t != screen)) {
            for (const RegionEffect& effect : UniformFilling::regionEffects(state, pixels->height)) {
              changed.push_back(PassBounds::region(effect.uniforms(pixels->width, pixels->height), pixels->width,
                                                   pixels->height));
            }
          }
          return kernels_.composite(
              u, t, shownBackground, planes, &bandCache_, pixels, changed,
              pixels && (!pointerPasses.empty() || !layerPixels.empty()) ? &pointer : nullptr,
              shownPixels ? KernelSet::ChangedTexture(sampleEffects) : KernelSet::ChangedTexture{},
              &t == screen ? readsScreen : ScreenUpload{});
        });
    if (!drawn) return std::unexpected(drawn.error());
    if (screenFailed) return std::unexpected(RenderError::textureCreation());
    direct = *drawn;
  }
  const std::vector<PixelArea> whole{PixelArea::whole(width, height)};
  const bool pointerDrawn = direct && pointer.drawn;
  if (pointerDrawn) {
    std::vector<PixelArea> left;
    for (const PixelArea& area : areas) {
      for (const PixelArea& part : beside(area, pointer.within)) left.push_back(part);
    }
    areas = std::move(left);
  }
  const std::vector<PixelArea>& pictureAreas = direct ? areas : whole;
  // The picture's own composites read the effects wherever they fall.
  if (shownPixels && !pictureAreas.empty()) {
    if (const gpu::GPUTexture* made = sampleEffects()) sampled = made;
  }
  // A secret must never leave uncovered; an overlay effect is only a decoration.
  if (effectsFailed && std::ranges::any_of(UniformFilling::regionEffects(state, height),
                                           [](const RegionEffect& e) { return e.isRedaction; }))
    return std::unexpected(RenderError::redactionFailed());
  const bool drawsOverlays = !pointerDrawn || !areas.empty();
  const gpu::GPUTexture* into = &picture;
  if (ownsPicture && (drawsOverlays || !pictureAreas.empty())) {
    auto made = ownPicture(width, height);
    if (!made) return std::unexpected(made.error());
    into = *made;
  }
  // The pixels in memory that hold what a texture sampled holds, so that the picture's interior is
  // drawn on the CPU as render() draws it.
  const auto pixelsOf = [&](const gpu::GPUTexture& t) -> const PixelBuffer* {
    if (!softwareRasteriser_ || !screen || screenPlanes) return nullptr;
    if (&t == screen) return screenPixels;
    return shownPixels && &t == withEffects ? shownPixels : nullptr;
  };
  for (const PixelArea& area : pictureAreas) {
    auto drawn = compositeInto(
        [&](const ScreenPlanes& p) {
          return kernels_.composite(u, p, shownBackground, *into, area, &bandCache_);
        },
        [&](const gpu::GPUTexture& t) -> std::expected<bool, RenderError> {
          if (&t == screen && readsScreen &&
              !readsScreen(PassBounds::recordingTexels(u, area, screen->width(), screen->height())))
            return std::unexpected(RenderError::textureCreation());
          kernels_.composite(u, t, shownBackground, *into, area, &bandCache_, pixelsOf(t));
          return true;
        });
    if (!drawn) return std::unexpected(drawn.error());
  }
  // The pointer's own passes, each over all of its area as ever: its threads reach past the area
  // they are given, and a pixel drawn over twice would show it twice. Only what the CPU left of it
  // becomes planes.
  if (drawsOverlays) drawOverlays(state, project, pictures, layers, *layerTextures, *into);
  for (const PixelArea& area : pictureAreas) {
    if (!kernels_.toPlanes(*into, planes, area))
      return std::unexpected(RenderError::missingFunction("pictureToPlanes"));
  }
  return endFrame(waitForCompletion, std::move(keepAlive));
}

}  // namespace vx
