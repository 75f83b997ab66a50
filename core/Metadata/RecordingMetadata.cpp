#include "core/Metadata/RecordingMetadata.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/Metadata/Hashing.h"
#include "core/Util/FloatText.h"

namespace vx {

namespace {

// Microphone levels are 32-bit floats; a number beyond their range is an error, not a cast.
CowVector<float> decodeLevels(const JSONReader& r) {
  std::vector<float> levels;
  if (!r.isArray()) {
    r.failTypeMismatch("Array");
    return {};
  }
  const std::size_t n = r.arraySize();
  levels.reserve(n);
  for (std::size_t i = 0; i < n && !r.failed(); ++i) {
    const JSONReader element = r.at(i);
    if (element.isMissing()) {
      element.failValueNotFound("Float");
      break;
    }
    const double value = element.readDouble();
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
      element.failDataCorrupted(fmt::format("Parsed JSON number <{}> does not fit in Float.", value));
      break;
    }
    levels.push_back(static_cast<float>(value));
  }
  if (r.failed()) return {};
  return CowVector<float>(std::move(levels));
}

void encodeLevels(JSONWriter w, const CowVector<float>& levels) {
  w.makeArray();
  for (float level : levels) w.append().writeDouble(FloatText::widened(level));
}

}  // namespace

RecordingMetadata::RecordingMetadata(double duration, Size2 captureSize, double scaleFactor,
                                     CowVector<CursorSample> cursorSamples,
                                     std::optional<CowVector<CursorSample>> rawCursorSamples,
                                     CowVector<ClickEvent> clicks, CowVector<KeystrokeEvent> keystrokes,
                                     std::vector<AppFocusSpan> appSpans, CowVector<float> micLevels,
                                     CaptureHealth health)
    : duration(duration),
      captureSize(captureSize),
      scaleFactor(scaleFactor),
      cursorSamples(std::move(cursorSamples)),
      rawCursorSamples(std::move(rawCursorSamples)),
      clicks(std::move(clicks)),
      keystrokes(std::move(keystrokes)),
      appSpans(std::move(appSpans)),
      micLevels(std::move(micLevels)),
      health(std::move(health)) {}

std::optional<UnitPoint2> RecordingMetadata::cursorPosition(double time) const {
  const std::vector<CursorSample>& s = cursorSamples.get();
  if (s.empty()) return std::nullopt;
  if (time <= s.front().t) return s.front().position;
  if (time >= s.back().t) return s.back().position;
  std::size_t lo = 0;
  std::size_t hi = s.size() - 1;
  while (hi - lo >= 2) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (s[mid].t <= time) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const double span = s[hi].t - s[lo].t;
  if (!(span > 0)) return s[lo].position;
  return UnitPoint2::lerp(s[lo].position, s[hi].position, (time - s[lo].t) / span);
}

std::optional<AppFocusSpan> RecordingMetadata::application(double time) const {
  for (auto it = appSpans.rbegin(); it != appSpans.rend(); ++it) {
    if (it->contains(time)) return *it;
  }
  return std::nullopt;
}

RecordingMetadata RecordingMetadata::decode(const JSONReader& r) {
  RecordingMetadata m;
  m.duration = r.value<double>("duration", m.duration);
  m.captureSize = r.value<Size2>("captureSize", m.captureSize);
  m.scaleFactor = r.value<double>("scaleFactor", m.scaleFactor);
  m.cursorSamples = r.value<CowVector<CursorSample>>("cursorSamples", {});
  m.rawCursorSamples = r.optional<CowVector<CursorSample>>("rawCursorSamples");
  m.clicks = r.value<CowVector<ClickEvent>>("clicks", {});
  m.keystrokes = r.value<CowVector<KeystrokeEvent>>("keystrokes", {});
  m.appSpans = r.value<std::vector<AppFocusSpan>>("appSpans", {});
  if (const JSONReader levels = r["micLevels"]; !levels.isMissing() && !r.failed()) {
    m.micLevels = decodeLevels(levels);
  }
  m.health = r.value<CaptureHealth>("health", {});
  m.cursorEmbedded = r.value<bool>("cursorEmbedded", false);
  return m;
}

void RecordingMetadata::encode(JSONWriter& w) const {
  w.set("duration", duration);
  w.set("captureSize", captureSize);
  w.set("scaleFactor", scaleFactor);
  w.set("cursorSamples", cursorSamples);
  w.set("rawCursorSamples", rawCursorSamples);
  w.set("clicks", clicks);
  w.set("keystrokes", keystrokes);
  w.set("appSpans", appSpans);
  encodeLevels(w.field("micLevels"), micLevels);
  w.set("health", health);
  // Left out when false, so that every other recording reads and writes as before.
  if (cursorEmbedded) w.set("cursorEmbedded", true);
}

}  // namespace vx

namespace {
template <class T>
void combineAll(std::size_t& seed, const std::vector<T>& items) {
  for (const T& item : items) vx::Hashing::combine(seed, std::hash<T>{}(item));
  vx::Hashing::combine(seed, items.size());
}
}  // namespace

std::size_t std::hash<vx::RecordingMetadata>::operator()(const vx::RecordingMetadata& m) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofDouble(m.duration);
  combine(seed, std::hash<vx::Size2>{}(m.captureSize));
  combine(seed, ofDouble(m.scaleFactor));
  combineAll(seed, m.cursorSamples.get());
  combine(seed, m.rawCursorSamples.has_value());
  if (m.rawCursorSamples) combineAll(seed, m.rawCursorSamples->get());
  combineAll(seed, m.clicks.get());
  combineAll(seed, m.keystrokes.get());
  combineAll(seed, m.appSpans);
  for (float level : m.micLevels) combine(seed, std::hash<float>{}(level == 0 ? 0.0f : level));
  combine(seed, m.micLevels.size());
  combine(seed, std::hash<vx::CaptureHealth>{}(m.health));
  combine(seed, m.cursorEmbedded);
  return seed;
}
