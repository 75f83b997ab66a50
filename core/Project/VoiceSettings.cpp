#include "core/Project/VoiceSettings.h"

#include "core/Metadata/Hashing.h"

namespace vx {

VoiceSettings VoiceSettings::decode(const JSONReader& r) {
  VoiceSettings v;
  v.voiceID = r.required<std::string>("voiceID");
  v.voiceName = r.required<std::string>("voiceName");
  v.modelID = r.required<std::string>("modelID");
  v.stability = r.required<double>("stability");
  v.similarityBoost = r.required<double>("similarityBoost");
  v.style = r.required<double>("style");
  v.speed = r.required<double>("speed");
  v.useSpeakerBoost = r.required<bool>("useSpeakerBoost");
  return v;
}

void VoiceSettings::encode(JSONWriter& w) const {
  w.set("voiceID", voiceID);
  w.set("voiceName", voiceName);
  w.set("modelID", modelID);
  w.set("stability", stability);
  w.set("similarityBoost", similarityBoost);
  w.set("style", style);
  w.set("speed", speed);
  w.set("useSpeakerBoost", useSpeakerBoost);
}

}  // namespace vx

std::size_t std::hash<vx::VoiceSettings>::operator()(const vx::VoiceSettings& voice) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofText(voice.voiceID);
  combine(seed, ofText(voice.voiceName));
  combine(seed, ofText(voice.modelID));
  for (double v : {voice.stability, voice.similarityBoost, voice.style, voice.speed})
    combine(seed, ofDouble(v));
  combine(seed, voice.useSpeakerBoost);
  return seed;
}
