#include "core/Privacy/RedactionSettings.h"

#include <fmt/format.h>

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

std::optional<std::string> listOverflow(std::string_view path, std::string_view list, std::string_view what,
                                        const std::vector<std::string>& entries, std::size_t most,
                                        std::size_t mostCharacters) {
  if (entries.size() > most) return fmt::format("{}.{} may hold at most {} {}.", path, list, most, what);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!RedactionSettings::fitsCharacters(entries[i], mostCharacters))
      return fmt::format("{}.{}.{} is longer than {} characters.", path, list, i, mostCharacters);
  }
  return std::nullopt;
}

}  // namespace

bool RedactionSettings::fitsCharacters(std::string_view text, std::size_t most) {
  // A code point takes at most four bytes and at least one.
  if (text.size() <= most) return true;
  if (text.size() > 4 * most) return false;
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count <= most;
}

std::optional<std::string> RedactionSettings::customOverflow(std::string_view path) const {
  if (auto found = listOverflow(path, "customWords", "words", customWords, kMostCustomWords,
                                kMostCustomWordCharacters))
    return found;
  return listOverflow(path, "customPatterns", "patterns", customPatterns, kMostCustomPatterns,
                      kMostCustomPatternCharacters);
}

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
