#include "platform/audio/pulse/PulseModule.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <memory>

namespace vx::pulse {
namespace {

struct LoopFree {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextFree {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};
struct OperationFree {
  void operator()(pa_operation* operation) const { pa_operation_unref(operation); }
};

struct Listing {
  bool done = false;
  bool found = false;
};

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* listing = static_cast<Listing*>(userdata);
  if (eol != 0) {
    listing->done = true;
    return;
  }
  if (info && info->monitor_of_sink == PA_INVALID_INDEX) listing->found = true;
}

// Runs the loop until `finished` says so or the deadline passes; false on the deadline or an error.
template <class Finished>
bool runUntil(pa_mainloop* loop, std::chrono::steady_clock::time_point deadline, Finished finished) {
  while (!finished()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool hasMicrophone(const std::optional<std::string>& server, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_ptr<pa_mainloop, LoopFree> loop(pa_mainloop_new());
  if (!loop) return false;
  std::unique_ptr<pa_context, ContextFree> context(
      pa_context_new(pa_mainloop_get_api(loop.get()), "Vexmara"));
  if (!context) return false;
  if (pa_context_connect(context.get(), server ? server->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) <
      0) {
    return false;
  }
  const auto settled = [&] {
    const pa_context_state_t state = pa_context_get_state(context.get());
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  };
  if (!runUntil(loop.get(), deadline, settled) || pa_context_get_state(context.get()) != PA_CONTEXT_READY) {
    return false;
  }

  Listing listing;
  std::unique_ptr<pa_operation, OperationFree> operation(
      pa_context_get_source_info_list(context.get(), onSource, &listing));
  if (!operation) return false;
  const bool finished = runUntil(loop.get(), deadline, [&] {
    return listing.done || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context.get()));
  });
  return finished && listing.found;
}

}  // namespace vx::pulse
