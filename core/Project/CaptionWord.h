#pragma once
// One timed word of a caption cue.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Metadata/Hashing.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct CaptionWord {
  std::string text;  // as shown, with its punctuation
  double start = 0;  // timeline seconds
  double end = 0;

  static CaptionWord decode(const JSONReader& r) {
    return {r.required<std::string>("text"), r.required<double>("start"), r.required<double>("end")};
  }
  void encode(JSONWriter& w) const {
    // Keys in the document's order, so that the writer has nothing to sort.
    w.set("end", end);
    w.set("start", start);
    w.set("text", text);
  }
  bool operator==(const CaptionWord&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CaptionWord> {
  std::size_t operator()(const vx::CaptionWord& w) const noexcept {
    std::size_t seed = vx::Hashing::ofText(w.text);
    vx::Hashing::combine(seed, vx::Hashing::ofDouble(w.start));
    vx::Hashing::combine(seed, vx::Hashing::ofDouble(w.end));
    return seed;
  }
};
