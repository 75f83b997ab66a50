// The tray's "Discard" on a model with a capture engine on virtual time: the engine's cancel runs
// off the main thread, and the recording goes without a project.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <future>

#include "app/Shell/TrayIcon.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/RecordingRoadFixture.h"

namespace vx::TrayDiscardTests {

class TrayDiscard : public testing::RecordingRoadTest {
 protected:
  // Runs the model's main queue and Qt's events, where the tray hands its results back, until `done`.
  bool pumpBoth(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents();
      mainQueue.runUntil(done, std::chrono::milliseconds(20));
    }
    return true;
  }
};

TEST_F(TrayDiscard, TheEngineEndsTheRecordingOffTheMainThreadAndNoProjectIsMade) {
  makeModel();
  model->recordingRoad().recordingStartedBy.set(std::string("Agent"));
  record(1);
  const std::thread::id mainThread = std::this_thread::get_id();
  std::promise<std::thread::id> stoppedOn;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  parts->onStopStream = [&, released] {
    stoppedOn.set_value(std::this_thread::get_id());
    released.wait();
  };

  TrayIcon tray(model->recordingRoad(), {});
  QAction* discard = nullptr;
  for (QAction* action : tray.menu()->actions()) {
    if (action->text() == QStringLiteral("Discard")) discard = action;
  }
  ASSERT_NE(discard, nullptr);
  discard->trigger();
  // The trigger came back while the engine is still inside its stop.
  auto where = stoppedOn.get_future();
  ASSERT_EQ(where.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(where.get(), mainThread);
  EXPECT_TRUE(model->recordingRoad().recordingStartedBy->has_value())
      << "forgotten only once the cancel has ended";
  release.set_value();

  ASSERT_TRUE(pumpBoth([&] { return !model->recordingRoad().recordingStartedBy->has_value(); }));
  EXPECT_EQ(model->recordingRoad().capture()->state(), CaptureState::idle());
  EXPECT_FALSE(model->document().project->has_value());
  EXPECT_FALSE(*model->document().isUnsaved);
  parts->onStopStream = nullptr;
}

}  // namespace vx::TrayDiscardTests
