// The pointer track on Wayland: the cursor metadata of a PipeWire stream (from a producer of our
// own, as a desktop's portal sends it) through the Wayland desktop into the event recorder's samples.

#include <gtest/gtest.h>

#include "capture/EventRecorder.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/display/portal/WaylandDesktop.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "support/FakeDesktop.h"
#include "support/PipeWireProducer.h"
#include "support/HandClock.h"

namespace vx::PortalPointerTrackTests {
namespace {

using namespace std::chrono_literals;
using testing::PipeWireProducer;
using testing::ProducedCursor;

using testing::HandClock;

TEST(PortalPointerTrack, CursorMetadataBecomesCursorSamplesAtTheSamplesTimes) {
  VX_REQUIRE_TEST_PIPEWIRE();
  PipeWireProducer producer(320, 240);
  const std::uint32_t node = producer.nodeID();
  ASSERT_NE(node, 0u);
  // The stream's monitor lies at (100, 50) on the desktop.
  const ScreenCastStreamInfo monitor{.nodeId = node, .x = 100, .y = 50, .width = 320, .height = 240};
  auto pointer = std::make_shared<PortalPointer>();
  std::atomic<int> cursorBuffers = 0;
  PipeWireStreamHandlers handlers;
  handlers.onCursor = [&](const StreamCursor& cursor, std::chrono::nanoseconds) {
    pointer->noteCursor(cursor, monitor);
    ++cursorBuffers;
  };
  auto stream = PipeWireStream::open({.remote = testing::testPipeWireRemote(), .nodeId = node}, hostClock(), handlers);
  ASSERT_TRUE(stream) << stream.error().message();
  ASSERT_TRUE(producer.waitStreaming());

  auto inner = std::make_unique<FakeDesktop>();
  inner->setPointer(PointF{1, 1});  // XWayland's idea of the pointer, which must not count
  auto desktop = makeWaylandDesktop({.xwayland = std::move(inner), .pointer = pointer, .hasPortal = true});
  HandClock clock;
  ManualMainQueue main;
  // The recorded area is the monitor: unit positions are (x − 100) / 320, (y − 50) / 240.
  EventRecorder recorder(CaptureFrame{RectF{100, 50, 320, 240}}, *desktop, main, clock);
  recorder.start();

  // Each cursor is sent again, as a desktop does on the next move, while none has arrived: a
  // buffer sent as the consumer's side of the link is still being made ready never reaches it.
  auto publish = [&](ProducedCursor cursor) {
    const int before = cursorBuffers.load();
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         cursorBuffers.load() == before && std::chrono::steady_clock::now() < deadline;) {
      ASSERT_TRUE(producer.publish({.cursor = cursor, .pointerOnly = !cursor.sendsBitmap}));
      for (auto again = std::chrono::steady_clock::now() + 3s;
           cursorBuffers.load() == before && std::chrono::steady_clock::now() < again;)
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GT(cursorBuffers.load(), before) << "the cursor metadata did not arrive";
  };
  // Before any metadata there is no pointer, so no sample.
  clock.advance(0.1);
  recorder.samplePointer();
  publish({.x = 160, .y = 120, .sendsBitmap = true, .hotspotX = 1, .hotspotY = 1});
  clock.advance(0.1);
  recorder.samplePointer();
  publish({.x = 80, .y = 60});
  clock.advance(0.05);
  recorder.samplePointer();
  publish({.hidden = true});
  clock.advance(0.05);
  recorder.samplePointer();
  publish({.x = 320, .y = 240});
  clock.advance(0.05);
  recorder.samplePointer();
  recorder.stop();

  const RecordingMetadata events = recorder.metadata(10, {320, 240}, 1, 0);
  const std::vector<CursorSample> expected = {
      {0.2, {0.5, 0.5}, CursorKind::arrow},
      {0.25, {0.25, 0.25}, CursorKind::arrow},
      {0.35, {1, 1}, CursorKind::arrow},
  };
  ASSERT_EQ(events.cursorSamples.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(events.cursorSamples[i].t, expected[i].t, 1e-9) << i;
    EXPECT_EQ(events.cursorSamples[i].position, expected[i].position) << i;
  }
}

TEST(PortalPointerTrack, WithoutMetadataTheWaylandDesktopHasNoPointerAndNoInput) {
  auto desktop = makeWaylandDesktop(
      {.xwayland = std::make_unique<FakeDesktop>(), .pointer = std::make_shared<PortalPointer>(), .hasPortal = false});
  EXPECT_FALSE(desktop->pointerLocation());
  EXPECT_FALSE(desktop->canReadScreen());
  EXPECT_FALSE(desktop->hasRawInput());
  EXPECT_FALSE(desktop->monitorInput({}));
}

// XWayland's active window is only ever one of its own: ours, while the person works in a Wayland
// application. The recording names no application rather than Vexmara.
TEST(PortalPointerTrack, TheWaylandDesktopNamesNoApplicationInFront) {
  auto inner = std::make_unique<FakeDesktop>();
  WindowInfo ours{.id = 3, .frame = {0, 0, 400, 300}};
  ours.applicationID = "com.vexmara.app";
  ours.applicationName = "Vexmara";
  inner->setWindows({ours});
  inner->setActiveWindow(3);
  auto pointer = std::make_shared<PortalPointer>();
  pointer->setLocation(PointF{10, 10});
  auto desktop = makeWaylandDesktop({.xwayland = std::move(inner), .pointer = pointer, .hasPortal = true});
  EXPECT_FALSE(desktop->knowsApplicationInFront());
  HandClock clock;
  ManualMainQueue main;
  EventRecorder recorder(CaptureFrame{RectF{0, 0, 1280, 720}}, *desktop, main, clock);
  recorder.start();
  clock.advance(1);
  recorder.noteFrontmostApplication();
  recorder.samplePointer();
  clock.advance(1);
  recorder.stop();
  const RecordingMetadata events = recorder.metadata(2, {1280, 720}, 1, 0);
  EXPECT_EQ(events.cursorSamples.size(), 1u);
  EXPECT_TRUE(events.appSpans.empty());
}

}  // namespace
}  // namespace vx::PortalPointerTrackTests
