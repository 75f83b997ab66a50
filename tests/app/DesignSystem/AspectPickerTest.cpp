#include "app/DesignSystem/AspectPicker.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/DesignSystem/AspectTile.h"

namespace vx {
namespace {

std::string onTile(Size2 current) {
  std::string on;
  for (const CanvasAspect& entry : CanvasAspect::all()) {
    if (AspectPicker::isOn(entry, current)) on += (on.empty() ? "" : ",") + entry.id;
  }
  return on;
}

TEST(AspectPicker, ExactlyOneTileIsOnForAnyCanvas) {
  struct Row {
    Size2 current;
    const char* on;
  };
  const Row rows[] = {
      {{1920, 1080}, "16:9"},
      {{1080, 1920}, "9:16"},
      {{1000, 1000}, "1:1"},
      {{1080, 1350}, "4:5"},
      {{1440, 1080}, "4:3"},
      {{2520, 1080}, "21:9"},
      // Within 2 % of 16:9 (1.7778): 1.75 is 1.6 % off.
      {{1750, 1000}, "16:9"},
      // 3 % off every shape: the tile without a ratio.
      {{1831, 1000}, "original"},
      {{1000, 0}, "original"},
      {{0, 0}, "original"},
      {{1000, -5}, "original"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(onTile(row.current), row.on) << row.current.width << "x" << row.current.height;
  }
}

TEST(AspectPicker, ReportsTheClickedShapeAndMovesOnlyWhenTheCallerChangesTheCanvas) {
  std::vector<std::string> picked;
  AspectPicker picker(Size2{1920, 1080}, [&](const CanvasAspect& a) { picked.push_back(a.id); });
  picker.resize(400, 200);
  picker.show();
  ASSERT_EQ(picker.tiles().size(), CanvasAspect::all().size());
  QTest::mouseClick(picker.tiles()[3], Qt::LeftButton);
  EXPECT_EQ(picked, std::vector<std::string>{"1:1"});
  EXPECT_TRUE(picker.tiles()[1]->isOn());
  EXPECT_FALSE(picker.tiles()[3]->isOn());
  picker.setCurrent(Size2{1080, 1080});
  EXPECT_TRUE(picker.tiles()[3]->isOn());
  EXPECT_FALSE(picker.tiles()[1]->isOn());
  // The tiles wrap 6 points apart.
  EXPECT_EQ(picker.tiles()[1]->x() - picker.tiles()[0]->geometry().right() - 1, 6);
}

TEST(AspectTile, OutlineFollowsTheRatioAndTheSelectedLookWins) {
  EXPECT_EQ(AspectTile::glyphSize(16.0 / 9.0), QSizeF(22, 22 * 9.0 / 16.0));
  EXPECT_EQ(AspectTile::glyphSize(0.5625), QSizeF(22 * 0.5625, 22));
  EXPECT_EQ(AspectTile::glyphSize(1.0), QSizeF(22, 22));
  EXPECT_EQ(AspectTile::glyphSize(std::nullopt), QSizeF(22, 13.64));
  struct Row {
    bool on, hovering;
    QColor fill, border, glyph;
    double line;
  };
  const Row rows[] = {
      {true, false, Theme::accentSoft, Theme::opacity(Theme::accent, 0.5), Theme::accent, 1.6},
      {true, true, Theme::accentSoft, Theme::opacity(Theme::accent, 0.5), Theme::accent, 1.6},
      {false, true, Theme::surfaceHover, Theme::stroke, Theme::textTertiary, 1.2},
      {false, false, Qt::transparent, Theme::stroke, Theme::textTertiary, 1.2},
  };
  for (const Row& row : rows) {
    const AspectTile::Look look = AspectTile::look(row.on, row.hovering);
    EXPECT_EQ(look.fill.alpha(), row.fill.alpha());
    if (row.fill.alpha() > 0) {
      EXPECT_EQ(look.fill, row.fill);
    }
    EXPECT_EQ(look.border, row.border);
    EXPECT_EQ(look.glyph, row.glyph);
    EXPECT_EQ(look.glyphLine, row.line);
  }
  EXPECT_EQ(AspectTile::toolTipText(CanvasAspect::wide()), QString::fromUtf8("16:9 \u2014 YouTube, X, docs"));
  AspectTile tile(CanvasAspect::original(), true);
  EXPECT_EQ(tile.width(), 46);
}

}  // namespace
}  // namespace vx
