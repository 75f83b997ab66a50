#pragma once
// One sensitive item recognised on one examined frame; passed from the scanner to the tracker and
// never stored.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Metadata/Hashing.h"
#include "core/Privacy/SensitiveKind.h"
#include "core/Util/NormalizedRect.h"

namespace vx {

// How far a cover may reach beside its text before it takes in the characters next to it on the
// line (fractions of the frame's width); none where nothing stands on that side.
struct SideRoom {
  std::optional<double> left;
  std::optional<double> right;
  bool operator==(const SideRoom&) const = default;
};

struct RedactionSighting {
  double t = 0;  // source seconds of the frame
  NormalizedRect rect;
  SensitiveKind kind = SensitiveKind::custom;
  std::string textHash;
  std::string label;
  // The hashes of other readings of this place on the same frame (a misread character): one item
  // with this one.
  std::vector<std::string> alsoRead;
  // For a text new on screen: the earliest source time from which the picture under its box
  // already showed it (or the part of it drawn first), where the scan looked back for it.
  std::optional<double> appeared;
  SideRoom room{};
  // Whether the frames since the item's sighting before showed it where that one found it, up to
  // this one's time: the picture changed here, and its cover steps here rather than holding both
  // places over the stretch between.
  bool heldBefore = false;
  // For a text that came into view by moving (a page scrolled it in): the instant the first
  // picture that showed any of it came on screen. Its cover starts there, not at the recognition
  // before, where the text was not yet in its place and the cover would hide what was.
  std::optional<double> entered = std::nullopt;

  bool operator==(const RedactionSighting&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::RedactionSighting> {
  std::size_t operator()(const vx::RedactionSighting& s) const noexcept {
    using namespace vx::Hashing;
    std::size_t seed = ofDouble(s.t);
    combine(seed, std::hash<vx::NormalizedRect>{}(s.rect));
    combine(seed, std::hash<vx::SensitiveKind>{}(s.kind));
    combine(seed, ofText(s.textHash));
    combine(seed, ofText(s.label));
    for (const std::string& h : s.alsoRead) combine(seed, ofText(h));
    if (s.appeared) combine(seed, ofDouble(*s.appeared));
    if (s.room.left) combine(seed, ofDouble(*s.room.left));
    if (s.room.right) combine(seed, ofDouble(*s.room.right));
    combine(seed, std::hash<bool>{}(s.heldBefore));
    if (s.entered) combine(seed, ofDouble(*s.entered));
    return seed;
  }
};
