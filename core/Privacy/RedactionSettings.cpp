#include "core/Privacy/RedactionSettings.h"

#include <algorithm>
#include <string_view>

#include "core/Metadata/Hashing.h"

namespace vx {

const std::set<SensitiveKind>& RedactionSettings::defaultKinds() {
  static const std::set<SensitiveKind> kinds = [] {
    std::set<SensitiveKind> all;
    for (SensitiveKind kind : allCases<SensitiveKind>())
      if (kind != SensitiveKind::name) all.insert(kind);
    return all;
  }();
  return kinds;
}

namespace {

// Kind names are read leniently (a name of no kind is dropped), unlike a single stored kind.
std::set<SensitiveKind> decodeKinds(const JSONReader& r) {
  std::set<SensitiveKind> kinds;
  for (const std::string& raw : r.read<std::vector<std::string>>())
    if (auto kind = enumFromRaw<SensitiveKind>(raw)) kinds.insert(*kind);
  return kinds;
}

}  // namespace

RedactionSettings RedactionSettings::decode(const JSONReader& r) {
  RedactionSettings settings;
  if (const JSONReader kinds = r["kinds"]; !kinds.isMissing()) settings.kinds = decodeKinds(kinds);
  settings.customWords = r.value<std::vector<std::string>>("customWords", {});
  settings.customPatterns = r.value<std::vector<std::string>>("customPatterns", {});
  settings.prefersBlur = r.value<bool>("prefersBlur", false);
  return settings;
}

void RedactionSettings::encode(JSONWriter& w) const {
  std::vector<std::string_view> raw;
  for (SensitiveKind kind : kinds) raw.push_back(rawValue(kind));
  std::sort(raw.begin(), raw.end());
  JSONWriter list = w.field("kinds");
  list.makeArray();
  for (std::string_view name : raw) list.append().writeString(name);
  w.set("customWords", customWords);
  w.set("customPatterns", customPatterns);
  w.set("prefersBlur", prefersBlur);
}

}  // namespace vx

std::size_t std::hash<vx::RedactionSettings>::operator()(const vx::RedactionSettings& s) const noexcept {
  using namespace vx::Hashing;
  // A set iterates in one order whatever the order of insertion, so this is order-independent.
  std::size_t seed = s.kinds.size();
  for (vx::SensitiveKind kind : s.kinds) combine(seed, ofText(vx::rawValue(kind)));
  combine(seed, s.customWords.size());
  for (const std::string& word : s.customWords) combine(seed, ofText(word));
  combine(seed, s.customPatterns.size());
  for (const std::string& pattern : s.customPatterns) combine(seed, ofText(pattern));
  combine(seed, s.prefersBlur);
  return seed;
}
