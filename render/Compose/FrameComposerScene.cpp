// Where each scene puts the screen and camera pictures, the camera bubble's size and place, the
// camera's presence for speech and the face-following crop.
#include <algorithm>
#include <cmath>

#include "core/Director/CursorSmoother.h"
#include "core/Project/CameraMoveMath.h"
#include "core/Project/FaceTrack.h"
#include "core/Util/Easing.h"
#include "core/Util/GeometryMath.h"
#include "render/Compose/ComposeMath.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/FrameComposerData.h"

namespace vx {

namespace {

// A camera that enters or leaves grows from or shrinks to this share of its size.
constexpr double kEntranceScale = 0.6;
constexpr double kWideAspect = 16.0 / 9.0;
constexpr double kWidestBubble = 0.9;  // of the canvas width
// Corner radii by bubble shape.
constexpr double kRoundedSquareRadius = 0.18;  // of the width
constexpr double kWideRadius = 0.12;           // of the height
constexpr double kPaneRadius = 0.05;           // of a split pane's shorter side
// Speech presence: a loud level shows the camera 0.3 s ahead and holds it 1.2 s after, and the
// presence moves at most a quarter per 0.1 s.
constexpr std::size_t kSpeechLead = 3;
constexpr std::size_t kSpeechHold = 12;
constexpr double kSpeechStep = 0.25;
// The face sits this far down the face-following window.
constexpr double kFaceHeight = 0.42;

RectF scaledAboutCentre(const RectF& r, double k) {
  const double w = r.width * k;
  const double h = r.height * k;
  return {r.midX() - w / 2, r.midY() - h / 2, w, h};
}

RectF insetBy(const RectF& r, double g) { return {r.x + g, r.y + g, r.width - 2 * g, r.height - 2 * g}; }

}  // namespace

FrameComposer::SceneGeometry FrameComposer::SceneGeometry::blend(const SceneGeometry& a, const SceneGeometry& b,
                                                                 double p) {
  if (p <= 0) return a;
  if (p >= 1) return b;
  SceneGeometry g;
  g.contentRect = lerpRect(a.contentRect, b.contentRect, p);
  g.clipRect = lerpRect(a.clipRect, b.clipRect, p);
  g.frameInsets = {lerp(a.frameInsets.left, b.frameInsets.left, p), lerp(a.frameInsets.top, b.frameInsets.top, p),
                   lerp(a.frameInsets.right, b.frameInsets.right, p),
                   lerp(a.frameInsets.bottom, b.frameInsets.bottom, p)};
  g.cameraIsFullPane = p < 0.5 ? a.cameraIsFullPane : b.cameraIsFullPane;
  if (!a.cameraBubbleRect && !b.cameraBubbleRect) {
    g.cameraCornerRadius = 0;
    g.cameraChrome = 0;
    g.cameraOpacity = 1;
  } else if (!a.cameraBubbleRect) {
    g.cameraBubbleRect = lerpRect(scaledAboutCentre(*b.cameraBubbleRect, kEntranceScale), *b.cameraBubbleRect, p);
    g.cameraCornerRadius = (kEntranceScale + (1 - kEntranceScale) * p) * b.cameraCornerRadius;
    g.cameraChrome = b.cameraChrome;
    g.cameraOpacity = p * b.cameraOpacity;
  } else if (!b.cameraBubbleRect) {
    g.cameraBubbleRect = lerpRect(*a.cameraBubbleRect, scaledAboutCentre(*a.cameraBubbleRect, kEntranceScale), p);
    g.cameraCornerRadius = (1 - (1 - kEntranceScale) * p) * a.cameraCornerRadius;
    g.cameraChrome = a.cameraChrome;
    g.cameraOpacity = (1 - p) * a.cameraOpacity;
  } else {
    g.cameraBubbleRect = lerpRect(*a.cameraBubbleRect, *b.cameraBubbleRect, p);
    g.cameraCornerRadius = lerp(a.cameraCornerRadius, b.cameraCornerRadius, p);
    g.cameraChrome = lerp(a.cameraChrome, b.cameraChrome, p);
    g.cameraOpacity = lerp(a.cameraOpacity, b.cameraOpacity, p);
  }
  return g;
}

RectF FrameComposer::lerpRect(const RectF& a, const RectF& b, double t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
}

FrameComposer::SceneGeometry FrameComposer::sceneGeometry(SceneLayout scene, const FrameState& state,
                                                          bool withBubble) const {
  const Data& d = *data_;
  const CameraSettings& camera = d.project.camera;
  switch (scene) {
    case SceneLayout::screenOnly:
      return singleGeometry(state);
    case SceneLayout::overlay: {
      SceneGeometry g = singleGeometry(state);
      if (!withBubble) return g;
      const RectF bubble = bubbleRect(state);
      g.cameraBubbleRect = bubble;
      g.cameraChrome = 1;
      switch (camera.shape) {
        case CameraShape::circle:
          g.cameraCornerRadius = bubble.width / 2;
          break;
        case CameraShape::roundedSquare:
          g.cameraCornerRadius = kRoundedSquareRadius * bubble.width;
          break;
        case CameraShape::wide:
          g.cameraCornerRadius = kWideRadius * bubble.height;
          break;
        case CameraShape::square:
        case CameraShape::full:
          g.cameraCornerRadius = 0;
          break;
      }
      if (camera.cutout) {
        g.cameraCornerRadius = 0;
        g.cameraChrome = 0;
      }
      return g;
    }
    case SceneLayout::split:
      if (d.project.cameraAsset) return splitGeometry(state);
      return sceneGeometry(camera.isEnabled ? SceneLayout::overlay : SceneLayout::screenOnly, state, withBubble);
    case SceneLayout::cameraOnly: {
      SceneGeometry g = singleGeometry(state);
      g.cameraBubbleRect = RectF{0, 0, d.width, d.height};
      g.cameraCornerRadius = 0;
      g.cameraChrome = 0;
      g.cameraOpacity = 1;
      g.cameraIsFullPane = true;
      return g;
    }
  }
  return singleGeometry(state);
}

FrameComposer::SceneGeometry FrameComposer::singleGeometry(const FrameState& state) const {
  const Data& d = *data_;
  const ScreenStyle& screen = d.project.screen;
  const double pad = screen.padding;
  const double W = d.width;
  const double H = d.height;

  const RectF r = GeometryMath::contentRect(d.croppedSource, d.canvas, d.fit, state.camera.center, pad);
  RectF content = r;
  FrameInsets insets;
  const FrameInsets frame = vx::insets(screen.frame);
  const double L = frame.left;
  const double T = frame.top;
  const double B = frame.bottom;
  if (L + T + frame.right + B > 0) {
    // A device frame is centred on the canvas at the largest size that fits inside the padding.
    // Without a picture (or without room for one) there is no screen to frame.
    const double w = r.width;
    const double h = r.height;
    if (w > 0 && h > 0) {
      const double k = std::clamp(
          std::min({(1 - 2 * pad) * H / ((T + B) * w + h), (1 - 2 * pad) * W / ((1 + 2 * L) * w), 1.0}), 0.0, 1.0);
      const double kw = k * w;
      const double kh = k * h;
      const double outlineWidth = (1 + 2 * L) * kw;
      const double outlineHeight = (T + B) * kw + kh;
      const double ox = (W - outlineWidth) / 2;
      const double oy = (H - outlineHeight) / 2;
      content = {ox + L * kw, oy + T * kw, kw, kh};
      insets = {L * kw, T * kw, L * kw, B * kw};
    } else {
      content = {};
    }
  }

  SceneGeometry g;
  if (screen.showsInset() && content.width > 0 && content.height > 0) {
    const double band = 2 * screen.inset * content.width;
    const double f =
        std::max(std::min((content.height - band) / content.height, (content.width - band) / content.width), 0.05);
    const RectF inner = scaledAboutCentre(content, f);
    g.contentRect = inner;
    g.clipRect = content;
    g.frameInsets = {inner.minX() - content.minX(), inner.minY() - content.minY(), content.maxX() - inner.maxX(),
                     content.maxY() - inner.maxY()};
  } else {
    g.contentRect = content;
    g.clipRect = {content.x - insets.left, content.y - insets.top, content.width + insets.left + insets.right,
                  content.height + insets.top + insets.bottom};
    g.frameInsets = insets;
  }
  return g;
}

FrameComposer::SceneGeometry FrameComposer::splitGeometry(const FrameState& state) const {
  const Data& d = *data_;
  const Panes& panes = d.splitPanes;
  UnitPoint2 focus = UnitPoint2::center();
  if (!d.panPath.empty()) {
    focus = CursorSmoother::position(d.panPath.get(), d.sourceTime(state.time)).value_or(UnitPoint2::center());
    if (d.crop) focus = {(focus.x - d.crop->x) / d.crop->width, (focus.y - d.crop->y) / d.crop->height};
    focus = focus.clamped();
  }
  const RectF& pane = panes.screen;
  const Size2 paneSize{static_cast<std::int64_t>(std::ceil(pane.width)),
                       static_cast<std::int64_t>(std::ceil(pane.height))};
  RectF content = GeometryMath::contentRect(d.croppedSource, paneSize, ContentFit::fill, focus, 0);
  content.x += pane.x;
  content.y += pane.y;

  SceneGeometry g;
  g.contentRect = content;
  g.clipRect = pane;
  g.cameraBubbleRect = panes.camera;
  g.cameraCornerRadius = kPaneRadius * std::min(panes.camera.width, panes.camera.height);
  g.cameraChrome = 0;
  g.cameraOpacity = 1;
  g.cameraIsFullPane = true;
  return g;
}

FrameComposer::Panes FrameComposer::panes(Size2 canvas, const CanvasLayout& layout, double gap) {
  const auto W = static_cast<double>(canvas.width);
  const auto H = static_cast<double>(canvas.height);
  const auto arrangement = layout.arrangement();
  if (!arrangement) return {RectF{}, RectF{0, 0, W, H}};
  const double f = layout.cameraFraction();
  Panes p;
  if (isStacked(*arrangement)) {
    const double ch = f * H;
    if (cameraIsFirst(*arrangement)) {
      p = {{0, 0, W, ch}, {0, ch, W, H - ch}};
    } else {
      p = {{0, H - ch, W, ch}, {0, 0, W, H - ch}};
    }
  } else {
    const double cw = f * W;
    if (cameraIsFirst(*arrangement)) {
      p = {{0, 0, cw, H}, {cw, 0, W - cw, H}};
    } else {
      p = {{W - cw, 0, cw, H}, {0, 0, W - cw, H}};
    }
  }
  const double shortest =
      std::min({p.camera.width, p.camera.height, p.screen.width, p.screen.height});
  const double g = std::min(std::max(0.15 * shortest, 1.0), std::max(gap * W * 0.5, 2.0));
  return {insetBy(p.camera, g), insetBy(p.screen, g)};
}

SizeF FrameComposer::bubbleSize() const {
  const Data& d = *data_;
  const CameraSettings& camera = d.project.camera;
  const double h = std::min(d.width, d.height) * camera.size;
  const double w = std::min(kWidestBubble * d.width, (camera.shape == CameraShape::wide ? kWideAspect : 1) * h);
  return {w, h};
}

RectF FrameComposer::placedBubbleRect(CameraPlacement placement) const {
  const Data& d = *data_;
  const double W = d.width;
  const double H = d.height;
  const double m = d.project.camera.padding * W;
  const double bw = d.bubble.width;
  const double bh = d.bubble.height;
  switch (placement) {
    case CameraPlacement::bottomLeft:
      return {m, H - m - bh, bw, bh};
    case CameraPlacement::bottomRight:
      return {W - m - bw, H - m - bh, bw, bh};
    case CameraPlacement::topLeft:
      return {m, m, bw, bh};
    case CameraPlacement::topRight:
      return {W - m - bw, m, bw, bh};
    case CameraPlacement::left:
      return {m, (H - bh) / 2, bw, bh};
    case CameraPlacement::right:
      return {W - m - bw, (H - bh) / 2, bw, bh};
    case CameraPlacement::top:
      return {(W - bw) / 2, m, bw, bh};
    case CameraPlacement::bottom:
      return {(W - bw) / 2, H - m - bh, bw, bh};
  }
  return {m, m, bw, bh};
}

RectF FrameComposer::positionedBubbleRect(UnitPoint2 position) const {
  const Data& d = *data_;
  const double bw = d.bubble.width;
  const double bh = d.bubble.height;
  const double x = std::min(std::max(position.x * d.width - bw / 2, 0.0), d.width - bw);
  const double y = std::min(std::max(position.y * d.height - bh / 2, 0.0), d.height - bh);
  return {x, y, bw, bh};
}

RectF FrameComposer::bubbleRect(const FrameState& state) const {
  const Data& d = *data_;
  const DemoProject& p = d.project;
  if (p.hasCameraMoves()) {
    const CameraPoseBlend blend = CameraMoveMath::poseBlend(Data::switchesUpTo(d.moves, d.moveTimes, state.time),
                                                            p.baseCameraPose(), state.time);
    const auto rectOf = [&](const CameraPose& pose) {
      return pose.position ? positionedBubbleRect(*pose.position) : placedBubbleRect(pose.placement);
    };
    if (blend.progress >= 1) return rectOf(blend.to);
    return lerpRect(rectOf(blend.from), rectOf(blend.to), blend.progress);
  }
  if (!p.camera.position) {
    const double amount = dodgeAmount(state.time);
    if (amount > 0.0001) return lerpRect(d.home, d.opposite, amount);
    return d.home;
  }
  return positionedBubbleRect(*p.camera.position);
}

double FrameComposer::cameraPresence(double atSource) const {
  const std::vector<double>& track = data_->speechPresence.get();
  if (track.empty()) return 1;
  return ComposeMath::smoothStep(ComposeMath::sampleTrack(track, atSource));
}

std::vector<double> FrameComposer::speechPresence(std::span<const float> levels, bool enabled, float threshold) {
  std::vector<double> track;
  if (!enabled || levels.empty()) return track;
  const std::size_t n = levels.size();
  // The nearest loud level at or after each index, and the latest at or before it.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> nextLoud(n, none);
  for (std::size_t i = n; i-- > 0;) {
    nextLoud[i] = levels[i] >= threshold ? i : (i + 1 < n ? nextLoud[i + 1] : none);
  }
  track.reserve(n);
  double value = 1;
  std::size_t lastLoud = none;
  for (std::size_t i = 0; i < n; ++i) {
    if (levels[i] >= threshold) lastLoud = i;
    const bool ahead = nextLoud[i] != none && nextLoud[i] - i <= kSpeechLead;
    const bool held = lastLoud != none && i - lastLoud <= kSpeechHold;
    const double target = ahead || held ? 1 : 0;
    value += std::clamp(target - value, -kSpeechStep, kSpeechStep);
    track.push_back(value);
  }
  return track;
}

NormalizedRect FrameComposer::cameraCrop(double atSource) const {
  const Data& d = *data_;
  const CameraSettings& camera = d.project.camera;
  const NormalizedRect crop = camera.crop;
  if (!camera.tracksFace || d.faces.empty()) return crop;
  const auto face = FaceTrack::centre(d.faces.get(), std::max(atSource - d.project.cameraOffset, 0.0));
  if (!face) return crop;
  const double z = std::max(camera.faceZoom, 1.0);
  const double w = crop.width / z;
  const double h = crop.height / z;
  double x = face->x - 0.5 * w;
  double y = face->y - kFaceHeight * h;
  x = std::min(std::max(x, crop.x), crop.x + crop.width - w);
  y = std::min(std::max(y, crop.y), crop.y + crop.height - h);
  return {x, y, w, h};
}

}  // namespace vx
