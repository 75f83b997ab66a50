#include "app/Model/ModelGestures.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/DesignSystem/LabeledSlider.h"
#include "appmodel/OpenDocument.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

// A slider over the cursor's size, bound as the inspectors bind theirs: every change is an edit.
class SliderOnTheModel : public testing::AppModelFixture {
 protected:
  std::unique_ptr<LabeledSlider> slider(AppModel& m) {
    auto row = std::make_unique<LabeledSlider>(
        QStringLiteral("Size"),
        Binding<double>{
            [&m] { return m.document().project.get() ? m.document().project.get()->cursor.size : 0.0; },
            [&m](const double& v) {
              m.document().edit("Cursor size", [v](DemoProject& p) { p.cursor.size = v; });
            }},
        0.5, 3.0, [](double v) { return QString::number(v, 'f', 1); }, continuousEditing(m.document()));
    row->resize(300, 30);
    row->show();
    return row;
  }
  static QPoint at(GestureSlider* s, double fraction) {
    return QPoint(static_cast<int>(GestureSlider::kKnob / 2 + (s->width() - GestureSlider::kKnob) * fraction),
                  s->height() / 2);
  }
};

TEST_F(SliderOnTheModel, ADragIsOneUndoStep) {
  AppModel& m = modelWithProject();
  const double before = m.document().project.get()->cursor.size;
  const std::size_t steps = m.document().undoStack->size();
  auto row = slider(m);
  GestureSlider* s = row->slider();
  QTest::mousePress(s, Qt::LeftButton, {}, at(s, 0.2));
  EXPECT_EQ(m.document().gestureDepth.get(), 1);
  for (double f : {0.3, 0.45, 0.6, 0.8}) QTest::mouseMove(s, at(s, f));
  QTest::mouseRelease(s, Qt::LeftButton, {}, at(s, 0.8));
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
  EXPECT_NE(m.document().project.get()->cursor.size, before);
  EXPECT_EQ(m.document().undoStack->size(), steps + 1);
  m.document().undo();
  EXPECT_EQ(m.document().project.get()->cursor.size, before);
}

TEST_F(SliderOnTheModel, APressThatMovesNothingLeavesNoStepAndDestroyingMidDragClosesTheGesture) {
  AppModel& m = modelWithProject();
  const std::size_t steps = m.document().undoStack->size();
  {
    auto row = slider(m);
    GestureSlider* s = row->slider();
    // A press and release on the knob itself: the value stays, no step.
    const QPoint knob(static_cast<int>(s->knobCentre()), s->height() / 2);
    QTest::mousePress(s, Qt::LeftButton, {}, knob);
    QTest::mouseRelease(s, Qt::LeftButton, {}, knob);
    EXPECT_EQ(m.document().gestureDepth.get(), 0);
    EXPECT_EQ(m.document().undoStack->size(), steps);
    // A press on the groove jumps (one step), then the slider goes away mid-drag.
    QTest::mousePress(s, Qt::LeftButton, {}, at(s, 0.9));
    EXPECT_EQ(m.document().gestureDepth.get(), 1);
  }
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
  EXPECT_FALSE(m.document().gestureHasBaseline.get());
  EXPECT_EQ(m.document().undoStack->size(), steps + 1);
}

}  // namespace
}  // namespace vx
