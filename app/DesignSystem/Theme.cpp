#include "app/DesignSystem/Theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace vx::Theme {

QColor opacity(const QColor& base, double factor) {
  QColor c = base;
  c.setAlphaF(static_cast<float>(base.alphaF() * factor));
  return c;
}

QColor mix(const QColor& from, const QColor& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  if (t == 0) return from;
  if (t == 1) return to;
  const double a0 = from.alphaF();
  const double a1 = to.alphaF();
  const double a = a0 + (a1 - a0) * t;
  if (a <= 0) return QColor(0, 0, 0, 0);
  auto channel = [&](double c0, double c1) {
    return std::clamp((c0 * a0 + (c1 * a1 - c0 * a0) * t) / a, 0.0, 1.0);
  };
  return QColor::fromRgbF(static_cast<float>(channel(from.redF(), to.redF())),
                          static_cast<float>(channel(from.greenF(), to.greenF())),
                          static_cast<float>(channel(from.blueF(), to.blueF())), static_cast<float>(a));
}

namespace {

// Layout sizes are device-independent pixels; Qt sizes fonts in points of the screen's logical
// resolution, so a size is converted once with that resolution.
double pointsPerPixel() {
  double dpi = 96;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* screen = app->primaryScreen()) dpi = screen->logicalDotsPerInchY();
  }
  return dpi > 0 ? 72.0 / dpi : 0.75;
}

QFont makeFont(const char* family, double size, QFont::Weight weight, bool fixedPitch) {
  QFont font(QString::fromLatin1(family));
  font.setFamilies({QString::fromLatin1(family)});
  font.setPointSizeF(size * pointsPerPixel());
  font.setWeight(weight);
  font.setFixedPitch(fixedPitch);
  font.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace

QFont systemFont(double points, QFont::Weight weight) {
  return makeFont(kSystemFamily, points, weight, false);
}
QFont monoFont(double points, QFont::Weight weight) { return makeFont(kMonoFamily, points, weight, true); }
double layoutPoints(const QFont& font) { return font.pointSizeF() / pointsPerPixel(); }

namespace Typography {
const QFont& display() {
  static const QFont f = systemFont(19, QFont::DemiBold);
  return f;
}
const QFont& title() {
  static const QFont f = systemFont(15, QFont::DemiBold);
  return f;
}
const QFont& headline() {
  static const QFont f = systemFont(12.5, QFont::DemiBold);
  return f;
}
const QFont& body() {
  static const QFont f = systemFont(12, QFont::Normal);
  return f;
}
const QFont& control() {
  static const QFont f = systemFont(12, QFont::Medium);
  return f;
}
const QFont& caption() {
  static const QFont f = systemFont(11, QFont::Normal);
  return f;
}
const QFont& micro() {
  static const QFont f = systemFont(10, QFont::Medium);
  return f;
}
const QFont& mono() {
  static const QFont f = monoFont(11, QFont::Medium);
  return f;
}
const QFont& monoSmall() {
  static const QFont f = monoFont(10, QFont::Medium);
  return f;
}
}  // namespace Typography

namespace Motion {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The spring's decay rate ζ·ω₀ and its damped frequency ω₀·√(1 − ζ²), per second.
constexpr double kOmega = 2 * kPi / kSpringResponse;
constexpr double kDecay = kSpringDamping * kOmega;
// Run until the remaining swing is below a thousandth: e^(−decay·t) = 0.001.
const double kSettleSeconds = std::log(1000.0) / kDecay;

qreal springCurve(qreal progress) { return selectSpring(progress); }

Animation easeOutAnimation(int ms) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return {ms, curve};
}

}  // namespace

double easeOut(double progress) {
  static const QEasingCurve curve = easeOutAnimation(1).curve;
  return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

double selectSpring(double progress) {
  if (progress <= 0) return 0;
  if (progress >= 1) return 1;
  const double t = progress * kSettleSeconds;
  const double damped = kOmega * std::sqrt(1 - kSpringDamping * kSpringDamping);
  return 1 - std::exp(-kDecay * t) * (std::cos(damped * t) + kDecay / damped * std::sin(damped * t));
}

const Animation& hover() {
  static const Animation a = easeOutAnimation(110);
  return a;
}
const Animation& press() {
  static const Animation a = easeOutAnimation(80);
  return a;
}
const Animation& panel() {
  static const Animation a = easeOutAnimation(180);
  return a;
}
const Animation& select() {
  static const Animation a = [] {
    QEasingCurve curve;
    curve.setCustomType(&springCurve);
    return Animation{static_cast<int>(std::lround(kSettleSeconds * 1000)), curve};
  }();
  return a;
}

}  // namespace Motion

}  // namespace vx::Theme

namespace vx {

RGBAColor rgbaColor(const QColor& color) {
  if (!color.isValid()) return RGBAColor::white();
  if (color.spec() == QColor::ExtendedRgb) {
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
  }
  const QColor srgb = color.toRgb();
  return {srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF()};
}

QColor qColor(const RGBAColor& color) {
  auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
  return QColor::fromRgbF(unit(color.r), unit(color.g), unit(color.b), unit(color.a));
}

}  // namespace vx
