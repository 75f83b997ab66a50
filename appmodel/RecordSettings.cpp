#include "appmodel/RecordSettings.h"

#include <utility>

#include "appmodel/SettingsStore.h"
#include "core/Util/JSONCoding.h"

namespace vx {

namespace {

// The value under `key`, or nothing when it is missing, null or does not read as a T. Each key has
// a read of its own, so an error in one never reaches the others.
template <class T>
std::optional<T> readKey(const ParsedJSON& root, std::string_view key) {
  DecodeState state;
  const JSONReader reader = root.reader(&state);
  const JSONReader field = reader[key];
  if (field.isMissing()) return std::nullopt;
  T value = field.read<T>();
  if (state.error) return std::nullopt;
  return value;
}

template <class T>
void readInto(const ParsedJSON& root, std::string_view key, T& field) {
  if (auto value = readKey<T>(root, key)) field = std::move(*value);
}

template <class T>
void readInto(const ParsedJSON& root, std::string_view key, std::optional<T>& field) {
  field = readKey<T>(root, key);
}

}  // namespace

RecordSettings RecordSettings::clampedForCapture() const {
  RecordSettings held = *this;
  held.fps = fpsRange.clamped(fps);
  held.countdown = countdownRange.clamped(countdown);
  held.maxDimension = maxDimensionRange.clamped(maxDimension);
  return held;
}

std::optional<std::string> RecordSettings::toJSON() const {
  JSONText text(JSONLayout::sorted);
  EncodeState state;
  JSONWriter w = text.writer(state);
  w.makeObject();
  w.set("mode", mode);
  w.set("fps", fps);
  w.set("capturesMicrophone", capturesMicrophone);
  w.set("capturesSystemAudio", capturesSystemAudio);
  w.set("capturesCamera", capturesCamera);
  w.set("countdown", countdown);
  w.set("maxDimension", maxDimension);
  w.set("microphoneDeviceID", microphoneDeviceID);
  w.set("cameraDeviceID", cameraDeviceID);
  w.set("aspectLock", aspectLock);
  w.set("cameraSetup", cameraSetup);
  w.set("cameraBubbleSide", cameraBubbleSide);
  w.set("cleansVoice", cleansVoice);
  if (state.error) return std::nullopt;
  return text.dump();
}

RecordSettings RecordSettings::fromJSON(std::string_view bytes) {
  RecordSettings s;
  auto parsed = ParsedJSON::parse(bytes);
  DecodeState ignored;
  if (!parsed || !parsed->reader(&ignored).isObject()) return s;
  const ParsedJSON& root = *parsed;
  readInto(root, "mode", s.mode);
  readInto(root, "fps", s.fps);
  readInto(root, "capturesMicrophone", s.capturesMicrophone);
  readInto(root, "capturesSystemAudio", s.capturesSystemAudio);
  readInto(root, "capturesCamera", s.capturesCamera);
  readInto(root, "countdown", s.countdown);
  readInto(root, "maxDimension", s.maxDimension);
  readInto(root, "microphoneDeviceID", s.microphoneDeviceID);
  readInto(root, "cameraDeviceID", s.cameraDeviceID);
  readInto(root, "aspectLock", s.aspectLock);
  readInto(root, "cameraSetup", s.cameraSetup);
  readInto(root, "cameraBubbleSide", s.cameraBubbleSide);
  readInto(root, "cleansVoice", s.cleansVoice);
  return s;
}

RecordSettings RecordSettings::load(const SettingsStore& store) {
  const std::optional<std::string> bytes = store.data(storageKey);
  if (!bytes) return {};
  return fromJSON(*bytes);
}

void RecordSettings::save(SettingsStore& store) const {
  if (auto json = toJSON()) store.setData(storageKey, std::move(*json));
}

}  // namespace vx
