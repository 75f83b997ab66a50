#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/module/Modules.h"
#include "platform/text/pango/TextModule.h"

namespace vx {

namespace {

const char* familyName(FontFamily family) {
  switch (family) {
    case FontFamily::monospaced:
      return "DejaVu Sans Mono";
    case FontFamily::serif:
      return "DejaVu Serif";
    case FontFamily::system:
    case FontFamily::rounded:
      return "Inter, DejaVu Sans";
  }
  return "Inter, DejaVu Sans";
}

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::regular:
      return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium:
      return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
      return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
      return PANGO_WEIGHT_HEAVY;
  }
  return PANGO_WEIGHT_NORMAL;
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); }

// A layout of the run on `cairo`, wrapped at `maxWidth` pixels when given. The caller unrefs it.
PangoLayout* makeLayout(cairo_t* cairo, const TextRun& run, std::optional<double> maxWidth) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, familyName(run.style.family));
  pango_font_description_set_weight(font, pangoWeight(run.style.weight));
  pango_font_description_set_absolute_size(font, std::max(run.style.size, 0.1) * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);

  pango_layout_set_text(layout, run.text.data(), static_cast<int>(run.text.size()));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  if (maxWidth) pango_layout_set_width(layout, static_cast<int>(std::max(*maxWidth, 1.0) * PANGO_SCALE));
  pango_layout_set_alignment(layout, run.style.alignment == TextAlignment::center ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  if (run.style.lineSpacing != 0) pango_layout_set_spacing(layout, static_cast<int>(run.style.lineSpacing * PANGO_SCALE));

  PangoAttrList* attributes = pango_attr_list_new();
  const RGBAColor& c = run.style.color;
  pango_attr_list_insert(attributes, pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)));
  pango_attr_list_insert(attributes, pango_attr_foreground_alpha_new(std::max<guint16>(channel(c.a), 1)));
  if (run.style.letterSpacing != 0) {
    pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(run.style.letterSpacing * PANGO_SCALE)));
  }
  if (run.highlight && run.highlight->start < run.highlight->end && run.highlight->end <= run.text.size()) {
    const RGBAColor& h = run.highlight->color;
    PangoAttribute* colour = pango_attr_foreground_new(channel(h.r), channel(h.g), channel(h.b));
    colour->start_index = static_cast<guint>(run.highlight->start);
    colour->end_index = static_cast<guint>(run.highlight->end);
    pango_attr_list_insert(attributes, colour);
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

void setColour(cairo_t* cairo, const RGBAColor& c) {
  cairo_set_source_rgba(cairo, std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0),
                        std::clamp(c.a, 0.0, 1.0));
}

void roundedRectPath(cairo_t* cairo, const RectF& r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
  const double x = r.x, y = r.y, w = r.width, h = r.height;
  cairo_new_path(cairo);
  cairo_arc(cairo, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cairo, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cairo, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cairo, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cairo);
}

// Three box blurs of an A8 surface in place: close to a Gaussian of about `radius` pixels.
void blurAlpha(cairo_surface_t* surface, int radius) {
  if (radius < 1) return;
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> line(static_cast<std::size_t>(std::max(w, h)));
  const int r = std::max(radius / 2, 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      unsigned char* row = data + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < w; ++x) {
        int sum = 0, count = 0;
        for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k, ++count) sum += row[k];
        line[static_cast<std::size_t>(x)] = static_cast<unsigned char>(sum / std::max(count, 1));
      }
      std::memcpy(row, line.data(), static_cast<std::size_t>(w));
    }
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        int sum = 0, count = 0;
        for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k, ++count) sum += data[static_cast<std::size_t>(k) * stride + x];
        line[static_cast<std::size_t>(y)] = static_cast<unsigned char>(sum / std::max(count, 1));
      }
      for (int y = 0; y < h; ++y) data[static_cast<std::size_t>(y) * stride + x] = line[static_cast<std::size_t>(y)];
    }
  }
  cairo_surface_mark_dirty(surface);
}


// Cairo's image surface and its context.
class CairoCanvas final : public PaintCanvas::Impl {
 public:
  CairoCanvas(cairo_surface_t* surface, cairo_t* cairo) : surface_(surface), cairo_(cairo) {}
  ~CairoCanvas() override {
    cairo_destroy(cairo_);
    cairo_surface_destroy(surface_);
  }
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  int width() const override { return cairo_image_surface_get_width(surface_); }
  int height() const override { return cairo_image_surface_get_height(surface_); }

  void fillRoundedRect(const RectF& rect, double radius, const RGBAColor& color) override {
    roundedRectPath(cairo_, rect, radius);
    setColour(cairo_, color);
    cairo_set_fill_rule(cairo_, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cairo_);
  }

  void fillShadow(const RectF& rect, double radius, const RGBAColor& color, double blur, PointF offset) override {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width(), height());
    cairo_t* m = cairo_create(mask);
    roundedRectPath(m, {rect.x + offset.x, rect.y + offset.y, rect.width, rect.height}, radius);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    blurAlpha(mask, static_cast<int>(std::lround(blur)));
    setColour(cairo_, color);
    cairo_mask_surface(cairo_, mask, 0, 0);
    cairo_surface_destroy(mask);
  }

  void strokeLine(PointF from, PointF to, double lineWidth, const RGBAColor& color) override {
    cairo_new_path(cairo_);
    cairo_move_to(cairo_, from.x, from.y);
    cairo_line_to(cairo_, to.x, to.y);
    cairo_set_line_width(cairo_, lineWidth);
    cairo_set_line_cap(cairo_, CAIRO_LINE_CAP_ROUND);
    setColour(cairo_, color);
    cairo_stroke(cairo_);
  }

  void fillPolygon(std::span<const PointF> points, const RGBAColor& color) override {
    if (points.empty()) return;
    cairo_new_path(cairo_);
    cairo_move_to(cairo_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cairo_, points[i].x, points[i].y);
    cairo_close_path(cairo_);
    setColour(cairo_, color);
    cairo_fill(cairo_);
  }

  void drawText(const TextRun& run, const RectF& rect) override {
    PangoLayout* layout = makeLayout(cairo_, run, rect.width);
    cairo_move_to(cairo_, rect.x, rect.y);
    pango_cairo_show_layout(cairo_, layout);
    g_object_unref(layout);
  }

  PixelBuffer pixels() const override {
    cairo_surface_flush(surface_);
    PixelBuffer out = PixelBuffer::make(width(), height());
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Cairo's ARGB32 is premultiplied in native order: blue, green, red, alpha on this machine.
    for (int y = 0; y < out.height; ++y) {
      std::memcpy(out.bytes.data() + static_cast<std::size_t>(y) * out.bytesPerRow,
                  data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(out.width) * 4);
    }
    return out;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cairo_;
};

}  // namespace

std::unique_ptr<PaintCanvas::Impl> pango::makeCanvas(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
  cairo_t* cairo = cairo_create(surface);
  auto canvas = std::make_unique<CairoCanvas>(surface, cairo);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_status(cairo) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  cairo_set_antialias(cairo, CAIRO_ANTIALIAS_GRAY);
  return canvas;
}

SizeF pango::measure(const TextRun& run, std::optional<double> maxWidth) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cairo = cairo_create(surface);
  PangoLayout* layout = makeLayout(cairo, run, maxWidth);
  PangoRectangle ink{};
  PangoRectangle logical{};
  pango_layout_get_extents(layout, &ink, &logical);
  g_object_unref(layout);
  cairo_destroy(cairo);
  cairo_surface_destroy(surface);
  if (run.text.empty()) return {0, std::ceil(static_cast<double>(logical.height) / PANGO_SCALE)};
  return {std::ceil(static_cast<double>(logical.width) / PANGO_SCALE), std::ceil(static_cast<double>(logical.height) / PANGO_SCALE)};
}

TextMeasure::LineMetrics pango::line(const TextRun& run) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cairo = cairo_create(surface);
  PangoLayout* layout = makeLayout(cairo, run, std::nullopt);
  PangoRectangle logical{};
  pango_layout_get_extents(layout, nullptr, &logical);
  const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
  PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout),
                                                        pango_layout_get_font_description(layout), nullptr);
  TextMeasure::LineMetrics out{static_cast<double>(logical.width) / PANGO_SCALE, baseline,
                  static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE};
  pango_font_metrics_unref(metrics);
  g_object_unref(layout);
  cairo_destroy(cairo);
  cairo_surface_destroy(surface);
  return out;
}

namespace {

constexpr TextModule kModule{.makeCanvas = pango::makeCanvas, .measure = pango::measure, .line = pango::line};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::TextModule* vexmaraTextModule() { return &vx::kModule; }
