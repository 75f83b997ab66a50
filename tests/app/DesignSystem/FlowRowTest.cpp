#include "app/DesignSystem/FlowRow.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace vx {
namespace {

struct FlowCase {
  const char* name;
  std::vector<QSizeF> children;
  double spacing;
  std::optional<double> width;
  QSizeF measured;
  std::vector<QPointF> placed;  // within a rectangle at (10, 20) of the same width
};

TEST(FlowRow, MeasuresAndPlacesAsTheTableSays) {
  const std::vector<FlowCase> cases = {
      {"no children", {}, 4, 100.0, {100, 0}, {}},
      {"no children, unlimited width", {}, 4, std::nullopt, {0, 0}, {}},
      {"one child wider than the width", {{150, 10}}, 4, 100.0, {100, 10}, {{10, 20}}},
      {"exact fit stays in one row",
       {{30, 10}, {30, 10}, {32, 10}},
       4,
       100.0,
       {100, 10},
       {{10, 20}, {44, 20}, {78, 20}}},
      {"one more point wraps",
       {{30, 10}, {30, 10}, {33, 10}},
       4,
       100.0,
       {100, 24},
       {{10, 20}, {44, 20}, {10, 34}}},
      {"rows of different heights, the shorter child in its row's middle",
       {{60, 10}, {30, 25}, {50, 8}, {80, 12}},
       4,
       100.0,
       {100, 53},
       {{10, 27.5}, {74, 20}, {10, 49}, {10, 61}}},
      {"unlimited width counts a trailing spacing",
       {{10, 5}, {20, 7}, {30, 3}},
       6,
       std::nullopt,
       {78, 7},
       {{10, 21}, {26, 20}, {52, 22}}},
      {"wide child after others gets its own row",
       {{20, 10}, {200, 10}, {20, 10}},
       4,
       100.0,
       {100, 38},
       {{10, 20}, {10, 34}, {10, 48}}},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlowRow::measure(c.children, c.spacing, c.width), c.measured);
    const double width = c.width.value_or(1e9);
    EXPECT_EQ(FlowRow::place(c.children, c.spacing, QRectF(10, 20, width, 500)), c.placed);
  }
}

// A widget with a fixed ideal size.
class Block : public QWidget {
 public:
  explicit Block(QSize size) : size_(size) {}
  QSize sizeHint() const override { return size_; }

 private:
  QSize size_;
};

TEST(FlowRowLayout, GivesEveryChildItsIdealSizeAndWrapsToTheContainer) {
  QWidget container;
  auto* flow = new FlowRowLayout(4, &container);
  std::vector<Block*> blocks;
  for (int w : {40, 40, 40, 40}) {
    blocks.push_back(new Block(QSize(w, 20)));
    flow->addWidget(blocks.back());
  }
  EXPECT_TRUE(flow->hasHeightForWidth());
  EXPECT_EQ(flow->heightForWidth(100), 44);
  EXPECT_EQ(flow->sizeHint(), QSize(176, 20));
  flow->setGeometry(QRect(0, 0, 100, 44));
  EXPECT_EQ(blocks[0]->geometry(), QRect(0, 0, 40, 20));
  EXPECT_EQ(blocks[1]->geometry(), QRect(44, 0, 40, 20));
  EXPECT_EQ(blocks[2]->geometry(), QRect(0, 24, 40, 20));
  EXPECT_EQ(blocks[3]->geometry(), QRect(44, 24, 40, 20));
}

}  // namespace
}  // namespace vx
