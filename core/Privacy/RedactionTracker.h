#pragma once
// Links the scanner's sightings of sensitive text into covers over time: the sightings of one item
// on successive examined frames become one track, also when the item moves or is missed on a single
// frame, and each track reaches from the examined time before it was first seen to the one after
// it was last seen, back to the start of the typing that produced it, with its rectangles grown so
// that the cover hides the text with room to spare. Sightings follow the text they were made for:
// an item's fingerprint links it to its own track wherever it has moved, and between two sightings
// where it moved its cover holds both places, unless the scan followed the picture in between and
// tells where it changed: there the cover steps from one place to the next. A text missed while its
// nearest neighbour moved is supposed to have moved with it.
//
// A plain value without state between calls; one scan makes one and calls `tracks` once.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Privacy/RedactionKeyframe.h"
#include "core/Privacy/RedactionSighting.h"
#include "core/Privacy/RedactionStyle.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Privacy/SensitiveKind.h"

namespace vx {

struct RedactionTracker {
  // Room around the text on each side, as a fraction of its height.
  static constexpr double kMargin = 0.4;
  // Typing with gaps up to this long is one burst.
  static constexpr double kTypingGap = 1.5;
  // A cover starts this long before the first key press of the burst that typed its text.
  static constexpr double kTypingLead = 0.25;

  std::vector<double> scanTimes;    // every examined source time, ascending
  std::vector<double> typingTimes;  // key presses that typed text, ascending
  double aspect = 1;                // width over height of the source frame, at least 0.01
  double duration = 0;              // where the examined material ends
  double margin = kMargin;

  // A track under construction.
  struct Building {
    SensitiveKind kind = SensitiveKind::custom;
    std::string label;  // the longest seen
    // Each text hash matched to the building with how many sightings carried it, first seen first.
    std::vector<std::pair<std::string, int>> hashes;
    std::vector<RedactionKeyframe> keyframes;  // one per matched examined time
    std::vector<SideRoom> rooms;               // beside the text of each keyframe
    // For each keyframe, whether the text stood at the place of the keyframe before up to it.
    std::vector<bool> held;
    int misses = 0;                  // recognitions in a row without a match
    std::optional<double> appeared;  // the earliest appearance its sightings tell of

    bool holds(const std::string& hash) const;
    bool operator==(const Building&) const = default;
  };

  struct Shift {
    double dx = 0;
    double dy = 0;
    bool operator==(const Shift&) const = default;
  };

  // Sorts both lists of times and keeps the aspect at least 0.01.
  RedactionTracker(std::vector<double> scanTimes, std::vector<double> typingTimes, double aspect,
                   double duration);

  // The tracks of the sightings (in any order), sorted by start (stably); each with the asset and
  // style given, switched on, automatic and with a new id.
  std::vector<RedactionTrack> tracks(std::span<const RedactionSighting> sightings,
                                     std::optional<std::string> asset, RedactionStyle style) const;

  // How far the texts already known have moved since their last keyframes: the median of the
  // displacements of the sightings whose hash a building holds, (0, 0) when there are none.
  static Shift medianShift(std::span<const RedactionSighting> sightings, std::span<const Building> open);

  // The start moved back to the first key press of the typing burst that led up to the first
  // sighting, when that typing reaches the default start.
  double extendForTyping(double defaultStart, double firstSeen) const;

  // The path of a cover over the sightings of one item (one keyframe per sighting, in time order):
  // between two sightings where the text moved the cover holds both places (their union) for the
  // whole stretch, since the text may lie anywhere between them on the frames in between, unless
  // the later sighting is `held` (the frames up to it showed the text at the earlier place, as
  // the scan saw by following the picture): then the stretch is the earlier place alone. Where it
  // stood still the cover is its rectangle and grows over nothing. The cover steps from one
  // stretch's rectangle to the next at the sighting between them (two keyframes at that time, the
  // later one applying from it on); before the first sighting and after the last it is that
  // sighting's own rectangle. `held` is empty or has an entry for each sighting.
  static std::vector<RedactionKeyframe> coverPath(std::span<const RedactionKeyframe> seen,
                                                  const std::vector<bool>& held = {});

  // The sightings of one examined time with each item once. Sightings of compatible kinds are one
  // text read twice (a line and its frame, two segmentations of one line) when they carry one
  // hash and their boxes overlap, or when one box lies within the other or nearly covers it (a
  // misread character tells the hashes apart): the sighting whose box lies within the other's
  // stands for both (its reading is the text's own, the other's may take in the decoration), and
  // boxes that only overlap are joined. The one kept lists the others' hashes, so that a track
  // of the item holds every reading of it. In the order first seen.
  static std::vector<RedactionSighting> readOnce(std::vector<RedactionSighting> group);

  // Drops the keyframes that a straight line between their neighbours reproduces within 0.005 and
  // covers whole.
  static std::vector<RedactionKeyframe> simplify(std::vector<RedactionKeyframe> keyframes);
};

}  // namespace vx
