// The recorder's hot paths: an overlay's frame from a pointer move to the painted picture (whole
// screen against only what changed), the window list with 200 windows on an X server of its own,
// and turning camera frames into the bubble's picture.

#include <benchmark/benchmark.h>
#include <linux/videodev2.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Recorder/CameraPicture.h"
#include "app/Recorder/PickableWindow.h"
#include "app/Recorder/RectRules.h"
#include "app/Recorder/SelectionOverlay.h"
#include "bench/support/RecordingBesideFFmpeg.h"
#include "platform/camera/v4l2/V4L2FrameDecoder.h"

namespace recorder_bench {

using namespace vx;

QApplication& recorderApplication() {
  static int argc = 1;
  static char name[] = "RecorderBench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Window picking on a screen of the given size: the pointer moves between two windows and each
// move is painted before the next. With range(2) 0 the whole overlay is repainted each time, with
// 1 only what the move changed.
void BM_OverlayPointerMoveToPaintedFrame(benchmark::State& state) {
  recorderApplication();
  const double width = static_cast<double>(state.range(0)), height = static_cast<double>(state.range(1));
  const bool dirtyOnly = state.range(2) != 0;
  const ScreenInfo screen{1, "screen", {0, 0, width, height}, {0, 0, width, height}, 1};
  const std::vector<PickableWindow> windows{
      {1, "Left", "app", 0, {width * 0.1, height * 0.1, width * 0.3, height * 0.3}},
      {2, "Right", "app", 0, {width * 0.55, height * 0.5, width * 0.3, height * 0.3}}};
  PickingState picking;
  picking.pickMode = PickMode::window;
  SelectionOverlay* overlay = nullptr;
  PickingActions actions;
  actions.windowAt = [&](PointF p) -> std::optional<PickableWindow> {
    for (const auto& w : windows) {
      if (RectRules::contains(w.rect, p)) return w;
    }
    return std::nullopt;
  };
  actions.setHoveredWindow = [&](std::optional<PickableWindow> w) {
    if (w == picking.hoveredWindow) return;
    picking.hoveredWindow = std::move(w);
    overlay->setState(picking);
  };
  auto top = std::make_unique<SelectionOverlay>(screen, actions);
  overlay = top.get();
  overlay->setState(picking);
  overlay->show();
  QApplication::processEvents();
  const QPointF points[] = {{width * 0.2, height * 0.2}, {width * 0.7, height * 0.6}};
  int turn = 0;
  for (auto _ : state) {
    const QPointF at = points[turn++ % 2];
    QMouseEvent move(QEvent::MouseMove, at, overlay->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(overlay->picker(), &move);
    if (!dirtyOnly) overlay->picker()->update();
    // The frame is painted when the pending update has been delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QApplication::processEvents();
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OverlayPointerMoveToPaintedFrame)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The window list as picking reads it, with 200 windows stacked on an Xvfb of its own.
void BM_OnScreenWith200Windows(benchmark::State& state) {
  bench::OwnXServer server;
  auto own = bench::openOwnDesktop(state, server);
  if (!own) return;
  xcb_connection_t* c = xcb_connect(own->display.c_str(), nullptr);
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto atom = [&](const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : 0;
    free(reply);
    return a;
  };
  const xcb_atom_t netName = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING");
  std::vector<xcb_window_t> ids;
  for (int i = 0; i < 200; ++i) {
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, static_cast<std::int16_t>(i * 7 % 1500),
                      static_cast<std::int16_t>(i * 5 % 800), static_cast<std::uint16_t>(100 + i % 300),
                      static_cast<std::uint16_t>(100 + i % 200), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string title = "Window " + std::to_string(i);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    const char wmClass[] = "bench\0Bench";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                        wmClass);
    xcb_map_window(c, w);
    ids.push_back(w);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32,
                      static_cast<std::uint32_t>(ids.size()), ids.data());
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  const DesktopSpace space({{own->main.id, own->main.name, own->main.frame, 1, true}});
  std::size_t listed = 0;
  for (auto _ : state) {
    auto windows = own->desktop->windows();
    if (!windows) {
      state.SkipWithError("no window list");
      break;
    }
    const auto picked = WindowPicking::pickable(*windows, {}, space);
    listed = picked.size();
    benchmark::DoNotOptimize(picked.data());
  }
  state.counters["windows"] = static_cast<double>(listed);
  xcb_disconnect(c);
}
BENCHMARK(BM_OnScreenWith200Windows)->Unit(benchmark::kMillisecond)->UseRealTime();

// A YUYV frame as the fake V4L2 camera hands it over, decoded (on the camera's thread) and turned
// into a 360-pixel bubble picture (on the preview queue).
void BM_CameraFrameToBubblePicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 2);
  for (std::size_t i = 0; i < frame.size(); i += 2) {
    frame[i] = static_cast<std::uint8_t>(16 + (i / 2) % 219);
    frame[i + 1] = static_cast<std::uint8_t>(64 + (i / 4) % 128);
  }
  auto decoder = V4L2FrameDecoder::make(V4L2_PIX_FMT_YUYV, width, height);
  if (!decoder) {
    state.SkipWithError(decoder.error().message().c_str());
    return;
  }
  for (auto _ : state) {
    auto picture = (*decoder)->decode(frame);
    if (!picture) {
      state.SkipWithError(picture.error().message().c_str());
      break;
    }
    const PixelBuffer bubble = CameraPicture::mirroredFill(*picture, 360, 360);
    benchmark::DoNotOptimize(bubble.bytes.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CameraFrameToBubblePicture)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace recorder_bench
