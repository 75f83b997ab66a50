#include "render/Layers/LayerRasterizer.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "core/Project/DemoProject.h"
#include "core/Util/Easing.h"
#include "core/Util/Graphemes.h"
#include "core/Util/Overloaded.h"

namespace vx {

namespace {

const RGBAColor kHighlight{1, 209 / 255.0, 102 / 255.0, 1};

double easeOut(double x) { return apply(Easing::easeOut, x); }

// The first Int(count × max(reveal, 0)) characters when reveal < 1.
std::string cut(const std::string& text, double reveal) {
  if (!(reveal < 1)) return text;
  const auto count = static_cast<double>(Graphemes::count(text));
  return Graphemes::prefix(text, static_cast<std::size_t>(count * std::max(reveal, 0.0)));
}

std::string upperCased(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

RectF centred(double cx, double cy, const PixelBuffer& p) {
  return {cx - p.width * 0.5, cy - p.height * 0.5, static_cast<double>(p.width), static_cast<double>(p.height)};
}

}  // namespace

std::optional<LayerSpec> LayerRasterizer::spec(const Overlay& overlay, Size2 canvas, double reveal) {
  using K = LayerSpec::Kind;
  const auto revealed = [&](auto k) -> std::optional<K> {
    k.text = cut(k.text, reveal);
    return k;
  };
  std::optional<K> kind = std::visit(
      Overloaded{
          [&](const OverlayKind::Title& k) { return revealed(k); },
          [&](const OverlayKind::Callout& k) { return revealed(k); },
          [&](const OverlayKind::Command& k) { return revealed(k); },
          [](const OverlayKind::Keycap& k) -> std::optional<K> { return k; },
          [](const OverlayKind::Code& k) -> std::optional<K> { return k; },
          [](const OverlayKind::Arrow& k) -> std::optional<K> { return k; },
          [](const auto&) -> std::optional<K> { return std::nullopt; },
      },
      overlay.kind.value);
  if (!kind) return std::nullopt;
  const bool arrow = std::holds_alternative<OverlayKind::Arrow>(*kind);
  return LayerSpec{std::move(*kind), overlay.fontSize * static_cast<double>(canvas.height), overlay.color,
                   arrow ? std::nullopt : overlay.backgroundColor, kHighlight, canvas};
}

LayerSpec LayerRasterizer::captionSpec(const CaptionCue& cue, const CaptionTrack& track, Size2 canvas, double time) {
  int highlighted = -1;
  if (track.style == CaptionStyle::karaoke) {
    for (std::size_t i = cue.words.size(); i-- > 0;) {
      if (cue.words[i].start <= time) {
        highlighted = static_cast<int>(i);
        break;
      }
    }
  }
  std::string text = track.visibleText(cue, time);
  if (track.style == CaptionStyle::creator) text = upperCased(text);
  std::vector<std::string> words;
  for (const auto& word : cue.words) words.push_back(word.text);
  return LayerSpec{LayerSpec::Caption{std::move(text), std::move(words), highlighted, track.style, track.font},
                   track.fontSize * static_cast<double>(canvas.height),
                   track.color,
                   track.backgroundColor,
                   track.highlightColor,
                   canvas};
}

std::shared_ptr<const LayerRasterizer::Picture> LayerRasterizer::picture(const LayerSpec& spec) {
  const std::string key = spec.cacheKey();
  {
    std::lock_guard lock(lock_);
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
  }
  auto made = std::make_shared<const Picture>(Picture{key, spec.render()});
  std::lock_guard lock(lock_);
  if (cache_.size() > kCacheBound) cache_.clear();
  cache_[key] = made;
  return made;
}

std::size_t LayerRasterizer::cachedCount() const {
  std::lock_guard lock(lock_);
  return cache_.size();
}

std::vector<LayerRasterizer::Layer> LayerRasterizer::layers(const FrameState& state, const DemoProject& project) {
  std::vector<Layer> out;
  const double W = static_cast<double>(state.canvas.width), H = static_cast<double>(state.canvas.height);
  const double t = state.time;

  if (state.titleCard && !state.titleCard->card.isEmpty()) {
    const TitleCard& card = state.titleCard->card;
    const double p = state.titleCard->progress;
    std::string text = card.text;
    if (card.animation == OverlayAnimation::typewriter && 2 * p < 1) {
      text = Graphemes::prefix(text, static_cast<std::size_t>(static_cast<double>(Graphemes::count(text)) * std::max(0.0, 2 * p)));
    }
    std::optional<std::string> subtitle;
    if (!card.subtitle.empty()) subtitle = card.subtitle;
    const LayerSpec spec{OverlayKind::Title{std::move(text), subtitle}, card.fontSize * H, card.textColor, std::nullopt,
                         kHighlight, state.canvas};
    auto pic = picture(spec);
    RectF rect = centred(W * 0.5, H * 0.5, pic->pixels);
    const double shift = (1 - easeOut(std::min(p / 0.3, 1.0))) * 0.04 * H;
    if (card.animation == OverlayAnimation::slideUp) rect.y += shift;
    if (card.animation == OverlayAnimation::slideDown) rect.y -= shift;
    out.push_back({std::move(pic), rect, card.opacity(p)});
    return out;
  }

  for (const Overlay& overlay : state.visibleOverlays) {
    if (overlay.kind.isSourceSpace()) continue;
    const double opacity = overlay.opacity(t);
    if (opacity <= 0.004) continue;
    auto spec = LayerRasterizer::spec(overlay, state.canvas, overlay.reveal(t));
    if (!spec) continue;
    auto pic = picture(*spec);
    RectF rect;
    if (const auto* arrow = std::get_if<OverlayKind::Arrow>(&overlay.kind.value)) {
      const double pad = overlay.fontSize * H * 1.1;
      const PointF a{arrow->from.x * W, arrow->from.y * H}, b{arrow->to.x * W, arrow->to.y * H};
      rect = {std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::abs(b.x - a.x) + 2 * pad, std::abs(b.y - a.y) + 2 * pad};
    } else {
      rect = centred(overlay.position.x * W, overlay.position.y * H, pic->pixels);
    }
    const double a = std::min(overlay.duration * 0.5, overlay.animationDuration);
    const double e = t - overlay.start;
    if (a > 0 && e < a) {
      const double q = e / a;
      const double k = easeOut(q);
      switch (overlay.animationIn) {
        case OverlayAnimation::slideUp:
          rect.y += (1 - k) * 0.035 * H;
          break;
        case OverlayAnimation::slideDown:
          rect.y -= (1 - k) * 0.035 * H;
          break;
        case OverlayAnimation::scale:
        case OverlayAnimation::spring: {
          const double c = overlay.animationIn == OverlayAnimation::spring ? apply(Easing::spring, q) : k;
          const double s = c * 0.14 + 0.86;
          const double cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
          rect = {cx - rect.width * s / 2, cy - rect.height * s / 2, rect.width * s, rect.height * s};
          break;
        }
        default:
          break;
      }
    }
    out.push_back({std::move(pic), rect, opacity});
  }

  if (state.captionCue) {
    const CaptionTrack& track = project.captions;
    auto pic = picture(captionSpec(*state.captionCue, track, state.canvas, t));
    const double k = track.entrance(*state.captionCue, t);
    RectF rect = centred(track.position.x * W, track.position.y * H, pic->pixels);
    if (track.animation == CaptionAnimation::slide) rect.y += (1 - k) * track.fontSize * H * 0.9;
    out.push_back({std::move(pic), rect, k});
  }

  if (project.export_.includeWatermark) {
    const LayerSpec spec{LayerSpec::Watermark{}, 0.024 * H, {1, 1, 1, 0.95}, RGBAColor{0, 0, 0, 0.32}, kHighlight, state.canvas};
    auto pic = picture(spec);
    const double m = 0.022 * W;
    const RectF rect{W - m - pic->pixels.width, H - m - pic->pixels.height, static_cast<double>(pic->pixels.width),
                     static_cast<double>(pic->pixels.height)};
    out.push_back({std::move(pic), rect, 0.82});
  }
  return out;
}

}  // namespace vx
