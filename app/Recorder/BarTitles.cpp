#include "app/Recorder/BarTitles.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Text is placed on the 64ths of a pixel of Qt's fixed-point positions, cut toward zero.
double onFixedGrid(double value) { return static_cast<int>(value * 64) / 64.0; }

// The resolution that fonts measured without a device are sized at, as Qt takes it.
int defaultDotsPerInch() {
  if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 0;
}

// The widest line the painter lays a line out in when it does not wrap.
constexpr double kUnwrappedWidth = 0x01000000;

}  // namespace

BarTitles::BarTitles(QFont font, QStringList titles, double pixelRatio, AreaWidth areaWidth)
    : font_(std::move(font)),
      texts_(std::move(titles)),
      pixelRatio_(std::max(1.0, pixelRatio)),
      areaWidth_(std::move(areaWidth)),
      dotsPerInch_(defaultDotsPerInch()) {
  thread_ = std::thread([this] { prepare(); });
}

BarTitles::~BarTitles() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BarTitles::prepare() {
  const QFontMetricsF metrics(font_);
  std::vector<Title> titles;
  double lineBox = 0;
  for (const QString& text : texts_) {
    // The painter turns these into spaces, breaks or length variants first; a title with them is
    // left to it.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
      return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator;
    });
    if (!plain) continue;
    Title title;
    title.text = text;
    title.advance = metrics.horizontalAdvance(text);
    // As the painter lays out text in a rectangle: aligned by the painter, so laid out from the left.
    QTextLayout layout(text, font_);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
      line.setLineWidth(kUnwrappedWidth);
      line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    // A title of several lines, or none, is left to the painter.
    if (!oneLine || text.isEmpty()) continue;
    title.naturalWidth = line.naturalTextWidth();
    title.lineAdvance = line.horizontalAdvance();
    lineBox = line.height();
    title.runs = layout.glyphRuns();
    titles.push_back(std::move(title));
  }
  {
    const std::lock_guard lock(mutex_);
    titles_ = std::move(titles);
    lineHeight_ = metrics.height();
    lineBox_ = lineBox;
    stage_ = kLaidOut;
  }
  changed_.notify_all();

  // The glyphs drawn once where a paint places them, to the fraction of a pixel: the engine keeps
  // them, and the first paint only copies them.
  std::vector<double> widths;
  double widest = 1;
  for (const Title& title : titles_) {
    widths.push_back(areaWidth_ ? areaWidth_(title.advance) : title.lineAdvance);
    widest = std::max(widest, widths.back());
  }
  QImage scratch(static_cast<int>(std::ceil(widest * pixelRatio_)),
                 static_cast<int>(std::ceil(lineBox_ * pixelRatio_)), QImage::Format_ARGB32_Premultiplied);
  scratch.setDevicePixelRatio(pixelRatio_);
  scratch.fill(Qt::transparent);
  {
    QPainter painter(&scratch);
    painter.setPen(Qt::white);
    for (std::size_t i = 0; i < titles_.size(); ++i)
      paintLine(painter, QRectF(0, 0, widths[i], lineBox_), titles_[i]);
  }
  std::unique_lock lock(mutex_);
  stage_ = kDrawn;
  changed_.notify_all();
  changed_.wait(lock, [this] { return ending_; });
  // The glyphs go on the thread whose font engine they hold.
  titles_.clear();
}

bool BarTitles::waitFor(const QFont& font, int stage) const {
  if (font != font_) return false;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, stage] { return stage_ >= stage; });
  return true;
}

const BarTitles::Title* BarTitles::find(const QString& text) const {
  const auto found =
      std::find_if(titles_.begin(), titles_.end(), [&](const Title& t) { return t.text == text; });
  return found == titles_.end() ? nullptr : &*found;
}

std::optional<double> BarTitles::advance(const QFont& font, const QString& title) const {
  if (!waitFor(font, kLaidOut)) return std::nullopt;
  const Title* found = find(title);
  if (!found) return std::nullopt;
  return found->advance;
}

std::optional<double> BarTitles::lineHeight(const QFont& font) const {
  if (!waitFor(font, kLaidOut)) return std::nullopt;
  return lineHeight_;
}

bool BarTitles::draw(QPainter& painter, const QRectF& area, const QFont& font, const QString& title) const {
  if (!painter.device() || painter.device()->logicalDpiY() != dotsPerInch_) return false;
  if (!waitFor(font, kDrawn)) return false;
  const Title* found = find(title);
  if (!found) return false;
  paintLine(painter, area, *found);
  return true;
}

void BarTitles::paintLine(QPainter& painter, const QRectF& area, const Title& title) const {
  // The painter's own placing of one line: the line's bounds, centred on whole device pixels, say
  // whether it is clipped to the area; the line itself is centred on its advance.
  double boundsOffset = (area.width() - title.naturalWidth) / 2;
  const QTransform& transform = painter.transform();
  if (transform.type() <= QTransform::TxScale && transform.m11() != 0)
    boundsOffset = qRound(boundsOffset * transform.m11()) / transform.m11();
  const QRectF bounds(area.x() + boundsOffset, area.y(), title.naturalWidth, lineBox_);
  const bool clips = !area.contains(bounds);
  if (clips) {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
  }
  const QPointF origin(onFixedGrid(area.x() + (area.width() - title.lineAdvance) / 2), onFixedGrid(area.y()));
  for (const QGlyphRun& run : title.runs) painter.drawGlyphRun(origin, run);
  if (clips) painter.restore();
}

}  // namespace vx
