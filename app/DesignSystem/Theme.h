#pragma once
// The design tokens of the whole interface: every colour, font and animation a control draws with
// is read from here by name. The application has one dark look; nothing follows the desktop's theme.

#include <QColor>
#include <QEasingCurve>
#include <QFont>

#include "core/Project/RGBAColor.h"

namespace vx::Theme {

// An opaque sRGB colour, or one at `alpha`, from components in 0…1 (16 bits a channel).
constexpr QColor rgb(double r, double g, double b, double alpha = 1) {
  auto unit = [](double v) { return static_cast<ushort>(v * 65535.0 + 0.5); };
  return QColor(QColor::Rgb, unit(alpha), unit(r), unit(g), unit(b));
}

inline constexpr QColor canvas = rgb(0.055, 0.058, 0.067);
inline constexpr QColor surface = rgb(0.086, 0.09, 0.102);
inline constexpr QColor surfaceRaised = rgb(0.125, 0.13, 0.145);
inline constexpr QColor surfaceHover = rgb(0.165, 0.172, 0.19);
inline constexpr QColor surfaceActive = rgb(0.2, 0.208, 0.228);
inline constexpr QColor stroke = rgb(1, 1, 1, 0.07);
inline constexpr QColor strokeStrong = rgb(1, 1, 1, 0.14);
inline constexpr QColor seam = rgb(0, 0, 0, 0.45);
inline constexpr QColor text = rgb(0.945, 0.952, 0.965);
inline constexpr QColor textSecondary = rgb(0.62, 0.641, 0.686);
inline constexpr QColor textTertiary = rgb(0.42, 0.439, 0.486);
inline constexpr QColor textDisabled = rgb(0.3, 0.314, 0.353);
inline constexpr QColor accent = rgb(1, 0.357, 0.016);
inline constexpr QColor accentHover = rgb(1, 0.478, 0.184);
inline constexpr QColor ember = rgb(1, 0.635, 0.294);
inline constexpr QColor accentSoft = rgb(1, 0.357, 0.016, 0.14);
inline constexpr QColor accentGlow = rgb(1, 0.357, 0.016, 0.3);
inline constexpr QColor recording = rgb(0.949, 0.243, 0.216);
inline constexpr QColor success = rgb(0.267, 0.8, 0.518);
inline constexpr QColor warning = rgb(1, 0.741, 0.267);
inline constexpr QColor trackVideo = rgb(0.322, 0.412, 0.769);
inline constexpr QColor trackZoom = accent;
inline constexpr QColor trackLoupe = rgb(0.4, 0.659, 0.8);
inline constexpr QColor trackAudio = rgb(0.231, 0.612, 0.569);
inline constexpr QColor trackVoice = rgb(0.878, 0.549, 0.286);
inline constexpr QColor trackText = rgb(0.725, 0.435, 0.6);
inline constexpr QColor trackPrivacy = rgb(0.42, 0.47, 0.56);
inline constexpr QColor trackCamera = rgb(0.588, 0.494, 0.808);

// `base` with its alpha multiplied by `factor`.
QColor opacity(const QColor& base, double factor);
// The straight blend of two colours (premultiplied, so a fade to clear keeps its hue); t is
// limited to 0…1.
QColor mix(const QColor& from, const QColor& to, double t);

// The faces behind the type scale: Inter for the interface, DejaVu Sans Mono for numbers.
inline constexpr const char* kSystemFamily = "Inter";
inline constexpr const char* kMonoFamily = "DejaVu Sans Mono";

// A font of the interface at `points` (one point is one device-independent pixel, as everywhere
// in the layout), never scaled by the desktop's text size.
QFont systemFont(double points, QFont::Weight weight);
QFont monoFont(double points, QFont::Weight weight);
// The size of a font made by the two above, in layout points again.
double layoutPoints(const QFont& font);

namespace Typography {
const QFont& display();
const QFont& title();
const QFont& headline();
const QFont& body();
const QFont& control();
const QFont& caption();
const QFont& micro();
const QFont& mono();
const QFont& monoSmall();
}  // namespace Typography

// How a change animates: its length and its curve over 0…1 of that length.
struct Animation {
  int durationMs = 0;
  QEasingCurve curve;
};

namespace Motion {
const Animation& hover();
const Animation& press();
const Animation& panel();
const Animation& select();

// The curves behind them: ease-out is the cubic Bézier (0, 0) (0.58, 1); the selection spring is
// a damped oscillator with a response of 0.26 s and a damping fraction of 0.82, run until it has
// settled (it overshoots 1 on the way).
double easeOut(double progress);
double selectSpring(double progress);
inline constexpr double kSpringResponse = 0.26;
inline constexpr double kSpringDamping = 0.82;
}  // namespace Motion

}  // namespace vx::Theme

namespace vx {
// The document's colour from a colour of the interface, in sRGB; a colour with no sRGB form
// gives opaque white.
RGBAColor rgbaColor(const QColor& color);
QColor qColor(const RGBAColor& color);
}  // namespace vx
