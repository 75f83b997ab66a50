#pragma once
// A timeline in a plain window over a real application model (with an open package) and a real
// preview controller on the test's clock and timers, with pointer input sent as mouse events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <memory>

#include "app/Preview/PreviewController.h"
#include "app/Timeline/TimelineContent.h"
#include "app/Timeline/TimelineView.h"
#include "appmodel/OpenDocument.h"
#include "support/ManualPreviewTimers.h"
#include "tests/app/Timeline/TimelineFixtures.h"
#include "tests/support/AppModelFixture.h"

namespace vx::timeline_fixtures {

// The preview's timers, counting the sound rebuilds asked for (one-shot timers of the refresh delay).
class CountingPreviewTimers final : public PreviewTimers {
 public:
  explicit CountingPreviewTimers(const Clock& clock) : inner_(clock) {}
  std::unique_ptr<PreviewTimer> repeating(double interval, std::function<void()> handler) override {
    return inner_.repeating(interval, std::move(handler));
  }
  std::unique_ptr<PreviewTimer> once(double delay, std::function<void()> handler) override {
    if (delay == PreviewController::kAudioRefreshDelay) ++audioRefreshes;
    return inner_.once(delay, std::move(handler));
  }
  int fireDue() { return inner_.fireDue(); }
  int audioRefreshes = 0;

 private:
  ManualPreviewTimers inner_;
};

class TimelineWidgetFixture : public testing::AppModelFixture {
 protected:
  CountingPreviewTimers timers{clock};
  std::unique_ptr<PreviewController> preview;
  std::unique_ptr<QWidget> window;
  TimelineView* timeline = nullptr;

  ~TimelineWidgetFixture() override {
    window.reset();
    preview.reset();
  }

  // Opens `project` in the model and shows the timeline `width` × `height` over it.
  void openTimeline(const DemoProject& project, int width = 1200, int height = 420) {
    makeModel();
    const std::filesystem::path url = root / "Projects" / (project.name + ".recproj");
    const ProjectPackage package{url};
    ASSERT_TRUE(package.createDirectories());
    ASSERT_TRUE(package.save(project));
    open(url);
    ASSERT_TRUE(model->document().project->has_value());
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.makesRenderer = false;
    services.buildMix = [](const DemoProject&, const ProjectPackage&) {
      return std::expected<AudioMixer::Result, AudioMixError>(AudioMixer::Result{});
    };
    preview = std::make_unique<PreviewController>(std::move(services));
    preview->update(**model->document().project);
    // As the editor does: the preview follows every edit.
    preview->follow(*model);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    timeline = new TimelineView(*model, *preview, window.get());
    layout->addWidget(timeline);
    window->resize(width, height);
    window->show();
    QApplication::processEvents();
  }

  TimelineContent& content() const { return *timeline->content(); }
  const DemoProject& doc() const { return **model->document().project; }
  std::size_t undoSteps() const { return model->document().undoStack->size(); }

  // The content point of timeline time t in the middle of the row of `kind` (its first one).
  QPointF at(double t, LaneKind kind, double dy = 5) const {
    const LaneRow* row = content().lanes().row(kind);
    EXPECT_TRUE(row);
    return QPointF(content().lanes().geometry.x(t), (row ? row->top : 0) + dy);
  }
  QPointF atRow(double t, std::size_t row, double dy = 5) const {
    return QPointF(content().lanes().geometry.x(t), content().lanes().rows[row].top + dy);
  }

  void send(QEvent::Type type, QPointF point, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget& target = content();
    QMouseEvent event(type, point, target.mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  }
  void hoverAt(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void press(QPointF p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
  void dragTo(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
  void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
  void leave() {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&content(), &event);
  }
  // Press, travel in steps, release.
  void drag(QPointF from, QPointF to, int steps = 4) {
    press(from);
    for (int i = 1; i <= steps; ++i) dragTo(from + (to - from) * (double(i) / steps));
    release(to);
  }
};

}  // namespace vx::timeline_fixtures
