#include "voice/Service/ElevenVoice.h"

#include "core/Metadata/Hashing.h"

namespace vx {

std::string ElevenVoice::subtitle() const {
  std::string out;
  bool any = false;
  if (labels) {
    for (const char* key : {"accent", "description", "use_case"}) {
      const auto found = labels->find(key);
      if (found == labels->end()) continue;
      if (any) out += " \u00B7 ";
      out += found->second;
      any = true;
    }
  }
  if (any) return out;
  return category.value_or("");
}

ElevenVoice ElevenVoice::decode(const JSONReader& r) {
  ElevenVoice v;
  v.voiceID = r.required<std::string>("voice_id");
  v.name = r.required<std::string>("name");
  v.category = r.optional<std::string>("category");
  v.description = r.optional<std::string>("description");
  v.labels = r.optional<std::map<std::string, std::string>>("labels");
  v.previewURL = r.optional<std::string>("preview_url");
  return v;
}

void ElevenVoice::encode(JSONWriter& w) const {
  w.set("voice_id", voiceID);
  w.set("name", name);
  w.set("category", category);
  w.set("description", description);
  w.set("labels", labels);
  w.set("preview_url", previewURL);
}

ElevenModel ElevenModel::decode(const JSONReader& r) {
  ElevenModel m;
  m.modelID = r.required<std::string>("model_id");
  m.name = r.required<std::string>("name");
  m.canDoTextToSpeech = r.optional<bool>("can_do_text_to_speech");
  return m;
}

void ElevenModel::encode(JSONWriter& w) const {
  w.set("model_id", modelID);
  w.set("name", name);
  w.set("can_do_text_to_speech", canDoTextToSpeech);
}

}  // namespace vx

std::size_t std::hash<vx::ElevenVoice>::operator()(const vx::ElevenVoice& voice) const noexcept {
  std::size_t seed = std::hash<std::string>{}(voice.voiceID);
  vx::Hashing::combine(seed, std::hash<std::string>{}(voice.name));
  vx::Hashing::combine(seed, std::hash<std::string>{}(voice.category.value_or("")));
  vx::Hashing::combine(seed, std::hash<std::string>{}(voice.description.value_or("")));
  if (voice.labels)
    for (const auto& [k, v] : *voice.labels) {
      vx::Hashing::combine(seed, std::hash<std::string>{}(k));
      vx::Hashing::combine(seed, std::hash<std::string>{}(v));
    }
  vx::Hashing::combine(seed, std::hash<std::string>{}(voice.previewURL.value_or("")));
  return seed;
}

std::size_t std::hash<vx::ElevenModel>::operator()(const vx::ElevenModel& model) const noexcept {
  std::size_t seed = std::hash<std::string>{}(model.modelID);
  vx::Hashing::combine(seed, std::hash<std::string>{}(model.name));
  vx::Hashing::combine(seed, model.canDoTextToSpeech ? (*model.canDoTextToSpeech ? 2u : 1u) : 0u);
  return seed;
}
