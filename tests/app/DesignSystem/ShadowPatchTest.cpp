#include "app/DesignSystem/ShadowPatch.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "app/DesignSystem/ContinuousCorners.h"

namespace vx {
namespace {

constexpr QColor kFill(20, 20, 20, 240);
const ShadowLook kLook{QColor(0, 0, 0, 90), 28, QPoint(0, 6), 16, kFill.alphaF()};
constexpr int kMargin = 40;

// The rounded shape alone, as a widget paints it.
class Shape final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousCorners::path(QRectF(rect()), kLook.cornerRadius), kFill);
  }
};

QImage blank(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The shape under Qt's drop-shadow effect: the picture the kept shadow stands in for.
QImage underEffect(const QSize& shape) {
  QWidget frame;
  frame.setAttribute(Qt::WA_TranslucentBackground);
  frame.resize(shape + QSize(2 * kMargin, 2 * kMargin));
  auto* child = new Shape(&frame);
  child->setGeometry(QRect(QPoint(kMargin, kMargin), shape));
  auto* effect = new QGraphicsDropShadowEffect(child);
  effect->setColor(kLook.color);
  effect->setBlurRadius(kLook.blurRadius);
  effect->setOffset(kLook.offset);
  child->setGraphicsEffect(effect);
  QImage image = blank(frame.size());
  frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

QImage underPatch(ShadowPatch& patch, const QSize& shape) {
  QImage image = blank(shape + QSize(2 * kMargin, 2 * kMargin));
  QPainter painter(&image);
  const QRect at(QPoint(kMargin, kMargin), shape);
  patch.paint(painter, at);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ContinuousCorners::path(QRectF(at), kLook.cornerRadius), kFill);
  return image;
}

int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                          std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

// Narrower than the kept picture (drawn whole), just as wide, and far wider (its middle stretched);
// one patch serves them in turn, as the bar's width moves.
TEST(ShadowPatch, CastsTheShadowTheEffectCastsAtEveryWidth) {
  ShadowPatch patch(kLook);
  for (const QSize shape : {QSize(60, 56), QSize(155, 56), QSize(520, 56), QSize(90, 56), QSize(300, 40)}) {
    SCOPED_TRACE(::testing::Message() << shape.width() << "×" << shape.height());
    const QImage expected = underEffect(shape);
    const QImage drawn = underPatch(patch, shape);
    EXPECT_LE(largestDifference(expected, drawn), 3);
    // The shadow is there: below the shape, where the offset casts it, it darkens the margin.
    EXPECT_GT(qAlpha(drawn.pixel(kMargin + shape.width() / 2, kMargin + shape.height() + 4)), 20);
  }
}

// Blurred ahead on a thread of its own, the picture is the one a paint would blur; prepared for
// another height, it is left for the one the paint asks for.
TEST(ShadowPatch, APreparedPictureIsTheOneAPaintWouldBlur) {
  const QSize shape(300, 56);
  ShadowPatch kept(kLook);
  const QImage expected = underPatch(kept, shape);
  ShadowPatch prepared(kLook);
  prepared.prepare(shape.height(), 1.0);
  EXPECT_EQ(underPatch(prepared, shape), expected);
  ShadowPatch elsewhere(kLook);
  elsewhere.prepare(shape.height() + 10, 1.0);
  EXPECT_EQ(underPatch(elsewhere, shape), expected);
}

// Drawn ahead whole for one width, the shadow has the pixels of its pieces on a clear ground and on
// an opaque one, at one and two pixels a point; another width afterwards is drawn from the pieces.
TEST(ShadowPatch, AShadowDrawnAheadForItsWidthHasThePiecesPixels) {
  const QSize shape(420, 56);
  for (const double ratio : {1.0, 2.0}) {
    for (const QColor ground : {QColor(Qt::transparent), QColor(0x33, 0x66, 0x99)}) {
      SCOPED_TRACE(::testing::Message() << ratio << "× over " << ground.name(QColor::HexArgb).toStdString());
      const auto shadowOver = [&](ShadowPatch& patch, const QSize& size) {
        QImage image((size + QSize(2 * kMargin, 2 * kMargin)) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(ground);
        QPainter painter(&image);
        patch.paint(painter, QRect(QPoint(kMargin, kMargin), size));
        return image;
      };
      ShadowPatch kept(kLook);
      const QImage expected = shadowOver(kept, shape);
      const QImage wider = shadowOver(kept, shape + QSize(30, 0));
      ShadowPatch ahead(kLook);
      ahead.prepare(shape.height(), ratio);
      ahead.prepareWidth(shape.width());
      EXPECT_EQ(shadowOver(ahead, shape), expected);
      EXPECT_EQ(shadowOver(ahead, shape + QSize(30, 0)), wider);
      EXPECT_EQ(shadowOver(ahead, shape), expected);
    }
  }
}

}  // namespace
}  // namespace vx
