#include "core/Project/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Project/DocumentTime.h"

namespace vx {

namespace {
// A placed clip never vanishes from the timeline, however short its file.
constexpr double kMinimumPlacedDuration = 0.05;
}  // namespace

AudioClip::AudioClip(UUID id, std::string asset, double start, double sourceStart, double duration,
                     double gain, double fadeIn, double fadeOut, double speed)
    : id(id),
      asset(std::move(asset)),
      start(start),
      sourceStart(sourceStart),
      duration(duration > 0 ? duration : 0),
      gain(gain),
      fadeIn(fadeIn),
      fadeOut(fadeOut),
      speed(speed > kMinimumSpeed ? speed : kMinimumSpeed) {}

AudioClip AudioClip::placed(std::string asset, double fileDuration, double offset, double videoDuration) {
  // A late file starts later on the timeline; an early one skips what it heard before the video.
  const double start = offset >= 0 ? offset : 0;
  const double sourceStart = offset <= 0 ? -offset : 0;
  const double fits = std::min(videoDuration - start, fileDuration - sourceStart);
  const double duration = fits >= kMinimumPlacedDuration ? fits : kMinimumPlacedDuration;
  return AudioClip(UUID::random(), std::move(asset), start, sourceStart, duration, 1, 0, 0, 1);
}

AudioClip AudioClip::backgroundMusic(std::string asset, double duration) {
  return AudioClip(UUID::random(), std::move(asset), 0, 0, duration, 1, kMusicFadeIn, kMusicFadeOut, 1);
}

AudioClip AudioClip::voiceover(std::string asset, double start, double duration) {
  return AudioClip(UUID::random(), std::move(asset), start, 0, duration, 1, kVoiceoverFadeIn,
                   kVoiceoverFadeOut, 1);
}

double AudioClip::envelope(double t) const {
  const double d = duration;
  if (!(d >= 0)) return 0;
  if (!(t >= start && t < start + d)) return 0;
  const double u = t - start;
  double g = gain;
  if (fadeIn > 0 && u < fadeIn) g *= u / fadeIn;
  if (fadeOut > 0 && u > d - fadeOut) g *= (d - u) / fadeOut;
  return g > 0 ? g : 0;
}

AudioClip AudioClip::decode(const JSONReader& r) {
  AudioClip c;
  c.id = r.required<UUID>("id");
  c.asset = r.required<std::string>("asset");
  c.start = DocumentTime::required(r, "start");
  c.sourceStart = DocumentTime::required(r, "sourceStart");
  c.duration = DocumentTime::required(r, "duration");
  c.gain = r.required<double>("gain");
  c.fadeIn = DocumentTime::required(r, "fadeIn");
  c.fadeOut = DocumentTime::required(r, "fadeOut");
  c.speed = r.required<double>("speed");
  return c;
}

void AudioClip::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("asset", asset);
  w.set("start", start);
  w.set("sourceStart", sourceStart);
  w.set("duration", duration);
  w.set("gain", gain);
  w.set("fadeIn", fadeIn);
  w.set("fadeOut", fadeOut);
  w.set("speed", speed);
}

}  // namespace vx

std::size_t std::hash<vx::AudioClip>::operator()(const vx::AudioClip& clip) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(clip.id);
  combine(seed, ofText(clip.asset));
  for (double v :
       {clip.start, clip.sourceStart, clip.duration, clip.gain, clip.fadeIn, clip.fadeOut, clip.speed}) {
    combine(seed, ofDouble(v));
  }
  return seed;
}
