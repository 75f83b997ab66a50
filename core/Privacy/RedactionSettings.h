#pragma once
// What the sensitive-text scan looks for, and the style of the covers it makes.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Privacy/SensitiveKind.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct RedactionSettings {
  // What a scan takes of the custom lists: each word and pattern is matched on every line of text
  // the scan reads, and both come from project files and agents. Entries past these counts, and
  // entries longer than these many characters (code points), are left out of a scan.
  static constexpr std::size_t kMostCustomWords = 100;
  static constexpr std::size_t kMostCustomWordCharacters = 200;
  static constexpr std::size_t kMostCustomPatterns = 50;
  static constexpr std::size_t kMostCustomPatternCharacters = 500;

  // Every kind but `name`: personal names are looked for only when the user turns them on.
  static const std::set<SensitiveKind>& defaultKinds();

  // The member values are the default settings.
  std::set<SensitiveKind> kinds = defaultKinds();
  std::vector<std::string> customWords;     // matched literally, ignoring case
  std::vector<std::string> customPatterns;  // regular expressions
  bool prefersBlur = false;                 // automatic covers blur rather than mask

  // Every key may be missing (the default's value). Kind names that name no kind are dropped.
  // "kinds" is written in ascending order of the raw names.
  static RedactionSettings decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const RedactionSettings&) const = default;

  // The first custom list or entry beyond the bounds above, as a sentence that names its path
  // below `path` ("redactionSettings.customPatterns.3 is longer than 500 characters."); nothing
  // when everything fits.
  std::optional<std::string> customOverflow(std::string_view path) const;
  // Whether the text is within `most` code points.
  static bool fitsCharacters(std::string_view text, std::size_t most);
};

}  // namespace vx

template <>
struct std::hash<vx::RedactionSettings> {
  std::size_t operator()(const vx::RedactionSettings& settings) const noexcept;
};
