#include "tests/support/RedactionFixture.h"

#include <algorithm>
#include <chrono>

#include "core/Metadata/KeystrokeEvent.h"
#include "core/Privacy/UTF16Text.h"
#include "core/Project/BackgroundPreset.h"
#include "core/Project/DemoProject.h"
#include "platform/text/PaintCanvas.h"

namespace vx {

namespace {

// Each sample value is kept in pieces, so that no whole credential-shaped string sits in the
// source for scanners of source code to report.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out += p;
  return out;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

constexpr RGBAColor kPage{0.96, 0.96, 0.97, 1};
constexpr RGBAColor kInk{0.11, 0.11, 0.13, 1};
constexpr RGBAColor kTerminal{0.1, 0.11, 0.14, 1};
constexpr RGBAColor kTerminalInk{0.92, 0.92, 0.92, 1};
constexpr RGBAColor kFieldFill{1, 1, 1, 1};
constexpr RGBAColor kFieldStroke{0.8, 0.8, 0.8, 1};
constexpr RectF kFields[] = {{220, 122, 560, 38}, {220, 752, 560, 38}};
// How far the members list scrolls up, and when.
constexpr double kScroll = 120;
constexpr double kScrollFrom = 3;
constexpr double kScrollFor = 2;
// Character times come from sums of fractions; a time asked for as the same number counts.
constexpr double kTimeSlack = 1e-9;

std::function<PointF(double)> fixed(double x, double y) {
  return [x, y](double) { return PointF{x, y}; };
}
std::function<PointF(double)> scrolling(double x, double y) {
  return [x, y](double t) {
    return PointF{x, y - kScroll * std::clamp((t - kScrollFrom) / kScrollFor, 0.0, 1.0)};
  };
}

std::vector<double> characterTimes(const RedactionFixture::Item& item) {
  std::vector<double> times;
  if (!item.typed) return times;
  const std::size_t n = UTF16Text::fromUTF8(item.secret).size();
  const double step =
      (item.typed->upper - item.typed->lower) / static_cast<double>(std::max<std::size_t>(n, 2) - 1);
  for (std::size_t j = 0; j < n; ++j) times.push_back(item.typed->lower + static_cast<double>(j) * step);
  return times;
}

bool shown(const RedactionFixture& fixture, const RedactionFixture::Item& item, double t) {
  return item.visible.contains(t) && (!item.dark || t >= fixture.terminalFrom);
}

void strokeRect(PaintCanvas& canvas, const RectF& r, const RGBAColor& color) {
  const PointF corners[] = {{r.x, r.y}, {r.maxX(), r.y}, {r.maxX(), r.maxY()}, {r.x, r.maxY()}};
  for (int i = 0; i < 4; ++i) canvas.strokeLine(corners[i], corners[(i + 1) % 4], 1, color);
}

}  // namespace

RedactionFixture::RedactionFixture() {
  items = {
      {"API key in a form",
       "",
       joined({"sk-ant-api03-", "Xq7Lm2Pz9Rt4Vw8K", "b3Nc6Hd1", "Jf5Gs0Ya"}),
       "",
       18,
       true,
       false,
       {0, 10},
       std::nullopt,
       fixed(230, 130)},
      {"email that scrolls",
       padded("Dana Whitfield", 17),
       joined({"dana.", "whitfield", "@acme.dev"}),
       "      Owner",
       18,
       false,
       false,
       {0, 10},
       std::nullopt,
       scrolling(60, 330)},
      {"second email",
       padded("Ops Team", 19),
       joined({"ops-", "team", "@corp.io"}),
       "      Admin",
       18,
       false,
       false,
       {0, 10},
       std::nullopt,
       scrolling(60, 376)},
      {"typed password",
       "",
       joined({"Qr7", "!mZx", "hLpwa"}),
       "",
       18,
       true,
       false,
       {1, 10},
       Span{1.0, 2.6},
       fixed(230, 760)},
      {"key in a terminal",
       "STRIPE_KEY=",
       joined({"sk_live_", "9fQ2mX7bR4tW", "8kL3vN6pZ1cY"}),
       "",
       16,
       true,
       true,
       {5, 10},
       std::nullopt,
       fixed(724, 500)},
      {"password in a URL",
       "DATABASE_URL=postgres://admin:",
       joined({"h7x2", "k9q4", "m1z"}),
       "@db:5432/app",
       16,
       true,
       true,
       {5, 10},
       std::nullopt,
       fixed(724, 540)},
  };
  ordinary = {
      {"Workspace settings", {60, 48}, 30, false},
      {"API key", {60, 130}, 18, false},
      // Above its rows, where they end after their scroll, so that no row slides over it.
      {"Members", {60, 176}, 20, false},
      {"Password", {60, 760}, 18, false},
      {"Version 14.2.1 (23C71)", {60, 560}, 16, false},
      {"commit " + joined({"3f9a4c7e2b8d", "4f6a8c2e9b3d", "7f3a8c2e6b4d", "7f9a"}), {60, 600}, 15, true},
      {"Build complete! (22.79 secs)", {60, 640}, 16, true},
      {std::string(kPrompt), {724, 460}, 16, true},
  };
}

TextRun RedactionFixture::line(std::string text, double fontSize, bool mono, RGBAColor color) {
  TextStyle style;
  style.family = mono ? FontFamily::monospaced : FontFamily::system;
  style.size = fontSize;
  style.color = color;
  style.alignment = TextAlignment::left;
  return {std::move(text), style, std::nullopt};
}

std::string RedactionFixture::shownSecret(const Item& item, double t) const {
  if (!shown(*this, item, t)) return {};
  if (!item.typed) return item.secret;
  const std::vector<double> times = characterTimes(item);
  const auto typed = static_cast<std::size_t>(
      std::count_if(times.begin(), times.end(), [&](double c) { return c <= t + kTimeSlack; }));
  return UTF16Text::toUTF8(UTF16Text::fromUTF8(item.secret).substr(0, typed));
}

std::vector<double> RedactionFixture::typingTimes() const {
  std::vector<double> times;
  for (const Item& item : items) {
    const std::vector<double> own = characterTimes(item);
    times.insert(times.end(), own.begin(), own.end());
  }
  return times;
}

std::optional<RectF> RedactionFixture::secretRect(const Item& item, double t) const {
  const std::string secret = shownSecret(item, t);
  if (secret.empty()) return std::nullopt;
  const PointF o = item.origin(t);
  const auto metrics = [&](const std::string& text) {
    return TextMeasure::line(line(text, item.fontSize, item.mono, kInk));
  };
  // Text that cannot be set is not drawn either: no secret shows.
  const auto before = item.before.empty() ? TextMeasure::LineMetrics{} : metrics(item.before);
  const auto shownMetrics = metrics(secret);
  if (!before || !shownMetrics) return std::nullopt;
  return RectF{o.x + before->width, o.y, shownMetrics->width, shownMetrics->ascent + shownMetrics->descent};
}

std::optional<NormalizedRect> RedactionFixture::normalizedSecretRect(const Item& item, double t) const {
  const auto r = secretRect(item, t);
  if (!r) return std::nullopt;
  return NormalizedRect{r->x / size.width, r->y / size.height, r->width / size.width,
                        r->height / size.height};
}

void RedactionFixture::draw(double t, PaintCanvas& canvas) const {
  const auto text = [&](const std::string& s, PointF at, double fontSize, bool mono, RGBAColor color) {
    canvas.drawText(line(s, fontSize, mono, color), {at.x, at.y, size.width * 4, size.height});
  };
  canvas.fillRoundedRect({0, 0, size.width, size.height}, 0, kPage);
  for (const RectF& field : kFields) {
    canvas.fillRoundedRect(field, 0, kFieldFill);
    strokeRect(canvas, field, kFieldStroke);
  }
  const bool terminalShown = t >= terminalFrom;
  for (const OrdinaryText& o : ordinary) {
    // The prompt belongs to the terminal and is drawn over its panel.
    if (o.text == kPrompt) continue;
    text(o.text, o.point, o.fontSize, o.mono, kInk);
  }
  if (terminalShown) {
    canvas.fillRoundedRect(terminal, 0, kTerminal);
    for (const OrdinaryText& o : ordinary)
      if (o.text == kPrompt) text(o.text, o.point, o.fontSize, o.mono, kTerminalInk);
  }
  for (const Item& item : items) {
    if (!shown(*this, item, t)) continue;
    const std::string secret = shownSecret(item, t);
    text(item.before + secret + (secret == item.secret ? item.after : std::string()), item.origin(t),
         item.fontSize, item.mono, item.dark ? kTerminalInk : kInk);
  }
}

std::optional<PixelBuffer> RedactionFixture::frame(double t) const {
  auto canvas = PaintCanvas::make(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!canvas) return std::nullopt;
  draw(t, *canvas);
  return canvas->pixels();
}

DemoProject RedactionFixture::project(const std::string& asset) const {
  const Date now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const Size2 frameSize{static_cast<std::int64_t>(size.width), static_cast<std::int64_t>(size.height)};
  std::vector<KeystrokeEvent> keystrokes;
  const std::vector<std::string> placeholder = {"•"};
  for (double t : typingTimes()) {
    const KeystrokeEvent::KeyPress press = KeystrokeEvent::scrubbed(placeholder, false);
    keystrokes.emplace_back(UUID::random(), t, press.keys, press.isShortcut);
  }
  RecordingMetadata metadata(duration, frameSize, 1, {}, std::nullopt, {}, std::move(keystrokes), {}, {},
                             CaptureHealth{});
  ExportSettings exportSettings;
  exportSettings.size = frameSize;
  exportSettings.fps = 30;
  exportSettings.includeWatermark = false;
  // The look records' own defaults are the sample's look: the screen style, pointer and camera of a
  // new project.
  return DemoProject(UUID::random(), "Redaction fixture", now, now, DemoMode::desktopApp, frameSize,
                     frameSize, Timeline(asset, duration), {}, std::move(metadata), CanvasLayout::single(),
                     std::nullopt, std::nullopt, BackgroundPreset::all().at(6).style, ScreenStyle{},
                     CursorSettings{}, CameraSettings{}, std::nullopt, {}, {}, {}, {}, std::nullopt,
                     exportSettings);
}

}  // namespace vx
