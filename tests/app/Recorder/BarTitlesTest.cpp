// The bar's captions laid out ahead on their own thread: drawn pixel for pixel as the painter draws
// them in place, measured as the font's metrics measure them, and the whole idle bar the same with
// them as without.

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/Recorder/BarItem.h"
#include "app/Recorder/BarTitles.h"
#include "app/Recorder/IdleBar.h"
#include "app/Recorder/RecorderBar.h"
#include "app/Shell/Appearance.h"
#include "tests/app/Recorder/RecorderFixture.h"

namespace vx::BarTitlesTests {
namespace {

// A caption drawn into an image of `pixelRatio` over a fill, by the painter or from the titles.
QImage drawn(double pixelRatio, const QRectF& area, const QString& title, double opacity,
             const BarTitles* titles) {
  QImage image(static_cast<int>(80 * pixelRatio), static_cast<int>(30 * pixelRatio),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(QColor(30, 30, 30, 240));
  QPainter painter(&image);
  painter.setOpacity(opacity);
  painter.setPen(QColor(235, 235, 240));
  const QFont font = BarItem::titleFont();
  painter.setFont(font);
  if (!titles) {
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, title);
  } else {
    EXPECT_TRUE(titles->draw(painter, area, font, title));
  }
  return image;
}

TEST(BarTitles, DrawAndMeasureAsThePainterAndTheMetricsDo) {
  const QStringList captions = IdleBar::firstTitles();
  ASSERT_EQ(captions.size(), 7);
  const double lineHeight = QFontMetricsF(BarItem::titleFont()).height();
  const BarTitles titles(BarItem::titleFont(), captions, 2, BarItem::titleAreaWidth);
  const QFontMetricsF metrics(BarItem::titleFont());
  for (const QString& caption : captions) {
    EXPECT_EQ(titles.advance(BarItem::titleFont(), caption), metrics.horizontalAdvance(caption))
        << caption.toStdString();
  }
  EXPECT_EQ(titles.lineHeight(BarItem::titleFont()), lineHeight);

  struct Case {
    double pixelRatio;
    QRectF area;
    double opacity;
  };
  // Areas on whole, half and odd fractions of a pixel; one narrower than the caption, which the
  // painter clips; the look fading in.
  const Case cases[] = {
      {1, QRectF(2, 21, 50, lineHeight), 1},
      {2, QRectF(2, 21, 50, lineHeight), 1},
      {1, QRectF(3.3, 20.7, 51, lineHeight), 1},
      {2, QRectF(3.3, 20.7, 51, lineHeight), 1},
      {2, QRectF(2.0078125, 21.5, 49.5, lineHeight), 0.4},
      {1, QRectF(2.5, 21.25, 53, lineHeight), 0.4},
      {1, QRectF(10, 21, 12, lineHeight), 1},
      {2, QRectF(10.6, 21, 12, lineHeight - 3), 1},
  };
  for (const Case& c : cases) {
    for (const QString& caption : captions) {
      EXPECT_EQ(drawn(c.pixelRatio, c.area, caption, c.opacity, &titles),
                drawn(c.pixelRatio, c.area, caption, c.opacity, nullptr))
          << caption.toStdString() << " at " << c.area.x() << "," << c.area.y() << " " << c.area.width()
          << " wide, ×" << c.pixelRatio;
    }
  }
}

TEST(BarTitles, LeaveAnotherCaptionOrFontToThePainter) {
  const BarTitles titles(BarItem::titleFont(), {QStringLiteral("Display"), QStringLiteral("Two\nlines")}, 1,
                         {});
  QFont other = BarItem::titleFont();
  other.setPointSizeF(other.pointSizeF() * 2);
  EXPECT_EQ(titles.advance(other, QStringLiteral("Display")), std::nullopt);
  EXPECT_EQ(titles.lineHeight(other), std::nullopt);
  EXPECT_EQ(titles.advance(BarItem::titleFont(), QStringLiteral("Window")), std::nullopt);
  EXPECT_EQ(titles.advance(BarItem::titleFont(), QStringLiteral("Two\nlines")), std::nullopt);
  QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  EXPECT_FALSE(titles.draw(painter, QRectF(0, 0, 40, 20), other, QStringLiteral("Display")));
  EXPECT_FALSE(titles.draw(painter, QRectF(0, 0, 40, 20), BarItem::titleFont(), QStringLiteral("Window")));
  painter.end();
  // A device of another resolution sizes the font's points otherwise.
  QImage sharper(40, 20, QImage::Format_ARGB32_Premultiplied);
  sharper.setDotsPerMeterY(image.dotsPerMeterY() * 2);
  sharper.fill(Qt::transparent);
  QPainter onSharper(&sharper);
  EXPECT_FALSE(titles.draw(onSharper, QRectF(0, 0, 40, 20), BarItem::titleFont(), QStringLiteral("Display")));
  onSharper.end();
  QImage blank(40, 20, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  EXPECT_EQ(image, blank);
}

class BarTitlesBar : public recorder_testing::RecorderFixture {
 protected:
  // The idle bar as the screenshot helpers draw it, at two pixels a point.
  QImage idleBar(std::shared_ptr<const BarTitles> titles) {
    makeRecorder();
    controller->setBarTitles(std::move(titles));
    controller->showBar();
    RecorderBar& bar = *controller->bar();
    bar.setPalette(Appearance::palette());
    bar.setFixedSize(bar.sizeHint());
    QImage image(bar.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      bar.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    controller->releaseBar();
    controller->setModel(nullptr);
    controller.reset();
    return image;
  }
};

TEST_F(BarTitlesBar, TheIdleBarLooksTheSameWithTheCaptionsLaidOutAhead) {
  const QImage own = idleBar(nullptr);
  const QImage ahead = idleBar(
      std::make_shared<BarTitles>(BarItem::titleFont(), IdleBar::firstTitles(), 2, BarItem::titleAreaWidth));
  EXPECT_EQ(ahead.size(), own.size());
  EXPECT_TRUE(ahead == own);
}

}  // namespace
}  // namespace vx::BarTitlesTests
