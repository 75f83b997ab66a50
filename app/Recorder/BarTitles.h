#pragma once
// The recorder bar's captions laid out ahead on a thread of their own, once the QGuiApplication
// exists: their widths for the bar's layout and their glyphs for its paint. Loading the font and
// shaping the captions took most of the main thread's work before the bar was first seen. Qt keeps
// a font's engine for the thread that loaded it; the glyphs drawn point into that engine, so the
// thread stays until the captions go.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QPainter;
class QRectF;

namespace vx {

class BarTitles {
 public:
  // The width of the area a title of `advance` is centred in, which places its glyphs on their
  // fractions of a pixel.
  using AreaWidth = std::function<double(double advance)>;

  // Starts laying out `titles` in `font` and drawing their glyphs once at `pixelRatio`, each in the
  // area `areaWidth` gives it, so that the first paint finds them drawn. The QGuiApplication must
  // outlive this.
  BarTitles(QFont font, QStringList titles, double pixelRatio, AreaWidth areaWidth);
  ~BarTitles();
  BarTitles(const BarTitles&) = delete;
  BarTitles& operator=(const BarTitles&) = delete;

  // QFontMetricsF(font).horizontalAdvance(title) and .height(), as laid out here; none for a title
  // or a font it was not given. They wait for the layout.
  std::optional<double> advance(const QFont& font, const QString& title) const;
  std::optional<double> lineHeight(const QFont& font) const;
  // Draws `title` as painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, title) does in `font`,
  // pixel for pixel, or returns false and draws nothing for a title or a font it was not given, or
  // on a device whose resolution sizes the font otherwise than the primary screen's.
  bool draw(QPainter& painter, const QRectF& area, const QFont& font, const QString& title) const;

 private:
  struct Title {
    QString text;
    double advance = 0;
    double naturalWidth = 0;
    double lineAdvance = 0;
    QList<QGlyphRun> runs;
  };
  void prepare();
  void paintLine(QPainter& painter, const QRectF& area, const Title& title) const;
  // Waits until `stage` is reached; nothing for a font it was not given.
  bool waitFor(const QFont& font, int stage) const;
  const Title* find(const QString& text) const;

  static constexpr int kLaidOut = 1;
  static constexpr int kDrawn = 2;

  const QFont font_;
  const QStringList texts_;
  const double pixelRatio_;
  const AreaWidth areaWidth_;
  // The resolution the font's points are sized at, which a painter's device must share.
  const int dotsPerInch_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int stage_ = 0;
  bool ending_ = false;
  double lineHeight_ = 0;
  // The height of a laid-out line, which the painter's bounds of a line take.
  double lineBox_ = 0;
  std::vector<Title> titles_;
  std::thread thread_;
};

}  // namespace vx
