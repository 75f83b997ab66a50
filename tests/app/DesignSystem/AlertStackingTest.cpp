// One sheet at a time on a window: a question replaces the sheet it is asked over, a notice waits
// for the sheet to close, and an error about the sheet's own work comes over it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <optional>

#include "app/DesignSystem/AlertBox.h"
#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/Model/SheetOpening.h"
#include "app/Model/SheetWindow.h"

namespace vx::alert_stacking_tests {
namespace {

Alert alertOf(Alert::Style style, const char* title, std::vector<QString> buttons) {
  Alert alert;
  alert.style = style;
  alert.title = QString::fromUtf8(title);
  alert.buttons = std::move(buttons);
  return alert;
}

AlertBox* shownAlert(QWidget& window) {
  for (AlertBox* box : window.findChildren<AlertBox*>())
    if (box->isVisible()) return box;
  return nullptr;
}

class AlertStacking : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(900, 600);
    window.show();
    sheet = new QDialog(&window, kSheetWindowFlags);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(400, 300);
    sheet->open();
    QApplication::processEvents();
    ASSERT_TRUE(sheet->isVisible());
  }
  void TearDown() override {
    for (AlertBox* box : window.findChildren<AlertBox*>()) box->reject();
    QApplication::processEvents();
  }

  QWidget window;
  QDialog* sheet = nullptr;
  MessageBoxAlerter alerter;
};

TEST_F(AlertStacking, AQuestionReplacesTheSheet) {
  const Alert keep = alertOf(Alert::Style::warning, "Keep \u201cDemo\u201d?", {"Keep", "Delete", "Cancel"});
  std::optional<int> answer;
  alerter.show(keep, &window, [&](int a) { answer = a; });
  QApplication::processEvents();
  EXPECT_FALSE(sheet->isVisible()) << "the sheet's buttons would show beside the question's";
  AlertBox* box = shownAlert(window);
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box->buttons()[0], Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(answer, 0);
}

TEST_F(AlertStacking, ANoticeWaitsForTheSheetToClose) {
  const Alert notice = alertOf(Alert::Style::informational, "No speech was found", {"OK"});
  std::optional<int> answer;
  alerter.show(notice, &window, [&](int a) { answer = a; });
  QApplication::processEvents();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(shownAlert(window), nullptr) << "a notice came over the sheet";
  sheet->reject();
  QApplication::processEvents();
  QApplication::processEvents();
  AlertBox* box = shownAlert(window);
  ASSERT_NE(box, nullptr) << "the notice never came";
  box->buttons()[0]->click();
  QApplication::processEvents();
  EXPECT_EQ(answer, 0);
}

TEST_F(AlertStacking, AnErrorComesOverTheSheetWhoseWorkFailed) {
  const Alert error = alertOf(Alert::Style::warning, "Could not write the export", {"OK"});
  alerter.show(error, &window, [](int) {});
  QApplication::processEvents();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_NE(shownAlert(window), nullptr);
}

// The other way round: a sheet opened while a notice is up (a recording's fault told as it ended,
// then the ready sheet) waits for the notice's answer rather than coming up beside it.
TEST(SheetOpening, ASheetOpenedUnderANoticeWaitsForItsAnswer) {
  QWidget window;
  window.resize(900, 600);
  window.show();
  MessageBoxAlerter alerter;
  alerter.show(alertOf(Alert::Style::informational, "No system audio", {"OK"}), &window, [](int) {});
  QApplication::processEvents();
  AlertBox* notice = shownAlert(window);
  ASSERT_NE(notice, nullptr);
  auto* sheet = new QDialog(&window, kSheetWindowFlags);
  sheet->setWindowModality(Qt::WindowModal);
  SheetOpening::openOnShownWindow(sheet);
  QApplication::processEvents();
  EXPECT_FALSE(sheet->isVisible()) << "two sheets at once";
  notice->buttons()[0]->click();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(sheet->isVisible()) << "the sheet never came";
  EXPECT_EQ(shownAlert(window), nullptr);
}

}  // namespace
}  // namespace vx::alert_stacking_tests
