// The per-frame overlay and caption work of the frame composer on a one-hour project with
// thousands of overlays and cues, and the allocations it makes, which must be none.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Project/CaptionTrack.h"
#include "core/Project/Overlay.h"

// Allocations are counted by the tests' counter, which the zoom benchmark of this executable
// installs (a program may install it only once).
#include "tests/support/AllocationCount.h"

namespace vx::OverlayLookupBenches {
namespace {

constexpr double kHour = 3600;
constexpr double kFrameRate = 60;

// `count` overlays over the hour as Auto Polish and an editor leave them: mostly short keystroke
// overlays, with titles, callouts, typed commands and privacy boxes among them, in the order they
// were made rather than by time. Some overlap.
std::vector<Overlay> hourOfOverlays(int count) {
  std::vector<Overlay> overlays;
  overlays.reserve(static_cast<std::size_t>(count));
  const double spacing = kHour / count;
  for (int i = 0; i < count; ++i) {
    const int slot = (i * 7919) % count;
    const double start = slot * spacing + 0.2 * spacing * std::sin(i);
    OverlayKind kind = OverlayKind::keycap({"\u2318", "S"});
    OverlayAnimation in = OverlayAnimation::fade;
    switch (i % 10) {
      case 0:
        kind = OverlayKind::title("Chapter " + std::to_string(i), "A longer subtitle under the title");
        in = OverlayAnimation::slideUp;
        break;
      case 1:
        kind = OverlayKind::command("git commit -m \"Add the overlay lookups\"");
        in = OverlayAnimation::typewriter;
        break;
      case 2:
        kind = OverlayKind::callout("Click Save to keep the changes");
        in = OverlayAnimation::typewriter;
        break;
      case 3:
        kind = OverlayKind::box({0.1, 0.2, 0.3, 0.1});
        break;
      default:
        break;
    }
    overlays.emplace_back(UUID::random(), std::move(kind), start, 0.8 + std::fmod(i * 0.37, 2.5),
                          UnitPoint2{0.5, 0.85}, 0.04, RGBAColor::white(), RGBAColor{0, 0, 0, 0.6}, in,
                          OverlayAnimation::fade, 0.3, i % 10 > 3);
  }
  return overlays;
}

// Narration captions over the hour: `count` cues back to back, each with its words, built the way
// the script builder builds them.
CaptionTrack hourOfCaptions(int count) {
  CaptionTrack track;
  track.isEnabled = true;
  track.animation = CaptionAnimation::fade;
  const double spacing = kHour / count;
  for (int i = 0; i < count; ++i) {
    auto cues = CaptionTrack::cuesFromScript("Here we open the settings and turn on the export preset.",
                                             i * spacing, spacing, 1000);
    track.cues.mutate().push_back(std::move(cues.front()));
  }
  return track;
}

// What the composer asks of the overlays for one frame: which are visible, and how opaque and how
// far typed out each of those is.
double overlayFrame(const std::vector<Overlay>& overlays, double t) {
  double sum = 0;
  for (const Overlay& o : overlays) {
    if (!o.range().contains(t)) continue;
    sum += o.opacity(t);
    if (!o.kind.isSourceSpace()) sum += o.reveal(t);
  }
  return sum;
}

template <class Frame>
void runFrames(benchmark::State& state, std::size_t items, Frame frame) {
  std::int64_t frames = 0;
  double sum = 0;
  const std::uint64_t before = test::allocationsOnThisThread;
  double t = 0;
  for (auto _ : state) {
    sum += frame(t);
    // Playback order through the hour, wrapping round.
    ++frames;
    t += 1 / kFrameRate;
    if (t >= kHour) t = 0;
  }
  const std::uint64_t made = test::allocationsOnThisThread - before;
  benchmark::DoNotOptimize(sum);
  state.counters["items"] = static_cast<double>(items);
  state.counters["allocations_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
  state.SetItemsProcessed(frames);
}

void BM_OverlayFrame(benchmark::State& state) {
  const std::vector<Overlay> overlays = hourOfOverlays(static_cast<int>(state.range(0)));
  runFrames(state, overlays.size(), [&](double t) { return overlayFrame(overlays, t); });
}
BENCHMARK(BM_OverlayFrame)->Arg(1000)->Arg(4000)->Arg(16000);

void BM_OverlayOpacityAndReveal(benchmark::State& state) {
  const std::vector<Overlay> overlays = hourOfOverlays(10);
  const Overlay& typed = overlays[1];
  // Steps through the overlay's span and a little beyond, entrance, hold and exit alike.
  const double step = typed.duration / 97;
  double local = typed.start;
  runFrames(state, 1, [&](double) {
    local += step;
    if (local > typed.range().end() + 0.1) local = typed.start - 0.1;
    return typed.opacity(local) + typed.reveal(local);
  });
}
BENCHMARK(BM_OverlayOpacityAndReveal);

void BM_CaptionFrame(benchmark::State& state) {
  const CaptionTrack track = hourOfCaptions(static_cast<int>(state.range(0)));
  runFrames(state, track.cues.size(), [&](double t) {
    const CaptionCue* cue = track.cue(t);
    return cue ? track.entrance(*cue, t) : 0.0;
  });
}
BENCHMARK(BM_CaptionFrame)->Arg(1200)->Arg(4000)->Arg(16000);

// Word by word, the text of a cue is built anew for each frame: the one lookup that allocates.
void BM_CaptionWordText(benchmark::State& state) {
  CaptionTrack track = hourOfCaptions(1200);
  track.reveal = CaptionReveal::word;
  runFrames(state, track.cues.size(), [&](double t) {
    const CaptionCue* cue = track.cue(t);
    return cue ? static_cast<double>(track.visibleText(*cue, t).size()) : 0.0;
  });
}
BENCHMARK(BM_CaptionWordText);

// The composer's frame with overlays and captions together, at the size of a busy hour.
void BM_OverlaysAndCaptionsFrame(benchmark::State& state) {
  const std::vector<Overlay> overlays = hourOfOverlays(4000);
  const CaptionTrack track = hourOfCaptions(1200);
  runFrames(state, overlays.size() + track.cues.size(), [&](double t) {
    const CaptionCue* cue = track.cue(t);
    return overlayFrame(overlays, t) + (cue ? track.entrance(*cue, t) : 0.0);
  });
}
BENCHMARK(BM_OverlaysAndCaptionsFrame);

}  // namespace
}  // namespace vx::OverlayLookupBenches
