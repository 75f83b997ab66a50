// The painter's shortcuts for a crowded timeline draw what the items drawn one by one would.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/DesignSystem/Theme.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/ShapePictures.h"
#include "app/Timeline/TimelineBlocks.h"
#include "app/Timeline/TimelinePainter.h"
#include "core/Project/DemoProject.h"

namespace vx::timeline_painter_tests {

constexpr int kScale = 2;
constexpr QSize kSize{400, 80};

LaneModel oneRow(std::vector<LaneItem> items) {
  LaneModel lanes;
  lanes.hasProject = true;
  LaneRow row;
  row.top = 30;
  row.items = std::move(items);
  lanes.rows.push_back(std::move(row));
  lanes.height = kSize.height();
  return lanes;
}

LaneItem item(ItemKind kind, double x, double width, LaneTint tint = LaneTint::warning) {
  LaneItem i;
  i.kind = kind;
  i.id = UUID::random();
  i.rect = {x, 30, width, LaneModel::kBlockHeight};
  i.tint = tint;
  return i;
}

QImage painted(const LaneModel& lanes) {
  QImage image(kSize * kScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScale);
  QPainter painter(&image);
  TimelinePainter::paint(painter, lanes, {}, QRect(QPoint(0, 0), kSize), -100);
  return image;
}

// The device pixel at content point (x, y).
QColor at(const QImage& image, double x, double y) {
  return image.pixelColor(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

int distance(const QColor& a, const QColor& b) {
  return std::max(
      {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Silence marks too narrow for their dashes that overlap and touch: the points two of them cover
// are as deep as two fills, the others as one, the gaps empty, as when each was filled alone.
// Narrow zoom blocks side by side keep what tells them apart: "2.0×", not six identical "Follow…".
TEST(TimelinePainter, ALabelTooWideForItsBlockShortensToWhatTellsBlocksApart) {
  const QFont font = Theme::systemFont(Block::kLabelPoints, QFont::DemiBold);
  const QFontMetricsF metrics(font);
  Block zoom{Theme::trackZoom, QStringLiteral("Follow 2.0\u00d7"), false};
  zoom.shortLabel = QStringLiteral("2.0\u00d7");
  const double whole = metrics.horizontalAdvance(*zoom.label);
  EXPECT_EQ(zoom.fittedLabel(metrics, whole + 1), *zoom.label);
  EXPECT_EQ(zoom.fittedLabel(metrics, metrics.horizontalAdvance(*zoom.shortLabel) + 1), *zoom.shortLabel);
  // Without a short label the label is cut as before.
  Block clip{Theme::trackVideo, QStringLiteral("recording.mov"), false};
  EXPECT_TRUE(clip.fittedLabel(metrics, 30).endsWith(QChar(0x2026)));
}

// Zooms one after another, alike and not: each block's texts are its own zoom's.
TEST(LaneModel, ZoomBlocksShortenToTheirScale) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 10);
  const auto zoom = [](double scale, bool follows, ZoomStyle style) {
    ZoomEvent z;
    z.id = UUID::random();
    z.start = 1;
    z.duration = 0.4;
    z.scale = scale;
    z.followsCursor = follows;
    z.style = style;
    return z;
  };
  p.zoomEvents = {zoom(2, true, ZoomStyle::camera),     zoom(2, true, ZoomStyle::camera),
                  zoom(2, false, ZoomStyle::camera),    zoom(1.65, false, ZoomStyle::camera),
                  zoom(1.65, false, ZoomStyle::loupe), zoom(2, true, ZoomStyle::camera)};
  const LaneModel lanes =
      LaneModels::build(&p, {}, {}, TimelineGeometry::make(&p, 88 + 112 + 2000, 1), false);
  std::vector<std::pair<std::string, std::string>> texts;
  for (const LaneRow& row : lanes.rows)
    for (const LaneItem& item : row.items)
      if (item.kind == ItemKind::zoom)
        texts.emplace_back(item.label.value_or(""), item.shortLabel.value_or(""));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Follow 2.0\u00d7", "2.0\u00d7"}, {"Follow 2.0\u00d7", "2.0\u00d7"},
      {"2.0\u00d7", "2.0\u00d7"},        {"1.65\u00d7", "1.65\u00d7"},
      {"Loupe 1.65\u00d7", "1.65\u00d7"}, {"Follow 2.0\u00d7", "2.0\u00d7"}};
  EXPECT_EQ(texts, expected);
}

TEST(TimelinePainter, AShortTextOrPrivacyBlockKeepsTheFirstLetterOfItsKind) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", 10);
  Overlay title;
  title.id = UUID::random();
  title.kind = OverlayKind::title("Checkout", "in two clicks");
  title.start = 1;
  title.duration = 0.3;
  Overlay blur = title;
  blur.id = UUID::random();
  blur.kind = OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 14);
  p.overlays = {title, blur};
  const LaneModel lanes = LaneModels::build(&p, {}, {}, TimelineGeometry::make(&p, 88 + 112 + 400, 1), false);
  std::vector<std::pair<std::string, std::string>> labels;
  for (const LaneRow& row : lanes.rows)
    for (const LaneItem& item : row.items)
      if (item.kind == ItemKind::overlay || item.kind == ItemKind::region)
        labels.emplace_back(item.label.value_or(""), item.shortLabel.value_or(""));
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, std::string>>{{"Title", "T"}, {"Blur", "B"}}));
  Block block{Theme::trackText, QStringLiteral("Title"), false};
  block.shortLabel = QStringLiteral("T");
  const QFontMetricsF metrics(Theme::systemFont(Block::kLabelPoints, QFont::DemiBold));
  EXPECT_EQ(block.fittedLabel(metrics, metrics.horizontalAdvance(QStringLiteral("T")) + 1),
            QStringLiteral("T"));
}

TEST(TimelinePainter, PlainBarsSideBySideKeepTheDepthOfEachPoint) {
  // The last one lies before the first: marks are not always in time order.
  const LaneModel lanes = oneRow({item(ItemKind::silence, 200, 3), item(ItemKind::silence, 202, 3),
                                  item(ItemKind::silence, 205, 2), item(ItemKind::silence, 210, 1),
                                  item(ItemKind::silence, 198, 3)});
  const QImage image = painted(lanes);
  QImage expected(kSize * kScale, QImage::Format_ARGB32_Premultiplied);
  expected.setDevicePixelRatio(kScale);
  {
    QPainter painter(&expected);
    painter.fillRect(QRect(QPoint(0, 0), kSize), Theme::canvas);
    const QColor mark = Theme::opacity(Theme::warning, 0.35);
    for (const LaneItem& i : lanes.rows.front().items)
      painter.fillRect(plainRect(QRectF(i.rect.x, i.rect.y, i.rect.width, i.rect.height)), mark);
  }
  for (const double x : {197.5, 198.5, 200.5, 202.5, 204.5, 205.5, 207.5, 209.5, 210.5, 211.5})
    EXPECT_LE(distance(at(image, x, 40), at(expected, x, 40)), 2) << "at x " << x;
  EXPECT_GT(distance(at(image, 202.5, 40), at(image, 203.5, 40)), 4) << "the overlap is deeper";
}

// Plain bars apart from one another, at a whole and at a fractional device scale: every pixel of
// their band below the ruler is the one a smoothed fill of each bar alone over the empty lane gives.
TEST(TimelinePainter, PlainBarsAreThePixelsOfSmoothedFills) {
  const std::vector<LaneItem> bars = {item(ItemKind::silence, 200, 3), item(ItemKind::silence, 240, 1),
                                      item(ItemKind::silence, 270, 2), item(ItemKind::silence, 301, 4)};
  const QColor mark = Theme::opacity(Theme::warning, 0.35);
  for (const double scale : {1.0, 2.0, 1.5}) {
    const QSize pixels(static_cast<int>(kSize.width() * scale), static_cast<int>(kSize.height() * scale));
    const auto paint = [&](const LaneModel& lanes) {
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(scale);
      QPainter painter(&image);
      TimelinePainter::paint(painter, lanes, {}, QRect(QPoint(0, 0), kSize), -100);
      return image;
    };
    const QImage image = paint(oneRow(bars));
    QImage expected = paint(oneRow({}));
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing);
      for (const LaneItem& i : bars)
        painter.fillRect(plainRect(QRectF(i.rect.x, i.rect.y, i.rect.width, i.rect.height)), mark);
    }
    // Below the ruler's band, which is drawn over the lanes' top.
    const double band = std::max(30.0, TimelinePainter::rulerBandHeight(oneRow({})));
    const int top = static_cast<int>(std::ceil(band * scale));
    const int bottom = static_cast<int>(std::ceil((30 + LaneModel::kBlockHeight) * scale));
    int differing = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < pixels.width(); ++x) differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "at scale " << scale;
  }
}

// Blocks of one look that begin under each other are one run with a border at its two ends only,
// and as deep a fill as the blocks had; a block clear of them stays on its own.
TEST(TimelinePainter, OverlappingBlocksAreOneRunAsDeepAsTheyWere) {
  std::vector<LaneItem> zooms;
  for (int i = 0; i < 20; ++i) zooms.push_back(item(ItemKind::zoom, 100 + i * 3, 6, LaneTint::zoom));
  zooms.push_back(item(ItemKind::zoom, 300, 6, LaneTint::zoom));
  const QImage image = painted(oneRow(zooms));
  const QColor inside = at(image, 130, 40);
  const QColor alone = at(image, 302.5, 40);
  // Inside the run lie two fills and the blocks' borders; a lone block's middle shows one fill.
  EXPECT_GT(inside.red() + inside.green() + inside.blue(), alone.red() + alone.green() + alone.blue());
  // The run's edge has the border; the space after it is the canvas.
  EXPECT_LE(distance(at(image, 170, 40), Theme::canvas), 2);
  EXPECT_GT(distance(at(image, 100.2, 40), Theme::canvas), 20);
}

// Overlays are listed as the document holds them, not by time: a title added at the start after
// a later keystroke block is drawn where it is, and the later block keeps its own look.
TEST(TimelinePainter, ABlockListedAfterALaterOneIsDrawnWhereItBegins) {
  LaneItem later = item(ItemKind::overlay, 300, 26, LaneTint::text);
  later.label = "Keyboard";
  later.shortLabel = "K";
  LaneItem title = item(ItemKind::overlay, 150, 60, LaneTint::text);
  title.label = "Title";
  const QImage image = painted(oneRow({later, title}));
  EXPECT_GT(distance(at(image, 180, 40), Theme::canvas), 20) << "the title was not drawn";
  EXPECT_LE(distance(at(image, 250, 40), Theme::canvas), 2);
  EXPECT_GT(distance(at(image, 313, 40), Theme::canvas), 20);
}

// Blocks and grips drawn through kept pictures land on the same pixels as each drawn on its own
// (blending in another order rounds a level or two apart):
// at fractional places and sizes, selected, under an opacity, below a fractional row, and from a
// turned painter (which draws them directly).
TEST(TimelinePainter, ShapesThroughPicturesMatchShapesDrawnAlone) {
  struct Case {
    const char* name;
    double top;
    double opacity;
    bool turned;
  };
  const Case cases[] = {{"plain", 30, 1, false},
                        {"under an opacity", 30, 0.55, false},
                        {"fractional row", 30.3, 1, false},
                        {"turned painter", 30, 1, true}};
  for (const Case& c : cases) {
    const auto draw = [&](ShapePictures* pictures) {
      QImage image(kSize * kScale, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(kScale);
      QPainter painter(&image);
      painter.fillRect(QRect(QPoint(0, 0), kSize), Theme::canvas);
      if (c.turned) painter.rotate(0.5);
      painter.setOpacity(c.opacity);
      for (int i = 0; i < 24; ++i) {
        const double x = 10 + i * 15.3;
        const Block block{Theme::trackVideo, std::nullopt, i % 5 == 0};
        // The same look again and again, and some of other widths.
        block.paint(painter, QRectF(x, c.top, i % 3 == 0 ? 4.4 : 9.7, LaneModel::kBlockHeight), {}, pictures);
        fillRoundedBlock(painter, QRectF(x + 11, c.top + 5, 2, 12), 1, Theme::opacity(Qt::white, 0.45),
                         pictures);
      }
      return image;
    };
    ShapePictures pictures;
    const QImage kept = draw(&pictures);
    const QImage alone = draw(nullptr);
    int worst = 0;
    for (int y = 0; y < kept.height(); ++y) {
      for (int x = 0; x < kept.width(); ++x)
        worst = std::max(worst, distance(kept.pixelColor(x, y), alone.pixelColor(x, y)));
    }
    EXPECT_LE(worst, 2) << c.name;
  }
}

}  // namespace vx::timeline_painter_tests
