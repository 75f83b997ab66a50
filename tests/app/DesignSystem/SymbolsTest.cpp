#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <thread>

#include "app/Model/EditorTool.h"

namespace vx {
namespace {

// Every symbol the shared controls, the design sheet and the shell's screens draw.
const char* const kUsedNames[] = {
    "paintpalette",
    "magnifyingglass",
    "plus.magnifyingglass",
    "cursorarrow",
    "video",
    "textformat",
    "eye.slash",
    "text.word.spacing",
    "waveform",
    "wand.and.stars",
    "chevron.left",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "play.fill",
    "lock.fill",
    "checkmark",
    "exclamationmark.triangle.fill",
    "film.stack",
    "sparkles",
    "chevron.up.chevron.down",
    "arrow.clockwise.circle",
    "checkmark.circle.fill",
    "info.circle.fill",
    "gear",
    "keyboard",
    "mic",
    "pause.circle.fill",
    "play.rectangle.fill",
    "record.circle",
    "record.circle.fill",
    "rectangle.dashed.badge.record",
    "timer",
    "circle",
};

struct Coverage {
  int painted = 0;
  bool onlyTint = true;
};

Coverage paintInto(const QString& name, const QColor& tint) {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    Symbols::paint(painter, QRectF(0, 0, 48, 48), name, tint);
  }
  Coverage c;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      const QColor px = image.pixelColor(x, y);
      if (px.alpha() == 0) continue;
      ++c.painted;
      if (px.alpha() > 128 &&
          (std::abs(px.red() - tint.red()) > 2 || std::abs(px.green() - tint.green()) > 2 ||
           std::abs(px.blue() - tint.blue()) > 2)) {
        c.onlyTint = false;
      }
    }
  }
  return c;
}

TEST(Symbols, EveryNameInUseHasADrawingOfItsOwnThatIsDrawnInTheTint) {
  for (const char* name : kUsedNames) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Symbols::contains(QString::fromLatin1(name)));
    const Coverage c = paintInto(QString::fromLatin1(name), Theme::accent);
    EXPECT_GT(c.painted, 48);
    EXPECT_TRUE(c.onlyTint);
  }
  for (EditorTool tool : EditorTools::allTools) {
    const auto name = EditorTools::railSymbol(tool);
    EXPECT_TRUE(Symbols::contains(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))));
  }
  EXPECT_GE(Symbols::names().size(), static_cast<qsizetype>(std::size(kUsedNames)));
}

// The launch reads the drawings on a thread of its own, which has ended by the time they are drawn.
TEST(Symbols, DrawingsReadOnAThreadThatHasEndedAreDrawnOnTheApplicationsThread) {
  std::thread([] { Symbols::readAll(); }).join();
  static int warnings = 0;
  warnings = 0;
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++warnings; });
  for (const QString& name : Symbols::names()) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_GT(paintInto(name, Theme::accent).painted, 0);
  }
  qInstallMessageHandler(before);
  EXPECT_EQ(warnings, 0);
}

QImage paintedAt(const QString& name, double side, double pixelRatio, const QColor& tint) {
  QImage image(static_cast<int>(std::ceil(side * pixelRatio)) + 4, static_cast<int>(std::ceil(side * pixelRatio)) + 4,
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Symbols::paint(painter, QRectF(1, 1, side, side), name, tint);
  return image;
}

// The launch draws the recorder bar's symbols on a thread while the bar is shown: its first paint
// draws what the thread kept, the same pixels as a drawing of its own, whatever the resolution.
TEST(Symbols, LooksPreparedOnAThreadAreTheOnesAPaintDraws) {
  // The drawings are kept for the process: a repeated run takes tints no run before it drew.
  static int run = 0;
  const int green = 0x20 + run++ % 0xc0;
  for (const double ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    const QColor prepared = QColor::fromRgb(0x10, green, static_cast<int>(0x30 + ratio * 10));
    const QColor drawnHere = QColor::fromRgb(0x10, green, static_cast<int>(0x31 + ratio * 10));
    const Symbols::Look look{QStringLiteral("mic.fill"), Symbols::boxFor(15), prepared};
    EXPECT_FALSE(Symbols::kept(look, ratio));
    Symbols::prepare({look, {QStringLiteral("no.such.symbol"), 10, prepared}}, ratio).join();
    EXPECT_TRUE(Symbols::kept(look, ratio));
    EXPECT_FALSE(Symbols::kept({look.name, look.side, drawnHere}, ratio));

    // Two tints of one drawing differ in colour alone.
    const QImage fromThread = paintedAt(look.name, look.side, ratio, prepared);
    const QImage fromPaint = paintedAt(look.name, look.side, ratio, drawnHere);
    ASSERT_EQ(fromThread.size(), fromPaint.size());
    int covered = 0;
    for (int y = 0; y < fromThread.height(); ++y) {
      for (int x = 0; x < fromThread.width(); ++x) {
        ASSERT_EQ(qAlpha(fromThread.pixel(x, y)), qAlpha(fromPaint.pixel(x, y))) << x << "," << y;
        covered += qAlpha(fromThread.pixel(x, y)) > 0;
      }
    }
    EXPECT_GT(covered, 20);
  }
}

TEST(Symbols, AnUnknownNameDrawsAVisiblePlaceholder) {
  EXPECT_FALSE(Symbols::contains(QStringLiteral("no.such.symbol")));
  const Coverage c = paintInto(QStringLiteral("no.such.symbol"), Theme::text);
  EXPECT_GT(c.painted, 100);
  // An empty rectangle draws nothing and does not fail.
  QImage image(4, 4, QImage::Format_ARGB32);
  QPainter painter(&image);
  Symbols::paint(painter, QRectF(0, 0, 0, 0), QStringLiteral("checkmark"), Theme::text);
}

}  // namespace
}  // namespace vx
