#pragma once
// What the sensitive-text scan looks for, and the style of the covers it makes.

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Privacy/SensitiveKind.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct RedactionSettings {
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
};

}  // namespace vx

template <>
struct std::hash<vx::RedactionSettings> {
  std::size_t operator()(const vx::RedactionSettings& settings) const noexcept;
};
