// The seven picture renderers behind LayerSpec::render(), drawn with the text canvas.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Util/Overloaded.h"
#include "platform/text/PaintCanvas.h"
#include "render/Layers/LayerSpec.h"

namespace vx {

namespace {

constexpr double kKerning = -0.012;  // × the font size
const RGBAColor kCodeBackground{0.06, 0.07, 0.09, 0.94};
const RGBAColor kBadgeColor{1.0, 0.44, 0.29, 1};
const RGBAColor kKeyLabel{0.1, 0.1, 0.12, 1};

PixelBuffer blank() { return PixelBuffer::make(2, 2); }

double canvasWidth(const LayerSpec& spec) { return static_cast<double>(spec.canvas.width); }

int truncated(double value) { return std::isfinite(value) ? static_cast<int>(value) : 0; }

TextRun run(std::string text, FontFamily family, FontWeight weight, double size, RGBAColor color, double kerning,
            TextAlignment alignment = TextAlignment::center) {
  return {std::move(text), TextStyle{family, weight, size, color, kerning, alignment, 0}, std::nullopt};
}

// Without the text part no canvas can be made either, so a picture whose text was not measured is
// the blank one.
SizeF textSize(const TextRun& run, std::optional<double> maxWidth) {
  return TextMeasure::size(run, maxWidth).value_or(SizeF{0, 0});
}

std::expected<PaintCanvas, TextError> canvas(int width, int height,
                                             const std::optional<RGBAColor>& background, double radius) {
  auto c = PaintCanvas::make(std::max(width, 1), std::max(height, 1));
  if (c && background) c->fillRoundedRect({0, 0, static_cast<double>(c->width()), static_cast<double>(c->height())}, radius, *background);
  return c;
}

PixelBuffer renderTitle(const LayerSpec& spec, const std::string& text, const std::optional<std::string>& subtitle) {
  const double s = spec.fontSize;
  const double maxWidth = 0.86 * canvasWidth(spec);
  const TextRun title = run(text, FontFamily::system, FontWeight::bold, s, spec.color, kKerning * s);
  const SizeF t = textSize(title, maxWidth);
  SizeF sub{0, 0};
  double gap = 0;
  std::optional<TextRun> subRun;
  if (subtitle && !subtitle->empty()) {
    RGBAColor faded = spec.color;
    faded.a *= 0.78;
    subRun = run(*subtitle, FontFamily::system, FontWeight::regular, 0.55 * s, faded, kKerning * 0.55 * s);
    sub = textSize(*subRun, maxWidth);
    gap = 0.28 * s;
  }
  const double c = std::max(t.width, sub.width);
  auto canvasOpt = canvas(truncated(1.8 * s + c), truncated(1.1 * s + t.height + gap + sub.height), spec.background, 0.34 * s);
  if (!canvasOpt) return blank();
  canvasOpt->drawText(title, {0.9 * s, 0.55 * s, c, t.height});
  if (subRun) canvasOpt->drawText(*subRun, {0.9 * s, 0.55 * s + t.height + gap, c, sub.height});
  return canvasOpt->pixels();
}

PixelBuffer renderPill(const LayerSpec& spec, const std::string& text, FontWeight weight, bool monospaced) {
  const double s = spec.fontSize;
  const TextRun r = run(text, monospaced ? FontFamily::monospaced : FontFamily::system, weight, s, spec.color, kKerning * s);
  const SizeF t = textSize(r, 0.8 * canvasWidth(spec));
  const int height = truncated(0.84 * s + t.height);
  auto c = canvas(truncated(1.5 * s + t.width), height, spec.background, 0.28 * height);
  if (!c) return blank();
  if (!text.empty()) c->drawText(r, {0.75 * s, 0.42 * s, t.width, t.height});
  return c->pixels();
}

PixelBuffer renderKeycaps(const LayerSpec& spec, const std::vector<std::string>& keys) {
  if (keys.empty()) return blank();
  const double s = spec.fontSize;
  const double C = 1.55 * s;
  const double g = 0.3 * s;
  std::vector<TextRun> labels;
  std::vector<double> widths;
  double total = 0;
  for (const auto& key : keys) {
    labels.push_back(run(key, FontFamily::system, FontWeight::semibold, 0.82 * s, kKeyLabel, kKerning * 0.82 * s));
    widths.push_back(std::max(C, textSize(labels.back(), canvasWidth(spec)).width + 0.8 * s));
    total += widths.back();
  }
  auto c = canvas(truncated(static_cast<double>(keys.size() - 1) * g + total), truncated(C + g), std::nullopt, 0);
  if (!c) return blank();
  double x = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const RectF key{x, 0, widths[i], C};
    // The shadow falls downwards on the picture (y grows downwards here).
    c->fillShadow(key, 0.22 * C, {0, 0, 0, 0.45}, 0.22 * s, {0, 0.14 * s});
    c->fillRoundedRect(key, 0.22 * C, {0.97, 0.97, 0.97, 1});
    const RectF face{x + 0.07 * C, 0.07 * C - 0.03 * C, widths[i] - 0.14 * C, C - 0.14 * C};
    c->fillRoundedRect(face, 0.16 * C, {1, 1, 1, 0.9});
    const double lh = textSize(labels[i], widths[i]).height;
    c->drawText(labels[i], {x, C / 2 - lh / 2, widths[i], lh});
    x += widths[i] + g;
  }
  return c->pixels();
}

PixelBuffer renderCodeBlock(const LayerSpec& spec, const std::string& code) {
  const double s = spec.fontSize;
  TextRun r = run(code, FontFamily::monospaced, FontWeight::regular, s, spec.color, 0, TextAlignment::left);
  r.style.lineSpacing = 0.25 * s;
  const SizeF t = textSize(r, 0.7 * canvasWidth(spec));
  auto c = canvas(truncated(1.7 * s + t.width), truncated(1.7 * s + t.height), spec.background.value_or(kCodeBackground), 0.45 * s);
  if (!c) return blank();
  c->drawText(r, {0.85 * s, 0.85 * s, t.width, t.height});
  return c->pixels();
}

PixelBuffer renderCaption(const LayerSpec& spec, const LayerSpec::Caption& k) {
  const double s = spec.fontSize;
  const FontWeight weight = k.style == CaptionStyle::creator ? FontWeight::heavy : FontWeight::semibold;
  FontFamily family = FontFamily::system;
  if (k.style == CaptionStyle::developer || k.font == CaptionFont::mono) {
    family = FontFamily::monospaced;
  } else if (k.font == CaptionFont::serif) {
    family = FontFamily::serif;
  } else if (k.font == CaptionFont::rounded) {
    family = FontFamily::rounded;
  }
  TextRun r = run(k.text, family, weight, s, spec.color, 0);
  if (k.style == CaptionStyle::karaoke && k.highlighted >= 0 && static_cast<std::size_t>(k.highlighted) < k.words.size()) {
    std::size_t from = 0;
    for (int i = 0; i <= k.highlighted; ++i) {
      const auto& word = k.words[static_cast<std::size_t>(i)];
      const std::size_t at = k.text.find(word, from);
      if (at == std::string::npos) {
        if (i == k.highlighted) break;
        continue;
      }
      from = at + word.size();
      if (i == k.highlighted && !word.empty()) r.highlight = TextHighlight{at, at + word.size(), spec.highlightColor};
    }
  }
  const SizeF t = textSize(r, 0.78 * canvasWidth(spec));
  auto c = canvas(truncated(1.4 * s + t.width), truncated(0.76 * s + t.height), spec.background, 0.3 * s);
  if (!c) return blank();
  c->drawText(r, {0.7 * s, 0.38 * s, t.width, t.height});
  return c->pixels();
}

PixelBuffer renderArrow(const LayerSpec& spec, const OverlayKind::Arrow& k) {
  const double s = spec.fontSize;
  const double wc = static_cast<double>(spec.canvas.width), hc = static_cast<double>(spec.canvas.height);
  const PointF a{k.from.x * wc, k.from.y * hc};
  const PointF b{k.to.x * wc, k.to.y * hc};
  const double pad = 1.1 * s;
  const PointF o{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad};
  const double bw = std::abs(b.x - a.x) + 2 * pad, bh = std::abs(b.y - a.y) + 2 * pad;
  auto side = [](double v) {
    const double up = std::ceil(v);
    return up < 3 ? 2 : truncated(up);
  };
  auto c = PaintCanvas::make(side(bw), side(bh));
  if (!c) return blank();
  const PointF from{a.x - o.x, a.y - o.y};
  const PointF tip{b.x - o.x, b.y - o.y};
  c->strokeLine(from, tip, 0.16 * s, spec.color);
  const double phi = std::atan2(b.y - a.y, b.x - a.x);
  const double L = 0.8 * s;
  const double spread = std::numbers::pi / 7;
  const PointF head[3] = {tip,
                          {tip.x - L * std::cos(phi - spread), tip.y - L * std::sin(phi - spread)},
                          {tip.x - L * std::cos(phi + spread), tip.y - L * std::sin(phi + spread)}};
  c->fillPolygon(head, spec.color);
  return c->pixels();
}

PixelBuffer renderWatermark(const LayerSpec& spec) {
  const double s = spec.fontSize;
  const TextRun r = run("Made with Vexmara", FontFamily::system, FontWeight::medium, s, spec.color, kKerning * s);
  const SizeF t = textSize(r, canvasWidth(spec));
  const double u = 0.62 * s;
  const int height = truncated(0.76 * s + std::max(u, t.height));
  auto c = canvas(truncated(1.3 * s + u + t.width + 0.4 * s), height, spec.background, 0.34 * height);
  if (!c) return blank();
  const double bx = 0.65 * s, by = (height - u) / 2;
  c->fillRoundedRect({bx, by, u, u}, 0.28 * u, kBadgeColor);
  const PointF play[3] = {{bx + 0.36 * u, by + 0.26 * u}, {bx + 0.75 * u, by + u / 2}, {bx + 0.36 * u, by + u - 0.26 * u}};
  c->fillPolygon(play, RGBAColor::white());
  c->drawText(r, {0.65 * s + u + 0.4 * s, (height - t.height) / 2, t.width, t.height});
  return c->pixels();
}

}  // namespace

PixelBuffer LayerSpec::render() const {
  using O = OverlayKind;
  if (!std::isfinite(fontSize) || fontSize < 0) return blank();
  return std::visit(Overloaded{
                        [&](const O::Title& k) { return renderTitle(*this, k.text, k.subtitle); },
                        [&](const O::Callout& k) { return renderPill(*this, k.text, FontWeight::semibold, false); },
                        [&](const O::Keycap& k) { return renderKeycaps(*this, k.keys); },
                        [&](const O::Command& k) { return renderPill(*this, "$ " + k.text, FontWeight::medium, true); },
                        [&](const O::Code& k) { return renderCodeBlock(*this, k.text); },
                        [&](const Caption& k) { return renderCaption(*this, k); },
                        [&](const O::Arrow& k) { return renderArrow(*this, k); },
                        [&](const Watermark&) { return renderWatermark(*this); },
                    },
                    kind);
}

}  // namespace vx
