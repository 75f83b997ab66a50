// The pointer smoothing setting: the recorded path is re-smoothed on the model's worker queue, and
// the setting lands with its path in one edit once the newest amount asked for is done.
#include <atomic>
#include <memory>
#include <utility>

#include "appmodel/AppModel.h"
#include "core/Director/CursorSmoother.h"

namespace vx {

namespace {
constexpr std::string_view kSmoothingLabel = "Cursor Smoothing";
}  // namespace

struct AppModel::Resmoothing {
  // The newest request; the worker skips any other that has not started yet.
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> newest = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::optional<double> pending;
  // Whether the model's gesture is held open until the newest result lands.
  bool holdsGesture = false;
};

void AppModel::setCursorSmoothing(double amount) {
  const auto ticket = openProjectTicket();
  if (!ticket || !project.get()) return;
  const RecordingMetadata& metadata = project.get()->metadata;
  CowVector<CursorSample> raw =
      metadata.rawCursorSamples ? *metadata.rawCursorSamples : metadata.cursorSamples;
  // Without a path there is nothing to wait for.
  if (raw.empty()) {
    edit(kSmoothingLabel, [&](DemoProject& p) {
      p.cursor.smoothing = amount;
      resmoothCursor(p);
    });
    return;
  }
  if (!resmoothing_) resmoothing_ = std::make_shared<Resmoothing>();
  Resmoothing& r = *resmoothing_;
  const std::uint64_t generation = ++r.generation;
  r.newest->store(generation);
  r.pending = amount;
  if (!r.holdsGesture) {
    // Joins the gesture under way (keeping its one snapshot) or opens one of its own.
    gestureDepth.set(gestureDepth.get() + 1);
    if (gestureDepth.get() == 1) gestureHasBaseline.set(false);
    r.holdsGesture = true;
  }
  background_->async([this, toMain = mainHandoff(), newest = r.newest, generation, ticket = *ticket, amount,
                      raw = std::move(raw), clicks = metadata.clicks]() mutable {
    if (newest->load() != generation) return;
    CowVector<CursorSample> smoothed = resmoothedPath(raw, clicks.get(), amount);
    toMain([this, generation, ticket = std::move(ticket), amount, raw = std::move(raw),
            clicks = std::move(clicks), smoothed = std::move(smoothed)]() mutable {
      finishResmoothing(generation, ticket, amount, raw, clicks, std::move(smoothed));
    });
  });
}

std::optional<double> AppModel::pendingCursorSmoothing() const {
  return resmoothing_ ? resmoothing_->pending : std::nullopt;
}

void AppModel::finishResmoothing(std::uint64_t generation, const ProjectTicket& ticket, double amount,
                                 const CowVector<CursorSample>& raw, const CowVector<ClickEvent>& clicks,
                                 CowVector<CursorSample> smoothed) {
  Resmoothing& r = *resmoothing_;
  if (generation != r.generation) return;
  r.pending.reset();
  if (isOpen(ticket)) {
    edit(kSmoothingLabel, [&](DemoProject& p) {
      p.cursor.smoothing = amount;
      const RecordingMetadata& m = p.metadata;
      const CowVector<CursorSample>& now = m.rawCursorSamples ? *m.rawCursorSamples : m.cursorSamples;
      if (now == raw && m.clicks == clicks) {
        p.metadata.rawCursorSamples = raw;
        p.metadata.cursorSamples = std::move(smoothed);
      } else {
        // The recorded path or the clicks changed meanwhile (an undo, Auto Polish): smoothed here,
        // from the document as it is now.
        resmoothCursor(p);
      }
    });
  }
  if (r.holdsGesture) {
    r.holdsGesture = false;
    endContinuousEdit();
  }
}

}  // namespace vx
