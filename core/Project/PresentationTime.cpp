#include "core/Project/PresentationTime.h"

#include <algorithm>

namespace vx::PresentationTime {

namespace {

double cardDuration(const std::optional<TitleCard>& card) {
  if (!card || card->isEmpty()) return 0;
  // A length set directly on the field skips the card's floor; one not above 0 takes no time.
  return card->duration > 0 ? card->duration : 0;
}

}  // namespace

double introDuration(const DemoProject& project) { return cardDuration(project.intro); }

double outroDuration(const DemoProject& project) { return cardDuration(project.outro); }

double presentationDuration(const DemoProject& project) {
  return introDuration(project) + project.duration() + outroDuration(project);
}

double timelineTime(const DemoProject& project, double forPresentation) {
  return forPresentation - introDuration(project);
}

std::optional<CardAt> cardAt(const DemoProject& project, double atPresentation) {
  const double intro = introDuration(project);
  if (intro > 0 && atPresentation < intro) {
    return CardAt{&*project.intro, std::clamp(atPresentation / intro, 0.0, 1.0)};
  }
  const double outro = outroDuration(project);
  const double outroStart = intro + project.duration();
  if (outro > 0 && atPresentation >= outroStart) {
    return CardAt{&*project.outro, std::clamp((atPresentation - outroStart) / outro, 0.0, 1.0)};
  }
  return std::nullopt;
}

std::optional<ShownCard> card(const DemoProject& project, double atPresentation) {
  const auto shown = cardAt(project, atPresentation);
  if (!shown) return std::nullopt;
  return ShownCard{*shown->card, shown->progress};
}

}  // namespace vx::PresentationTime
