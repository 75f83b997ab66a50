#pragma once
// A voice and a model of the speech service, as its voice and model lists describe them.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/Util/JSONCoding.h"

namespace vx {

struct ElevenVoice {
  std::string voiceID;
  std::string name;
  std::optional<std::string> category;
  std::optional<std::string> description;
  std::optional<std::map<std::string, std::string>> labels;
  std::optional<std::string> previewURL;

  const std::string& id() const { return voiceID; }
  // The "accent", "description" and "use_case" labels that are present, in that order, joined by
  // " · "; without any, the category or the empty text.
  std::string subtitle() const;

  // "voice_id" and "name" are required; "labels" must map texts to texts.
  static ElevenVoice decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const ElevenVoice&) const = default;
};

struct ElevenModel {
  std::string modelID;
  std::string name;
  std::optional<bool> canDoTextToSpeech;

  const std::string& id() const { return modelID; }

  static ElevenModel decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const ElevenModel&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::ElevenVoice> {
  std::size_t operator()(const vx::ElevenVoice& voice) const noexcept;
};
template <>
struct std::hash<vx::ElevenModel> {
  std::size_t operator()(const vx::ElevenModel& model) const noexcept;
};
