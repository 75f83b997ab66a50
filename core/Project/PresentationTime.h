#pragma once
// The finished video's clock: the intro card, then the whole timeline, then the outro card. The
// preview's playhead, the exporter, the audio mix and the subtitle file run on it; everything that
// acts on the timeline converts through `timelineTime` once.

#include <optional>

#include "core/Project/DemoProject.h"
#include "core/Project/TitleCard.h"

namespace vx::PresentationTime {

// The intro's length; 0 without an intro, for an empty one, or one whose length is not above 0.
double introDuration(const DemoProject& project);
// The same for the outro.
double outroDuration(const DemoProject& project);
// The intro, the timeline and the outro together.
double presentationDuration(const DemoProject& project);

// The presentation time less the intro, not limited: times inside the cards fall before 0 or
// beyond the timeline's end.
double timelineTime(const DemoProject& project, double forPresentation);

// A card on screen and how far through it (0…1) the video is.
struct ShownCard {
  TitleCard card;
  double progress = 0;
  bool operator==(const ShownCard&) const = default;
};

// The card shown at presentation time `t`, or nothing while the timeline shows. Boundaries
// belong to what follows: the timeline starts at the intro's end, the outro at the timeline's.
// Called for every rendered frame.
std::optional<ShownCard> card(const DemoProject& project, double atPresentation);

// The same card without a copy: `card` points into `project`. For callers that must not allocate.
struct CardAt {
  const TitleCard* card = nullptr;
  double progress = 0;
};
std::optional<CardAt> cardAt(const DemoProject& project, double atPresentation);

}  // namespace vx::PresentationTime
