// Cost of grabbing one changed 1920×1080 frame on the X server named in VEXMARA_TEST_DISPLAY (the
// tests' Xvfb): the whole display at its own size, scaled to 1280×720, composited without one
// process's windows, one full-screen window by itself, and the display with the pointer drawn in. Each grab
// follows a one-pixel drawing, so every grab reads and converts the whole picture.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "platform/display/x11/X11ScreenGrabber.h"

namespace vx {
namespace {

constexpr std::uint16_t kWidth = 1920, kHeight = 1080;

// A full-screen window of our own that a one-pixel drawing marks as changed before each grab.
class Scribbler {
 public:
  explicit Scribbler(const char* display) : c_(xcb_connect(display, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const std::uint32_t pid = 777;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const char* name = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 11, name), nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(atom);
    xcb_map_window(c_, window_);
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, window_, 0, nullptr);
    sync();
  }
  ~Scribbler() { xcb_disconnect(c_); }

  void scribble() {
    colour_ = colour_ * 1103515245u + 12345u;
    xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &colour_);
    const xcb_point_t point{static_cast<std::int16_t>(colour_ % kWidth), 10};
    xcb_poly_point(c_, XCB_COORD_MODE_ORIGIN, window_, gc_, 1, &point);
    sync();
  }
  xcb_window_t window() const { return window_; }

 private:
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::uint32_t colour_ = 1;
};

void grabChanged(benchmark::State& state, GrabTarget target, int width, int height,
                 bool showsCursor = false) {
  const char* display = std::getenv("VEXMARA_TEST_DISPLAY");
  if (!display) {
    state.SkipWithError("VEXMARA_TEST_DISPLAY is not set: no test X server");
    return;
  }
  Scribbler scribbler(display);
  if (std::holds_alternative<GrabTarget::Window>(target.value))
    target = GrabTarget::window(scribbler.window());
  auto opened = makeX11ScreenGrabber(display)->open(
      {.target = target, .width = width, .height = height, .showsCursor = showsCursor});
  if (!opened) {
    state.SkipWithError(opened.error().message().c_str());
    return;
  }
  std::int64_t complete = 0;
  for (auto _ : state) {
    scribbler.scribble();
    auto frame = (*opened)->grab();
    if (!frame) {
      state.SkipWithError(frame.error().message().c_str());
      return;
    }
    complete += frame->status == FrameStatus::complete;
    benchmark::DoNotOptimize(frame->image);
  }
  state.counters["complete"] =
      benchmark::Counter(static_cast<double>(complete), benchmark::Counter::kAvgIterations);
}

void BM_GrabDisplay(benchmark::State& state) {
  grabChanged(state, GrabTarget::area({0, 0, kWidth, kHeight}), kWidth, kHeight);
}
void BM_GrabDisplayScaledTo720p(benchmark::State& state) {
  grabChanged(state, GrabTarget::area({0, 0, kWidth, kHeight}), 1280, 720);
}
void BM_GrabDisplayWithoutOwnWindows(benchmark::State& state) {
  grabChanged(state, GrabTarget::area({0, 0, kWidth, kHeight}, {.excludedProcesses = {4242}}), kWidth,
              kHeight);
}
void BM_GrabOneWindow(benchmark::State& state) { grabChanged(state, GrabTarget::window(0), kWidth, kHeight); }
void BM_GrabDisplayWithPointer(benchmark::State& state) {
  grabChanged(state, GrabTarget::area({0, 0, kWidth, kHeight}), kWidth, kHeight, true);
}

BENCHMARK(BM_GrabDisplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabDisplayScaledTo720p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabDisplayWithoutOwnWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabOneWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabDisplayWithPointer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
