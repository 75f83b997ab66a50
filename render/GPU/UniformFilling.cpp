#include "render/GPU/UniformFilling.h"

#include <algorithm>
#include <cmath>

#include "core/Project/CameraLook.h"
#include "core/Project/DemoProject.h"
#include "core/Project/DeviceFrame.h"
#include "core/Util/Overloaded.h"
#include "render/GPU/BackgroundShaderConfig.h"

namespace vx::UniformFilling {

namespace {

float f(double v) { return static_cast<float>(v); }
Float2 f2(double x, double y) { return {f(x), f(y)}; }

// Kernel indexes of the device frames and the inset band.
constexpr std::int32_t kInsetBand = 7;

std::int32_t clickEffectIndex(ClickEffect effect) {
  switch (effect) {
    case ClickEffect::none:
      return 0;
    case ClickEffect::ripple:
      return 1;
    case ClickEffect::pulse:
      return 2;
    case ClickEffect::ring:
      return 3;
    case ClickEffect::spotlight:
      return 4;
    case ClickEffect::prism:
      return 5;
  }
  return 0;
}

}  // namespace

CompositeUniforms composite(const FrameState& state, const DemoProject& project) {
  CompositeUniforms u;
  const ScreenStyle& screen = project.screen;
  const double contentWidth = state.contentRect.width;
  if (state.titleCard) {
    const Float4 c = float4(state.titleCard->card.background);
    u.bgColor0 = u.bgColor1 = u.bgColor2 = u.bgColor3 = c;
    u.bgMode = 0;
    u.bgParam = {};
  } else {
    const BackgroundShaderConfig config = shaderConfig(project.background);
    u.bgColor0 = config.colors[0];
    u.bgColor1 = config.colors[1];
    u.bgColor2 = config.colors[2];
    u.bgColor3 = config.colors[3];
    u.bgMode = config.mode;
    u.bgParam = config.param;
  }
  u.borderColor = float4(screen.borderColor);
  u.shadowColor = {0, 0, 0, 1};
  if (screen.frameTint && isDevice(screen.frame)) u.frameTint = float4(*screen.frameTint);
  const FrameInsets& in = state.frameInsets;
  u.frameInset = {f(in.left), f(in.top), f(in.right), f(in.bottom)};
  u.canvasSize = f2(static_cast<double>(state.canvas.width), static_cast<double>(state.canvas.height));
  u.contentOrigin = f2(state.contentRect.x, state.contentRect.y);
  u.contentSize = f2(state.contentRect.width, state.contentRect.height);
  u.clipOrigin = f2(state.clipRect.x, state.clipRect.y);
  u.clipSize = f2(state.clipRect.width, state.clipRect.height);
  u.zoomCenter = f2(state.camera.center.x, state.camera.center.y);
  u.zoomScale = f(state.camera.scale);
  u.cornerRadius = f(screen.cornerRadius * contentWidth);
  u.borderWidth = f(screen.borderWidth * contentWidth);
  u.shadowRadius = f(screen.shadowRadius * contentWidth);
  u.shadowOffsetY = f(screen.shadowOffsetY * contentWidth);
  u.shadowOpacity = f(screen.shadowOpacity);
  u.time = f(state.time);
  u.frameMode = static_cast<std::int32_t>(screen.frame);
  u.frameRadius = f(contentWidth * outerRadius(screen.frame));
  if (screen.frame == DeviceFrame::none && screen.inset > 0.0005 && std::min(in.left, in.top) > 0.5) {
    u.frameMode = kInsetBand;
    u.matColor = float4(screen.insetColor);
    const double frameRadius = screen.cornerRadius * state.clipRect.width;
    u.frameRadius = f(frameRadius);
    u.innerRadius = f(std::max(frameRadius - std::min(in.left, in.top), 0.0));
  }
  const double p = state.camera.motionBlur * state.camera.velocity;
  if (p > 0.002) {
    u.blurStrength = f(std::min(p, 1.0));
    const double k = p > 1 ? 0.012 : 0.012 * p;
    u.blurVector = f2(k, 0.6 * k);
    u.blurTaps = 9;
  }
  if (state.loupe && state.loupeCanvasCenter) {
    u.loupeCenter = f2(state.loupeCanvasCenter->x, state.loupeCanvasCenter->y);
    u.loupeRadius = f(state.loupeRadiusPx);
    u.loupeMag = f(state.loupe->magnification);
    u.loupePresence = f(state.loupe->presence);
  }
  u.sharpen = 1;
  if (project.sourceCrop && project.sourceCrop->width > 0.02 && project.sourceCrop->height > 0.02) {
    u.cropOrigin = f2(project.sourceCrop->x, project.sourceCrop->y);
    u.cropSize = f2(project.sourceCrop->width, project.sourceCrop->height);
  }
  return u;
}

std::vector<CursorUniforms> cursorPasses(const FrameState& state, const DemoProject& project) {
  if (!(state.cursorOpacity > 0) && !(state.clickOpacity > 0)) return {};
  const CursorSettings& cursor = project.cursor;
  CursorUniforms u;
  u.fillColor = cursor.tint ? float4(*cursor.tint) : Float4{1, 1, 1, 1};
  u.strokeColor = {0, 0, 0, 0.85f};
  u.clickColor = {1, 1, 1, 0.85f};
  u.canvasSize = f2(static_cast<double>(state.canvas.width), static_cast<double>(state.canvas.height));
  u.contentOrigin = f2(state.contentRect.x, state.contentRect.y);
  u.contentSize = f2(state.contentRect.width, state.contentRect.height);
  u.style = static_cast<std::int32_t>(cursor.style);
  u.velocity = f2(state.cursorBlur.dx, state.cursorBlur.dy);
  const bool clickDrawn = state.activeClick && state.clickCanvasPoint;
  if (clickDrawn) {
    u.clickColor = float4(cursor.clickColor);
    u.clickRadius = f(state.clickRadiusPx);
    u.clickProgress = f(state.activeClick->progress);
    u.clickEffect = clickEffectIndex(state.activeClick->effect);
    u.clickOpacity = f(state.clickOpacity);
  }
  if (state.cursorCanvasPoint) {
    u.position = f2(state.cursorCanvasPoint->x, state.cursorCanvasPoint->y);
    u.cursorSize = f(state.cursorSizePx);
    u.opacity = f(state.cursorOpacity);
  } else if (clickDrawn) {
    u.position = f2(state.clickCanvasPoint->x, state.clickCanvasPoint->y);
    return {u};
  } else {
    return {};
  }
  if (clickDrawn && (std::abs(state.clickCanvasPoint->x - state.cursorCanvasPoint->x) > 1 ||
                     std::abs(state.clickCanvasPoint->y - state.cursorCanvasPoint->y) > 1)) {
    CursorUniforms click = u;
    click.position = f2(state.clickCanvasPoint->x, state.clickCanvasPoint->y);
    click.opacity = 0;
    click.velocity = {};
    CursorUniforms pointer = u;
    pointer.clickEffect = 0;
    pointer.clickOpacity = 0;
    return {click, pointer};
  }
  return {u};
}

CameraUniforms camera(const FrameState& state, const DemoProject& project, bool hasMatte, bool hasLUT) {
  CameraUniforms u;
  const CameraSettings& camera = project.camera;
  const RectF bubble = state.cameraBubbleRect.value_or(RectF{});
  u.borderColor = float4(camera.borderColor);
  u.canvasSize = f2(static_cast<double>(state.canvas.width), static_cast<double>(state.canvas.height));
  u.center = f2(bubble.x + bubble.width / 2, bubble.y + bubble.height / 2);
  u.halfSize = f2(bubble.width / 2, bubble.height / 2);
  u.cornerRadius = f(state.cameraCornerRadius);
  u.borderWidth = f(static_cast<double>(state.canvas.width) * camera.borderWidth * state.cameraChrome);
  u.shadowOpacity = f(camera.shadowOpacity * std::max(state.cameraChrome, camera.cutout ? 1.0 : 0.0));
  u.opacity = f(state.cameraOpacity);
  u.mirrored = camera.mirrored ? 1 : 0;
  u.cropOrigin = f2(state.cameraCrop.x, state.cameraCrop.y);
  u.cropSize = f2(std::max(state.cameraCrop.width, 0.01), std::max(state.cameraCrop.height, 0.01));
  u.useMatte = camera.cutout && hasMatte ? 1 : 0;
  const bool graded = camera.look != CameraLook::natural && (camera.look != CameraLook::lut || hasLUT);
  if (graded) {
    const CameraGrade g = grade(camera.look);
    u.grade0 = {f(g.exposure), f(g.contrast), f(g.saturation), f(g.temperature)};
    u.grade1 = {f(g.tint), f(g.lift), f(g.vignette), f(g.splitTone)};
    u.lookStrength = f(camera.lookStrength);
  }
  u.sharpen = f(camera.sharpen);
  u.useLUT = camera.look == CameraLook::lut && hasLUT ? 1 : 0;
  return u;
}

BlitUniforms blit(int canvasWidth, int canvasHeight, const RectF& rect, double opacity) {
  return {f2(canvasWidth, canvasHeight), f2(rect.x, rect.y), f2(rect.width, rect.height), f(opacity), 0};
}

std::vector<RegionEffect> regionEffects(const FrameState& state, int screenHeight) {
  std::vector<RegionEffect> effects;
  for (const Overlay& overlay : state.visibleOverlays) {
    std::visit(Overloaded{
                   [&](const OverlayKind::Blur& k) {
                     effects.push_back({RegionEffect::Mode::blur, k.region, std::max(k.radius, 2.0), {}, false});
                   },
                   [&](const OverlayKind::Highlight& k) {
                     effects.push_back({RegionEffect::Mode::highlight, k.region, 0, {0, 0, 0, 0.55f}, false});
                   },
                   [&](const OverlayKind::Box& k) {
                     effects.push_back({RegionEffect::Mode::box, k.region, 0, float4(overlay.color), false});
                   },
                   [&](const OverlayKind::Mask& k) { effects.push_back({RegionEffect::Mode::mask, k.region, 0, {}, false}); },
                   [](const auto&) {},
               },
               overlay.kind.value);
  }
  for (const ActiveRedaction& redaction : state.redactions) {
    if (redaction.style == RedactionStyle::blur) {
      const double radius = std::min(std::max(redaction.rect.height * screenHeight * 0.9, 12.0), 60.0);
      effects.push_back({RegionEffect::Mode::blur, redaction.rect, radius, {}, true});
    } else {
      effects.push_back({RegionEffect::Mode::mask, redaction.rect, 0, {}, true});
    }
  }
  return effects;
}

}  // namespace vx::UniformFilling
