#include "core/Metadata/CaptureHealth.h"

#include <limits>
#include <utility>

#include <fmt/format.h>

#include "core/Metadata/Hashing.h"
#include "core/Util/CheckedMath.h"
#include "core/Util/Timecode.h"
#include "core/Util/Counted.h"

namespace vx {

namespace {

// Counts come from files, so their sums must not wrap; an overflowing sum keeps its sign, which is
// all the checks below look at besides the rate.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  return CheckedMath::add(a, b).value_or(a > 0 ? std::numeric_limits<std::int64_t>::max()
                                               : std::numeric_limits<std::int64_t>::min());
}

struct FrameLoss {
  std::int64_t lost = 0;
  std::int64_t total = 0;
  double rate = 0;

  bool isProblem() const { return total > 0 && rate >= CaptureHealth::lossThreshold; }
};

FrameLoss frameLoss(const CaptureHealth& h) {
  FrameLoss loss;
  loss.lost = saturatingAdd(h.droppedFrames, h.writerRejectedFrames);
  loss.total = saturatingAdd(h.framesWritten, loss.lost);
  if (loss.total > 0) loss.rate = static_cast<double>(loss.lost) / static_cast<double>(loss.total);
  return loss;
}

}  // namespace

CaptureHealth::CaptureHealth(std::int64_t framesWritten, std::int64_t droppedFrames,
                             std::int64_t writerRejectedFrames, std::int64_t repeatedFrames,
                             std::int64_t interruptions, std::vector<double> interruptedAt,
                             std::int64_t memoryPressureEvents, bool captureLost,
                             std::optional<bool> keyboardCaptured)
    : framesWritten(framesWritten),
      droppedFrames(droppedFrames),
      writerRejectedFrames(writerRejectedFrames),
      repeatedFrames(repeatedFrames),
      interruptions(interruptions),
      interruptedAt(std::move(interruptedAt)),
      memoryPressureEvents(memoryPressureEvents),
      captureLost(captureLost),
      keyboardCaptured(keyboardCaptured) {}

double CaptureHealth::lossRate() const { return frameLoss(*this).rate; }

bool CaptureHealth::isClean() const {
  return !captureLost && interruptions == 0 && !frameLoss(*this).isProblem() && microphoneLost != true &&
         cameraLost != true;
}

std::optional<std::string> CaptureHealth::warning() const {
  if (captureLost) return "The capture stopped unexpectedly \u2014 the recording may be short.";
  // Every track that was lost is named, each in its own sentence. A device that stopped part-way
  // kept what it recorded until then: saying it recorded nothing would be wrong.
  std::vector<std::string> lost;
  const auto at = [](double seconds) { return Timecode::format(seconds, false, 60, false); };
  if (microphoneLost == true && microphoneLostAt) {
    lost.push_back(
        fmt::format("The microphone stopped at {} \u2014 the rest of the recording has no microphone sound.",
                    at(*microphoneLostAt)));
  } else if (microphoneLost == true) {
    lost.emplace_back("The microphone was on but recorded nothing.");
  }
  if (systemAudioLostAt) {
    lost.push_back(
        fmt::format("The system audio stopped at {} \u2014 the rest of the recording has no system audio.",
                    at(*systemAudioLostAt)));
  }
  if (cameraLost == true && cameraLostAt) {
    lost.push_back(
        fmt::format("The camera stopped at {} \u2014 the rest of the recording has no camera picture.",
                    at(*cameraLostAt)));
  } else if (cameraLost == true) {
    lost.emplace_back("The camera was on but recorded nothing.");
  }
  if (!lost.empty()) {
    std::string text = lost.front();
    for (std::size_t i = 1; i < lost.size(); ++i) text += " " + lost[i];
    return text;
  }
  if (interruptions >= 1) {
    return fmt::format("The capture was interrupted {} time{} and recovered.", interruptions,
                       interruptions == 1 ? "" : "s");
  }
  const FrameLoss loss = frameLoss(*this);
  if (!loss.isProblem()) return std::nullopt;
  return fmt::format("{} {} dropped ({:.1f}%) \u2014 your computer was busy.",
                     counted(loss.lost, "frame", "frames"), nounFor(loss.lost, "was", "were"),
                     loss.rate * 100);
}

std::string CaptureHealth::summary() const {
  if (isClean()) return counted(framesWritten, "frame", "frames") + ", none dropped";
  if (auto text = warning()) return *text;
  return counted(framesWritten, "frame", "frames") + " written";
}

CaptureHealth CaptureHealth::decode(const JSONReader& r) {
  CaptureHealth h;
  h.framesWritten = r.value<std::int64_t>("framesWritten", 0);
  h.droppedFrames = r.value<std::int64_t>("droppedFrames", 0);
  h.writerRejectedFrames = r.value<std::int64_t>("writerRejectedFrames", 0);
  h.repeatedFrames = r.value<std::int64_t>("repeatedFrames", 0);
  h.interruptions = r.value<std::int64_t>("interruptions", 0);
  h.interruptedAt = r.value<std::vector<double>>("interruptedAt", {});
  h.memoryPressureEvents = r.value<std::int64_t>("memoryPressureEvents", 0);
  h.captureLost = r.value<bool>("captureLost", false);
  h.keyboardCaptured = r.optional<bool>("keyboardCaptured");
  h.microphoneLost = r.optional<bool>("microphoneLost");
  h.cameraLost = r.optional<bool>("cameraLost");
  h.microphoneLostAt = r.optional<double>("microphoneLostAt");
  h.cameraLostAt = r.optional<double>("cameraLostAt");
  h.systemAudioLostAt = r.optional<double>("systemAudioLostAt");
  return h;
}

void CaptureHealth::encode(JSONWriter& w) const {
  w.set("framesWritten", framesWritten);
  w.set("droppedFrames", droppedFrames);
  w.set("writerRejectedFrames", writerRejectedFrames);
  w.set("repeatedFrames", repeatedFrames);
  w.set("interruptions", interruptions);
  w.set("interruptedAt", interruptedAt);
  w.set("memoryPressureEvents", memoryPressureEvents);
  w.set("captureLost", captureLost);
  w.set("keyboardCaptured", keyboardCaptured);
  w.set("microphoneLost", microphoneLost);
  w.set("cameraLost", cameraLost);
  w.set("microphoneLostAt", microphoneLostAt);
  w.set("cameraLostAt", cameraLostAt);
  w.set("systemAudioLostAt", systemAudioLostAt);
}

}  // namespace vx

std::size_t std::hash<vx::CaptureHealth>::operator()(const vx::CaptureHealth& h) const noexcept {
  using namespace vx::Hashing;
  // An absent flag hashes unlike false and true.
  const auto ofFlag = [](std::optional<bool> flag) -> std::size_t { return flag ? (*flag ? 2 : 1) : 0; };
  std::size_t seed = std::hash<std::int64_t>{}(h.framesWritten);
  combine(seed, std::hash<std::int64_t>{}(h.droppedFrames));
  combine(seed, std::hash<std::int64_t>{}(h.writerRejectedFrames));
  combine(seed, std::hash<std::int64_t>{}(h.repeatedFrames));
  combine(seed, std::hash<std::int64_t>{}(h.interruptions));
  for (double t : h.interruptedAt) combine(seed, ofDouble(t));
  combine(seed, h.interruptedAt.size());
  combine(seed, std::hash<std::int64_t>{}(h.memoryPressureEvents));
  combine(seed, h.captureLost);
  combine(seed, ofFlag(h.keyboardCaptured));
  combine(seed, ofFlag(h.microphoneLost));
  combine(seed, ofFlag(h.cameraLost));
  for (const auto& at : {h.microphoneLostAt, h.cameraLostAt, h.systemAudioLostAt})
    combine(seed, at ? ofDouble(*at) + 1 : 0);
  return seed;
}
