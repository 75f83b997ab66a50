// The portal road on a real KDE Plasma desktop (scripts/test.d/kde.sh): its offer, the cursor
// metadata KWin agrees with our stream and the pointer it carries, and the grabber's pointer with
// the kept choice. The first session takes a choice kept as KDE keeps a person's (TestKde.h): the
// portal's chooser needs Plasma's whole workspace.
#include <gtest/gtest.h>
#include <spa/buffer/meta.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "platform/dispatch/ManualClock.h"
#include "platform/display/portal/PortalScreenGrabber.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "support/TestKde.h"

namespace vx::KdePortalTests {
namespace {

using namespace std::chrono_literals;
using testing::KdeFakeInput;
using testing::KdeLock;

// A fresh token with the one screen kept under it.
std::string keptScreenToken() {
  gchar* uuid = g_uuid_string_random();
  std::string token = uuid;
  g_free(uuid);
  const auto failure = testing::keepKdeScreenChoice(token);
  EXPECT_EQ(failure, "") << "the choice could not be kept in the desktop's permission store";
  return token;
}

// Moves the pointer to `at` and waits (30 s at most) until `seen` reports it within a pixel or two.
// KWin describes the pointer when it moves: a move made before the stream was linked is told again
// by moving off and back, as a person's mouse keeps moving.
template <typename Seen>
bool pointerArrives(KdeFakeInput& input, PointF at, Seen seen) {
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
    if (!input.moveTo(at.x + 10, at.y + 10) || !input.moveTo(at.x, at.y)) return false;
    for (auto again = std::chrono::steady_clock::now() + 1s; std::chrono::steady_clock::now() < again;
         std::this_thread::sleep_for(10ms)) {
      const std::optional<PointF> where = seen();
      if (where && std::abs(where->x - at.x) <= 2 && std::abs(where->y - at.y) <= 2) return true;
    }
  }
  return false;
}

TEST(KdePortal, OffersMonitorsWindowsAndEveryCursorMode) {
  VX_REQUIRE_TEST_KDE();
  const auto versions = ScreenCastPortal::probe(std::string(testing::testKdeBus()));
  ASSERT_TRUE(versions) << versions.error().message();
  EXPECT_GE(versions->screenCast, 4u);
  EXPECT_EQ(versions->sourceTypes, ScreenCastSourceType::monitor | ScreenCastSourceType::window);
  EXPECT_EQ(versions->cursorModes, 7u);
  EXPECT_EQ(versions->preferredCursorMode(), CursorMode::metadata);
  // Plasma's portal has global shortcuts, which GNOME 43's and wlroots' lack.
  EXPECT_GE(versions->globalShortcuts, 1u);
}

TEST(KdePortal, KWinAgreesCursorMetadataWithOurStreamAndThePointerComesOnItsBuffers) {
  VX_REQUIRE_TEST_KDE();
  KdeLock lock;
  KdeFakeInput input;
  ASSERT_TRUE(input.moveTo(100, 100)) << "KWin gave the tests no fake input";
  const std::string token = keptScreenToken();
  auto session =
      ScreenCastPortal::start({.restoreToken = token, .timeout = 30s}, std::string(testing::testKdeBus()));
  ASSERT_TRUE(session) << session.error().message();
  EXPECT_EQ((*session)->cursorMode(), CursorMode::metadata);
  EXPECT_EQ((*session)->stream().sourceType, ScreenCastSourceType::monitor);
  EXPECT_EQ((*session)->stream().width, testing::testKdeWidth);
  EXPECT_EQ((*session)->stream().height, testing::testKdeHeight);
  EXPECT_TRUE((*session)->restoreToken()) << "the portal kept no choice for next time";

  auto remote = (*session)->openPipeWireRemote();
  ASSERT_TRUE(remote) << remote.error().message();
  ManualClock clock;
  std::atomic<int> buffersWithPointer = 0;
  auto stream = PipeWireStream::open({.fd = *remote, .nodeId = (*session)->stream().nodeId}, clock,
                                     {.onCursor = [&](const StreamCursor& cursor, std::chrono::nanoseconds) {
                                       if (cursor.visible) ++buffersWithPointer;
                                     }});
  ASSERT_TRUE(stream) << stream.error().message();
  // KWin 5.27 on its virtual output sends no pictures here (its buffers come empty, marked
  // corrupted, with the pointer's metadata alone; asked to draw the pointer in, it crashes), so the
  // pointer is what is checked.
  for (const PointF at : {PointF{300, 200}, PointF{1500, 800}, PointF{960, 540}}) {
    EXPECT_TRUE(pointerArrives(input, at,
                               [&]() -> std::optional<PointF> {
                                 const auto cursor = (*stream)->cursor();
                                 if (!cursor.visible) return std::nullopt;
                                 return PointF{double(cursor.x), double(cursor.y)};
                               }))
        << "the pointer never reported " << at.x << ", " << at.y;
  }
  EXPECT_GT(buffersWithPointer.load(), 0);

  // The room KWin agrees for the pointer's metadata, and its picture in it. KWin sends the picture
  // seldom, not with every position: a stream without it is asked for anew up to three times.
  StreamCursor cursor = (*stream)->cursor();
  std::size_t agreed = (*stream)->cursorMetadataSize();
  for (int attempt = 0; !cursor.bitmap && attempt < 3; ++attempt) {
    auto again = ScreenCastPortal::start({.restoreToken = keptScreenToken(), .timeout = 30s},
                                         std::string(testing::testKdeBus()));
    ASSERT_TRUE(again) << again.error().message();
    auto againRemote = (*again)->openPipeWireRemote();
    ASSERT_TRUE(againRemote) << againRemote.error().message();
    auto opened = PipeWireStream::open({.fd = *againRemote, .nodeId = (*again)->stream().nodeId}, clock, {});
    ASSERT_TRUE(opened) << opened.error().message();
    for (auto deadline = std::chrono::steady_clock::now() + 5s;
         !(*opened)->cursor().bitmap && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
      (void)input.moveTo(400, 300);
      (void)input.moveTo(410, 310);
    }
    cursor = (*opened)->cursor();
    agreed = (*opened)->cursorMetadataSize();
  }
  ::testing::Test::RecordProperty("cursorMetadataBytes", std::to_string(agreed));
  constexpr std::size_t header = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap);
  EXPECT_GE(agreed, header) << "no room for the pointer's metadata";
  EXPECT_LE(agreed, header + std::size_t(1024) * 1024 * 4) << "beyond the largest room our stream offers";
  // Run alone, every stream had the pointer's picture; in whole runs of the suite none of four had it
  // at times, while the positions came as ever (the cause is KWin's, not found). Where it comes, the
  // room agreed holds it.
  if (!cursor.bitmap) {
    std::cout << "KWin agreed " << agreed << " bytes of cursor metadata and sent no picture of the pointer\n";
    return;
  }
  EXPECT_GE(agreed, header + std::size_t(cursor.bitmap->width) * std::size_t(cursor.bitmap->height) * 4);
  std::cout << "KWin agreed " << agreed << " bytes of cursor metadata; its pointer picture is "
            << cursor.bitmap->width << "x" << cursor.bitmap->height << "\n";
}

TEST(KdePortal, TheGrabbersPointerComesFromKWinsMetadataAndTheTokenItKeepsSkipsTheDialogAgain) {
  VX_REQUIRE_TEST_KDE();
  KdeLock lock;
  KdeFakeInput input;
  ASSERT_TRUE(input.moveTo(100, 100)) << "KWin gave the tests no fake input";
  std::optional<std::string> stored = keptScreenToken();
  const PortalGrabOptions options{.busAddress = std::string(testing::testKdeBus()),
                                  .loadRestoreToken = [&] { return stored; },
                                  .saveRestoreToken = [&](const std::string& token) { stored = token; }};
  ManualClock clock;
  auto pointer = std::make_shared<PortalPointer>();
  const GrabSettings settings{
      .target = GrabTarget::area(RectF{0, 0, 1920, 1080}), .width = 960, .height = 540};
  auto seen = [&] { return pointer->location(); };
  {
    auto grabber = makePortalScreenGrabber(options, clock, pointer);
    auto opened = grabber->open(settings);
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_FALSE(pointer->isDrawnIntoPictures());
    EXPECT_FALSE(pointer->isMetadataMissing()) << "KWin's cursor metadata never came";
    for (const PointF at : {PointF{400, 300}, PointF{1700, 900}})
      EXPECT_TRUE(pointerArrives(input, at, seen)) << "the pointer never reported " << at.x << ", " << at.y;
    // KWin's virtual output sends no picture, only the pointer: blank until the time given, then
    // the stream's error rather than a recording of nothing.
    auto frame = (*opened)->grab();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->status, FrameStatus::blank);
    clock.advance(options.noPictureTimeout);
    auto silent = (*opened)->grab();
    ASSERT_FALSE(silent) << "KWin's stream without pictures went on giving frames: " << int(silent->status);
    EXPECT_EQ(silent.error().message(), PipeWireError::noPictures().message());
  }
  // The token the portal gave back is the one the next recording takes; it needs nothing written.
  ASSERT_TRUE(stored);
  auto again = makePortalScreenGrabber(options, clock, pointer);
  auto reopened = again->open(settings);
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(pointerArrives(input, {700, 650}, seen));
}

}  // namespace
}  // namespace vx::KdePortalTests
