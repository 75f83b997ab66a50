#include "app/DesignSystem/LabeledSlider.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/DesignSystem/ElidedLabel.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/Theme.h"

namespace vx {
namespace {

// Counts the gesture calls and keeps the depth, as the application model does.
struct GestureCount {
  int begins = 0;
  int ends = 0;
  int depth = 0;
  std::vector<std::string> calls;
  ContinuousEditing editing() {
    return {[this] {
              ++begins;
              ++depth;
              calls.push_back("begin");
            },
            [this] {
              ++ends;
              depth = std::max(0, depth - 1);
              calls.push_back("end");
            }};
  }
};

struct SliderFixture : ::testing::Test {
  std::shared_ptr<double> value = std::make_shared<double>(0.25);
  std::vector<double> written;
  GestureCount gestures;
  std::unique_ptr<LabeledSlider> make() {
    auto slider = std::make_unique<LabeledSlider>(
        QStringLiteral("Size"),
        Binding<double>{[v = value] { return *v; },
                        [this](const double& x) {
                          *value = x;
                          written.push_back(x);
                        }},
        0.0, 1.0, [](double v) { return QString::number(static_cast<int>(v * 100)) + QStringLiteral("%"); },
        gestures.editing());
    slider->resize(300, 30);
    slider->show();
    return slider;
  }
  QPoint at(GestureSlider* s, double fraction) {
    const double x = GestureSlider::kKnob / 2 + (s->width() - GestureSlider::kKnob) * fraction;
    return QPoint(static_cast<int>(x), s->height() / 2);
  }
};

TEST_F(SliderFixture, ADragIsOneGestureAroundEveryValueChange) {
  auto row = make();
  GestureSlider* s = row->slider();
  QTest::mousePress(s, Qt::LeftButton, {}, at(s, 0.25));
  EXPECT_EQ(gestures.begins, 1);
  for (double f : {0.3, 0.4, 0.5, 0.6}) QTest::mouseMove(s, at(s, f));
  EXPECT_EQ(gestures.ends, 0);
  QTest::mouseRelease(s, Qt::LeftButton, {}, at(s, 0.6));
  EXPECT_EQ(gestures.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_GE(written.size(), 4u);
  EXPECT_NEAR(*value, 0.6, 0.01);
  EXPECT_EQ(row->readout()->text(), QStringLiteral("%1%").arg(static_cast<int>(*value * 100)));
}

// A word in the readout ("Off") is set in the interface's face, where a monospaced O reads as 0;
// figures keep the monospaced digits.
TEST(LabeledSliderReadout, WordsTakeTheInterfaceFaceAndFiguresTheMonospacedOne) {
  auto value = std::make_shared<double>(0);
  LabeledSlider row(QStringLiteral("Motion blur"),
                    Binding<double>{[value] { return *value; }, [value](const double& x) { *value = x; }}, 0.0, 1.0,
                    [](double v) { return v < 0.01 ? QStringLiteral("Off") : QStringLiteral("%1%").arg(int(v * 100)); },
                    ContinuousEditing{});
  EXPECT_EQ(row.readout()->text(), "Off");
  EXPECT_NE(row.readout()->font(), Theme::Typography::mono());
  *value = 0.5;
  row.sync();
  EXPECT_EQ(row.readout()->text(), "50%");
  EXPECT_EQ(row.readout()->font(), Theme::Typography::mono());
}

TEST_F(SliderFixture, AClickOnTheGrooveIsBracketedToo) {
  auto row = make();
  GestureSlider* s = row->slider();
  QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 0.9));
  EXPECT_EQ(gestures.begins, 1);
  EXPECT_EQ(gestures.ends, 1);
  EXPECT_NEAR(*value, 0.9, 0.01);
  // A press that does not move the value still opens and closes one gesture.
  QTest::mouseClick(s, Qt::LeftButton, {}, at(s, 0.9));
  EXPECT_EQ(gestures.begins, 2);
  EXPECT_EQ(gestures.ends, 2);
  EXPECT_EQ(written.size(), 1u);
  EXPECT_EQ(gestures.depth, 0);
}

TEST_F(SliderFixture, HidingDisablingOrDestroyingMidDragClosesTheGesture) {
  {
    auto row = make();
    QTest::mousePress(row->slider(), Qt::LeftButton, {}, at(row->slider(), 0.5));
    row->hide();
    EXPECT_EQ(gestures.depth, 0);
    EXPECT_FALSE(row->slider()->isGestureOpen());
    // The release that comes after does not close a second time.
    QTest::mouseRelease(row->slider(), Qt::LeftButton, {}, at(row->slider(), 0.5));
    EXPECT_EQ(gestures.ends, 1);
  }
  {
    auto row = make();
    QTest::mousePress(row->slider(), Qt::LeftButton, {}, at(row->slider(), 0.5));
    row->setEnabled(false);
    EXPECT_EQ(gestures.depth, 0);
  }
  {
    auto row = make();
    QTest::mousePress(row->slider(), Qt::LeftButton, {}, at(row->slider(), 0.5));
    EXPECT_EQ(gestures.depth, 1);
  }
  EXPECT_EQ(gestures.depth, 0);
  EXPECT_EQ(gestures.begins, gestures.ends);
}

TEST_F(SliderFixture, KeyStepsAreGesturesOfTheirOwn) {
  auto row = make();
  row->slider()->setFocus();
  QTest::keyClick(row->slider(), Qt::Key_Right);
  QTest::keyClick(row->slider(), Qt::Key_End);
  EXPECT_EQ(gestures.begins, 2);
  EXPECT_EQ(gestures.ends, 2);
  EXPECT_DOUBLE_EQ(*value, 1.0);
}

TEST_F(SliderFixture, TheReadoutHasAFixedWidthSoTheSliderNeverMoves) {
  auto row = make();
  EXPECT_EQ(row->readout()->width(), LabeledSlider::kReadoutWidth);
  EXPECT_EQ(row->readout()->textFormat(), Qt::PlainText);
  const QRect before = row->slider()->geometry();
  *value = 1.0;
  row->sync();
  EXPECT_EQ(row->readout()->text(), QStringLiteral("100%"));
  EXPECT_EQ(row->slider()->geometry(), before);
  EXPECT_EQ(row->row()->label()->text(), QStringLiteral("Size"));
}

TEST(InspectorRow, KeepsTheControlsWidthBeforeTheLabelsAndHasNoTooltipWithoutHelp) {
  auto* control = new QWidget;
  control->setMinimumWidth(150);
  InspectorRow row(QStringLiteral("A label far too long to fit beside its control"), control);
  row.resize(230, 30);
  row.show();
  EXPECT_EQ(row.toolTip(), QString());
  EXPECT_GE(row.label()->width(), InspectorRow::kMinimumLabelWidth);
  EXPECT_GE(control->width(), 150);
  EXPECT_TRUE(row.label()->shownText().endsWith(QChar(0x2026)));
  EXPECT_GE(row.height(), InspectorRow::kMinimumHeight);
  InspectorRow helped(QStringLiteral("Blur"), new QWidget, QStringLiteral("How soft the background gets"));
  EXPECT_FALSE(helped.toolTip().isEmpty());
}

}  // namespace
}  // namespace vx
