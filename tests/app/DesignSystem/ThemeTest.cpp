#include "app/DesignSystem/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"

namespace vx {
namespace {

TEST(ThemeTokens, HoldTheirValuesAndDerivedTokensFollowTheirBase) {
  EXPECT_EQ(Theme::trackZoom, Theme::accent);
  EXPECT_NEAR(Theme::canvas.redF(), 0.055, 1e-4);
  EXPECT_NEAR(Theme::canvas.greenF(), 0.058, 1e-4);
  EXPECT_NEAR(Theme::canvas.blueF(), 0.067, 1e-4);
  EXPECT_NEAR(Theme::accent.greenF(), 0.357, 1e-4);
  for (auto [token, alpha] : {std::pair{Theme::accentSoft, 0.14}, std::pair{Theme::accentGlow, 0.3}}) {
    EXPECT_EQ(token.rgb(), Theme::accent.rgb());
    EXPECT_EQ(token.redF(), Theme::accent.redF());
    EXPECT_NEAR(token.alphaF(), alpha, 1e-4);
  }
  EXPECT_EQ(Theme::stroke.rgb(), QColor(Qt::white).rgb());
  EXPECT_NEAR(Theme::stroke.alphaF(), 0.07, 1e-4);
  EXPECT_EQ(Theme::seam.rgb(), QColor(Qt::black).rgb());
  EXPECT_NEAR(Theme::seam.alphaF(), 0.45, 1e-4);
  EXPECT_EQ(Theme::opacity(Theme::accent, 0.14).rgba64(), Theme::accentSoft.rgba64());
}

TEST(ThemeTokens, ConvertToTheDocumentsColour) {
  EXPECT_EQ(rgbaColor(QColor::fromRgbF(1, 0, 0, 1)), (RGBAColor{1, 0, 0, 1}));
  const RGBAColor half = rgbaColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_NEAR(half.a, 0.5, 1e-4);
  EXPECT_NEAR(half.g, 0.4, 1e-4);
  // A colour without an sRGB form.
  EXPECT_EQ(rgbaColor(QColor()), RGBAColor::white());
  // Other colour models are converted, not read raw.
  const RGBAColor fromHsv = rgbaColor(QColor::fromHsvF(0, 1, 1));
  EXPECT_NEAR(fromHsv.r, 1, 1e-4);
  EXPECT_NEAR(fromHsv.g, 0, 1e-4);
  // Components beyond 0…1 of an extended colour are kept as they are.
  EXPECT_GT(rgbaColor(QColor::fromRgbF(1.5f, 0, 0, 1)).r, 1.4);
}

TEST(ThemeTypography, UsesInterAndDejaVuMonoAtTheScalesSizes) {
  struct Row {
    const QFont& font;
    double points;
    QFont::Weight weight;
    bool mono;
  };
  const Row rows[] = {
      {Theme::Typography::display(), 19, QFont::DemiBold, false},
      {Theme::Typography::title(), 15, QFont::DemiBold, false},
      {Theme::Typography::headline(), 12.5, QFont::DemiBold, false},
      {Theme::Typography::body(), 12, QFont::Normal, false},
      {Theme::Typography::control(), 12, QFont::Medium, false},
      {Theme::Typography::caption(), 11, QFont::Normal, false},
      {Theme::Typography::micro(), 10, QFont::Medium, false},
      {Theme::Typography::mono(), 11, QFont::Medium, true},
      {Theme::Typography::monoSmall(), 10, QFont::Medium, true},
  };
  for (const Row& row : rows) {
    EXPECT_NEAR(Theme::layoutPoints(row.font), row.points, 1e-6);
    EXPECT_EQ(row.font.weight(), row.weight);
    EXPECT_EQ(row.font.family(), QString::fromLatin1(row.mono ? Theme::kMonoFamily : Theme::kSystemFamily));
    // The face is really there, not a stand-in.
    EXPECT_EQ(QFontInfo(row.font).family(), row.font.family());
  }
  // A point of the layout is a pixel at scale 1, whatever the screen's logical resolution.
  EXPECT_EQ(QFontInfo(Theme::Typography::body()).pixelSize(), 12);
  EXPECT_EQ(QFontInfo(Theme::Typography::display()).pixelSize(), 19);
  // The same token is one font object for the process.
  EXPECT_EQ(&Theme::Typography::body(), &Theme::Typography::body());
}

TEST(ThemeMotion, EaseOutIsTheBezierAndTheSpringSettlesAfterAnOvershoot) {
  EXPECT_EQ(Theme::Motion::hover().durationMs, 110);
  EXPECT_EQ(Theme::Motion::press().durationMs, 80);
  EXPECT_EQ(Theme::Motion::panel().durationMs, 180);
  EXPECT_DOUBLE_EQ(Theme::Motion::easeOut(0), 0);
  EXPECT_DOUBLE_EQ(Theme::Motion::easeOut(1), 1);
  // The cubic Bézier (0,0) (0.58,1) at its parameter 0.5: x = 3·(1/2)³·0.58 + 1/8, y = 3/8 + 1/8.
  const double x = 3 * 0.25 * 0.5 * 0.58 + 0.125;
  EXPECT_NEAR(Theme::Motion::easeOut(x), 0.5, 1e-3);
  // Faster at the start than at the end.
  EXPECT_GT(Theme::Motion::easeOut(0.25), 0.25);

  EXPECT_EQ(Theme::Motion::selectSpring(0), 0);
  EXPECT_EQ(Theme::Motion::selectSpring(1), 1);
  double peak = 0;
  for (int i = 1; i < 100; ++i) peak = std::max(peak, Theme::Motion::selectSpring(i / 100.0));
  EXPECT_GT(peak, 1.0);
  EXPECT_LT(peak, 1.05);
  EXPECT_NEAR(Theme::Motion::selectSpring(0.99), 1, 2e-3);
  // The select animation runs the spring through Qt's curve.
  const Theme::Animation& select = Theme::Motion::select();
  EXPECT_NEAR(select.curve.valueForProgress(0.3), Theme::Motion::selectSpring(0.3), 1e-9);
  EXPECT_GT(select.durationMs, 260);
}

TEST(ThemeMix, BlendsStraightAndKeepsTheHueWhenFadingToClear) {
  EXPECT_EQ(Theme::mix(Theme::surface, Theme::surfaceHover, 0), Theme::surface);
  EXPECT_EQ(Theme::mix(Theme::surface, Theme::surfaceHover, 1), Theme::surfaceHover);
  EXPECT_EQ(Theme::mix(Theme::surface, Theme::surfaceHover, 7), Theme::surfaceHover);
  const QColor half = Theme::mix(QColor(Qt::transparent), Theme::accent, 0.5);
  EXPECT_NEAR(half.alphaF(), 0.5, 1e-3);
  EXPECT_NEAR(half.redF(), 1, 1e-3);
  EXPECT_NEAR(half.greenF(), Theme::accent.greenF(), 1e-3);
}

TEST(ContinuousCornersPath, StaysInsideItsRectangleAndBecomesACapsule) {
  const QRectF rect(10, 20, 100, 40);
  const QPainterPath path = ContinuousCorners::path(rect, 10);
  EXPECT_EQ(path.boundingRect(), rect);
  EXPECT_TRUE(path.contains(rect.center()));
  // The corner is cut: its very corner point lies outside, the side's middle inside.
  EXPECT_FALSE(path.contains(QPointF(rect.left() + 0.5, rect.top() + 0.5)));
  EXPECT_TRUE(path.contains(QPointF(rect.center().x(), rect.top() + 0.5)));
  // A corner starts easing 1.28 radii before the vertex, further out than a quarter circle would.
  EXPECT_EQ(path.elementAt(0).x, rect.left() + 12.8);
  EXPECT_EQ(path.elementAt(0).y, rect.top());
  // Past half the height it is a capsule: the left end meets the side at mid-height only.
  const QPainterPath capsule = ContinuousCorners::path(rect, 100);
  EXPECT_TRUE(capsule.contains(QPointF(rect.left() + 0.5, rect.center().y())));
  EXPECT_FALSE(capsule.contains(QPointF(rect.left() + 0.5, rect.top() + 5)));
  EXPECT_TRUE(ContinuousCorners::path(QRectF(0, 0, 0, 10), 5).isEmpty());
  // The border's path lies half its width inside.
  EXPECT_EQ(ContinuousCorners::borderPath(rect, 10, 2).boundingRect(), rect.adjusted(1, 1, -1, -1));
}

TEST(PanelSurface, DrawsInsideItsShapeAndNothingForAnEmptyRectangle) {
  QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    paintPanelSurface(painter, QRectF(0, 0, 0, 30), 10, Theme::surface);
    paintPanelSurface(painter, QRectF(5, 5, 0, 0), 10, Theme::surface);
  }
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
  {
    QPainter painter(&image);
    paintPanelSurface(painter, QRectF(image.rect()), 10, Theme::surface);
  }
  // The middle is the fill; the edge's middle is the fill under the 1-point stroke; the corner
  // pixel is outside the shape.
  EXPECT_EQ(QColor(image.pixel(20, 15)).rgb(), Theme::surface.rgb());
  const QColor edge(image.pixel(20, 0));
  EXPECT_GT(edge.red(), Theme::surface.red());
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(Hairline, IsOnePointAlongTheWholeEdge) {
  const QRectF bounds(0, 0, 200, 50);
  EXPECT_EQ(hairlineRect(bounds, Edge::bottom), QRectF(0, 49, 200, 1));
  EXPECT_EQ(hairlineRect(bounds, Edge::top), QRectF(0, 0, 200, 1));
  EXPECT_EQ(hairlineRect(bounds, Edge::leading), QRectF(0, 0, 1, 50));
  EXPECT_EQ(hairlineRect(bounds, Edge::trailing), QRectF(199, 0, 1, 50));
  EXPECT_EQ(hairlineRect(bounds, Edge::trailing, Qt::RightToLeft), QRectF(0, 0, 1, 50));
  EXPECT_TRUE(isHorizontal(Edge::top));
  EXPECT_FALSE(isHorizontal(Edge::trailing));

  // Over a widget, it follows the host's size and leaves the host's size alone.
  QWidget host;
  host.resize(120, 30);
  host.show();
  auto* line = new Hairline(&host, Edge::bottom);
  host.resize(150, 40);
  EXPECT_EQ(host.size(), QSize(150, 40));
  EXPECT_EQ(line->geometry(), QRect(0, 39, 150, 1));
}

}  // namespace
}  // namespace vx
