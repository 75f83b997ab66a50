// The wheel over a slider: ignored (so that it goes on to the scrolling panel around, as Qt passes
// an ignored wheel event to the parent) and no value moved until the slider has focus, for the
// inspector rows' slider and the plain one of the feature panels alike.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/DesignSystem/FocusedSlider.h"
#include "app/DesignSystem/GestureSlider.h"

namespace vx {
namespace {

// Whether `slider` took a wheel notch down.
bool wheelTaken(QWidget* slider) {
  const QPointF at = QRectF(slider->rect()).center();
  QWheelEvent event(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  event.setAccepted(true);
  QCoreApplication::sendEvent(slider, &event);
  return event.isAccepted();
}

TEST(FocusedSlider, TheWheelGoesOnToThePanelUntilASliderHasFocus) {
  QWidget panel;
  auto* column = new QVBoxLayout(&panel);
  auto* plain = new FocusedSlider(Qt::Horizontal);
  plain->setRange(0, 100);
  plain->setValue(50);
  column->addWidget(plain);
  int begins = 0;
  auto* gesture = new GestureSlider(0, 1, ContinuousEditing{[&] { ++begins; }, [] {}});
  gesture->setValue(0.5);
  column->addWidget(gesture);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  panel.activateWindow();
  // The window gives its first focusable widget focus: the person has not yet chosen a slider.
  QApplication::processEvents();
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  ASSERT_FALSE(plain->hasFocus() || gesture->hasFocus());

  EXPECT_FALSE(wheelTaken(plain));
  EXPECT_FALSE(wheelTaken(gesture));
  EXPECT_EQ(plain->value(), 50);
  EXPECT_EQ(gesture->value(), 0.5);
  EXPECT_EQ(begins, 0);
  EXPECT_EQ(plain->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";

  plain->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return plain->hasFocus(); }));
  EXPECT_TRUE(wheelTaken(plain));
  EXPECT_LT(plain->value(), 50);
  gesture->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gesture->hasFocus(); }));
  EXPECT_TRUE(wheelTaken(gesture));
  EXPECT_NEAR(gesture->value(), 0.49, 1e-9) << "one step down, as a key press";
  EXPECT_EQ(begins, 1) << "a notch is one gesture";
}

}  // namespace
}  // namespace vx
