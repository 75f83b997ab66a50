// Tab through the export sheet: from the close button down the presets, the options, the note and
// the footer in the order they are read, also after a choice has made the options anew.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "app/DesignSystem/FocusRing.h"
#include "app/Editor/ExportSheet.h"
#include "app/Editor/PresetCard.h"
#include "support/AppModelFixture.h"

namespace vx::export_sheet_keys_tests {

class ExportSheetKeys : public testing::AppModelFixture {
 protected:
  // The widgets Tab reaches from the one with the keyboard, once round the sheet.
  static std::vector<QWidget*> tabRound(ExportSheet& sheet) {
    std::vector<QWidget*> reached;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < 60; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (!now || now == first || !sheet.isAncestorOf(now)) break;
      reached.push_back(now);
    }
    return reached;
  }
  // Within the scrolled content, which moves as the keyboard goes down it.
  static int topIn(ExportSheet& sheet, QWidget* w) {
    return w->mapTo(sheet.optionsPanel()->parentWidget(), QPoint(0, 0)).y();
  }
};

TEST_F(ExportSheetKeys, TabGoesDownTheSheetInTheOrderItIsRead) {
  modelWithProject();
  QWidget window;
  window.resize(1200, 800);
  window.show();
  ExportSheet sheet(*model, ExportSheet::Desktop{}, &window);
  sheet.open();
  QApplication::processEvents();
  sheet.activateWindow();
  QApplication::processEvents();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as opened" : "after a preset made the options anew");
    sheet.findChild<QWidget*>(QStringLiteral("closeButton"))->setFocus();
    const std::vector<QWidget*> reached = tabRound(sheet);
    ASSERT_FALSE(reached.empty());
    EXPECT_EQ(reached.back(), sheet.exportButton()) << "the footer's Export comes last";
    // Within the scrolled content (presets, options, note) the keyboard only goes down.
    int lastTop = -1;
    bool optionsReached = false;
    for (QWidget* w : reached) {
      if (!sheet.optionsPanel()->isAncestorOf(w) && !sheet.sensitiveNote()->isAncestorOf(w) &&
          !dynamic_cast<PresetCard*>(w))
        continue;
      optionsReached = optionsReached || sheet.optionsPanel()->isAncestorOf(w);
      const int top = topIn(sheet, w);
      EXPECT_GE(top, lastTop) << "went back up to " << w->metaObject()->className();
      lastTop = top;
    }
    EXPECT_TRUE(optionsReached);
    // The cards that Tab reaches show where the keyboard is.
    const auto card =
        std::find_if(reached.begin(), reached.end(), [](QWidget* w) { return dynamic_cast<PresetCard*>(w); });
    ASSERT_NE(card, reached.end());
    (*card)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(FocusRing::shows(**card));
    const auto cancelAt = std::find(reached.begin(), reached.end(), sheet.cancelButton());
    ASSERT_NE(cancelAt, reached.end());
    for (auto it = cancelAt; it != reached.end(); ++it)
      EXPECT_FALSE(sheet.optionsPanel()->isAncestorOf(*it)) << "an option after the footer's Cancel";
    QTest::mouseClick(sheet.cards()[1], Qt::LeftButton);
    QApplication::processEvents();
  }
}

}  // namespace vx::export_sheet_keys_tests
