#include <gtest/gtest.h>

#include <limits>

#include "app/Inspectors/CustomBinding.h"
#include "app/Inspectors/FieldBinding.h"
#include "app/Inspectors/ItemBinding.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "support/AppModelFixture.h"

namespace vx::inspector_binding_tests {

using testing::AppModelFixture;

class InspectorBindings : public AppModelFixture {
 protected:
  std::size_t undoSteps() const { return model->document().undoStack->size(); }
  std::size_t redoSteps() const { return model->document().redoStack->size(); }
};

TEST_F(InspectorBindings, AnUnchangedValueRecordsNothingClearsNoRedoAndSchedulesNoSave) {
  AppModel& m = modelWithProject();
  rename("Other");
  m.document().undo();
  ASSERT_EQ(redoSteps(), 1u);
  // Let the autosave the rename armed run first.
  ASSERT_TRUE(clock.waitForSleepers());
  advance(1);
  ASSERT_TRUE(waitForWrites(1));
  ASSERT_FALSE(*m.document().isDirty);
  // The rename's autosave may still be asleep and write once more; what matters is that the
  // bindings below schedule no save of their own.
  const TaskHandle scheduled = m.projectFiles().saveTask.get();

  const auto size = FieldBindings::cursor(m.document(), &CursorSettings::size);
  size.set(size.get());
  const auto padding = FieldBindings::screen(m.document(), &ScreenStyle::padding);
  padding.set(padding.get());
  const auto mirrored = FieldBindings::camera(m.document(), &CameraSettings::mirrored);
  mirrored.set(mirrored.get());

  EXPECT_EQ(undoSteps(), 0u);
  EXPECT_EQ(redoSteps(), 1u);
  EXPECT_FALSE(*m.document().isDirty);
  EXPECT_EQ(m.projectFiles().saveTask.get(), scheduled);
}

TEST_F(InspectorBindings, AChangedValueIsOneStepAndOneDragIsOneStep) {
  AppModel& m = modelWithProject();
  const auto size = FieldBindings::cursor(m.document(), &CursorSettings::size);
  size.set(2.0);
  EXPECT_EQ(m.document().project->value().cursor.size, 2.0);
  EXPECT_EQ(undoSteps(), 1u);

  const auto shadow = FieldBindings::screen(m.document(), &ScreenStyle::shadowOpacity);
  m.document().beginContinuousEdit();
  for (double v : {0.4, 0.5, 0.6, 0.38}) shadow.set(v);
  m.document().endContinuousEdit();
  EXPECT_EQ(undoSteps(), 2u);
  EXPECT_EQ(shadow.get(), 0.38);
  // A drag ending on its starting value keeps its one snapshot; undo gives an equal project.
  const DemoProject before = m.document().project->value();
  m.document().undo();
  EXPECT_EQ(m.document().project->value(), before);
}

TEST_F(InspectorBindings, NumbersThatAreNotFiniteNeverReachTheModel) {
  AppModel& m = modelWithProject();
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    FieldBindings::cursor(m.document(), &CursorSettings::smoothing).set(v);
    FieldBindings::screen(m.document(), &ScreenStyle::insetColor).set(RGBAColor{v, 0, 0, 1});
    FieldBindings::screen(m.document(), &ScreenStyle::frameTint)
        .set(std::optional<RGBAColor>(RGBAColor{0, 0, 0, v}));
    CustomBinding<double> custom{&m.document(),
                                 "Custom",
                                 [] { return 0.5; },
                                 {},
                                 [](DemoProject& p, const double& x) { p.cursor.clickSoundVolume = x; },
                                 {}};
    custom.set(v);
  }
  EXPECT_EQ(undoSteps(), 0u);
  EXPECT_FALSE(*m.document().isDirty);
}

TEST_F(InspectorBindings, WithoutAProjectGetsShowTheDefaultsAndSetsChangeNothing) {
  AppModel& m = makeModel();
  EXPECT_TRUE(FieldBindings::cursor(m.document(), &CursorSettings::isVisible).get());
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::style).get(), CursorStyle::native);
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::size).get(), 1.4);
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::smoothing).get(), 0.7);
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::clickColor).get(),
            (RGBAColor{1, 1, 1, 0.85}));
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::clickDuration).get(), 0.55);
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::motionBlur).get(), 0.5);
  EXPECT_EQ(FieldBindings::cursor(m.document(), &CursorSettings::clickSoundVolume).get(), 0.6);
  EXPECT_FALSE(FieldBindings::cursor(m.document(), &CursorSettings::clickSound).get());
  EXPECT_EQ(FieldBindings::screen(m.document(), &ScreenStyle::padding).get(), 0.055);
  EXPECT_EQ(FieldBindings::screen(m.document(), &ScreenStyle::shadowOpacity).get(), 0.38);
  EXPECT_EQ(FieldBindings::screen(m.document(), &ScreenStyle::borderColor).get(), (RGBAColor{1, 1, 1, 0.12}));
  EXPECT_EQ(FieldBindings::screen(m.document(), &ScreenStyle::frame).get(), DeviceFrame::none);
  EXPECT_EQ(FieldBindings::screen(m.document(), &ScreenStyle::insetColor).get(), RGBAColor::white());
  EXPECT_FALSE(FieldBindings::screen(m.document(), &ScreenStyle::frameTint).get());
  EXPECT_FALSE(FieldBindings::camera(m.document(), &CameraSettings::isEnabled).get());
  EXPECT_EQ(FieldBindings::camera(m.document(), &CameraSettings::size).get(), 0.22);
  EXPECT_EQ(FieldBindings::camera(m.document(), &CameraSettings::faceZoom).get(), 1.4);
  EXPECT_TRUE(FieldBindings::camera(m.document(), &CameraSettings::mirrored).get());
  EXPECT_EQ(FieldBindings::camera(m.document(), &CameraSettings::borderColor).get(),
            (RGBAColor{1, 1, 1, 0.9}));
  EXPECT_EQ(FieldBindings::camera(m.document(), &CameraSettings::crop).get(), CameraSettings::fullCrop());

  FieldBindings::cursor(m.document(), &CursorSettings::size).set(2.5);
  EXPECT_FALSE(m.document().project->has_value());
  EXPECT_EQ(undoSteps(), 0u);
}

Overlay titleOverlay(bool automatic) {
  return Overlay(UUID::random(), OverlayKind::title("Hello", std::nullopt), 1, 2, {0.5, 0.5}, 0.06,
                 RGBAColor::white(), std::nullopt, OverlayAnimation::fade, OverlayAnimation::fade, 0.3,
                 automatic);
}

TEST_F(InspectorBindings, TheTextFormTakesAnItemOverAndThePrivacyFormKeepsItsMark) {
  AppModel& m = modelWithProject();
  const Overlay text = titleOverlay(true);
  const Overlay region = titleOverlay(true);
  m.document().edit("Add", [&](DemoProject& p) { p.overlays = {text, region}; });
  const std::size_t before = undoSteps();

  const ItemBinding<double> textSize(m.document(), text, &Overlay::fontSize, ItemForm::text);
  textSize.set(0.08);
  const ItemBinding<double> regionStart(m.document(), region, &Overlay::start, ItemForm::privacy);
  regionStart.set(4);

  const auto& overlays = m.document().project->value().overlays;
  EXPECT_EQ(overlays[0].fontSize, 0.08);
  EXPECT_FALSE(overlays[0].isAutomatic);
  EXPECT_EQ(overlays[1].start, 4);
  EXPECT_TRUE(overlays[1].isAutomatic);
  EXPECT_EQ(undoSteps(), before + 2);
  EXPECT_EQ(textSize.get(), 0.08);

  // The same value again is no step, in either form.
  textSize.set(0.08);
  regionStart.set(4);
  EXPECT_EQ(undoSteps(), before + 2);
}

TEST_F(InspectorBindings, AVanishedItemShowsItsBuiltValueAndEditsNothing) {
  AppModel& m = modelWithProject();
  const Overlay item = titleOverlay(false);
  m.document().edit("Add", [&](DemoProject& p) { p.overlays = {item}; });
  m.document().edit("Remove", [&](DemoProject& p) { p.overlays.clear(); });
  const std::size_t before = undoSteps();
  const ItemBinding<double> start(m.document(), item, &Overlay::start, ItemForm::text);
  EXPECT_EQ(start.get(), 1);
  start.set(3);
  EXPECT_EQ(undoSteps(), before);
  EXPECT_TRUE(m.document().project->value().overlays.empty());
}

TEST_F(InspectorBindings, ACustomBindingTestsThenEditsOnceThenRunsItsSideEffects) {
  AppModel& m = modelWithProject();
  std::vector<std::string> order;
  CustomBinding<double> volume{
      &m.document(),
      "Volume",
      [&] { return m.document().project->value().cursor.clickSoundVolume; },
      CustomTests::within(0.0001, [&] { return m.document().project->value().cursor.clickSoundVolume; }),
      [&](DemoProject& p, const double& v) {
        order.push_back("edit");
        p.cursor.clickSoundVolume = v;
      },
      [&](const double&) { order.push_back("after"); }};
  volume.set(0.60005);
  EXPECT_TRUE(order.empty());
  volume.set(0.3);
  EXPECT_EQ(order, (std::vector<std::string>{"edit", "after"}));
  EXPECT_EQ(undoSteps(), 1u);
}

}  // namespace vx::inspector_binding_tests
