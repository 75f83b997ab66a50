#include "app/Inspectors/AdaptiveGrid.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Widths whose columns fall on half points (the canvas inspector's swatches: 252 points, four
// columns of 58.5) and whole ones: every cell lies within the grid and clear of the next.
TEST(AdaptiveGrid, CellsStayWithinTheGridAndApartAtEveryWidth) {
  for (const int width : {252, 251, 253, 200, 58, 300}) {
    SCOPED_TRACE(width);
    AdaptiveGrid grid(58, 6, 8);
    for (int i = 0; i < 7; ++i) grid.addCell(new QWidget);
    grid.show();
    grid.resize(width, 200);
    const int columns = grid.columns();
    for (std::size_t i = 0; i < grid.cells().size(); ++i) {
      const QRect cell = grid.cells()[i]->geometry();
      EXPECT_GE(cell.left(), 0);
      EXPECT_LE(cell.x() + cell.width(), width);
      if (i % static_cast<std::size_t>(columns) != 0) {
        const QRect before = grid.cells()[i - 1]->geometry();
        EXPECT_GE(cell.x(), before.x() + before.width() + 5) << "cell " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vx
