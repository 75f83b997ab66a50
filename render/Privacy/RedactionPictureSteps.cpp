#include "render/Privacy/RedactionPictureSteps.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/Privacy/RedactionRectMath.h"
#include "render/Privacy/RedactionFollow.h"
#include "render/Privacy/RedactionScanner.h"
#include "render/Privacy/RedactionThumbnail.h"

namespace vx::RedactionScanner {

namespace {

bool samePicture(const PixelBuffer& a, const PixelBuffer& b) {
  if (a.width != b.width || a.height != b.height || !a.isValid() || !b.isValid()) return false;
  const std::size_t row = static_cast<std::size_t>(a.width) * 4;
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(a.bytes.data() + static_cast<std::size_t>(y) * a.bytesPerRow,
                    b.bytes.data() + static_cast<std::size_t>(y) * b.bytesPerRow, row) != 0)
      return false;
  return true;
}

}  // namespace

std::expected<PictureSteps, ExportError> pictureSteps(FrameSource& source,
                                                      std::span<const RedactionSighting> found, double from,
                                                      const PixelBuffer& fromPicture, double to,
                                                      const PixelBuffer& toPicture,
                                                      std::span<const RedactionSighting> atTo) {
  const PictureSteps none{{}, std::vector<bool>(atTo.size(), false)};
  auto first = source.frame(from);
  if (!first) return std::unexpected(first.error());
  if (!*first || !samePicture(**first, fromPicture)) return none;

  std::shared_ptr<const PixelBuffer> picture = *first;
  std::optional<Thumbnail> thumbnail = Thumbnail::make(*picture);
  double shownFrom = from;
  std::vector<RedactionSighting> current(found.begin(), found.end());
  // Whether each finding's place on the current picture, and the place it was last reported at,
  // were told by a reading or by its own pixels rather than by a neighbour's move.
  std::vector<bool> told(current.size(), true);
  std::vector<bool> toldOfLast = told;
  PictureSteps out = none;
  std::size_t lastSet = 0;
  // A picture that comes on screen at `to` itself is the sample's own: its findings are those at
  // `to`, and what moved then steps there.
  bool movedAtTo = false;
  for (int pictures = 0; !current.empty(); ++pictures) {
    const std::optional<double> next = source.nextPictureTime();
    if (!next || *next > to) break;
    if (pictures == kMostSteppedPictures || !(*next > shownFrom)) return none;
    auto read = source.frame(*next);
    if (!read) return std::unexpected(read.error());
    if (!*read || *read == picture) return none;
    const std::optional<Thumbnail> nextThumbnail = Thumbnail::make(**read);
    const std::optional<Band> changed =
        thumbnail && nextThumbnail ? nextThumbnail->changedRows(*thumbnail) : std::optional(Band::whole());
    const std::vector<Follow::Move> moves = Follow::moves(current, picture.get(), **read, changed);
    std::vector<RedactionSighting> followed;
    std::vector<bool> followedTold;
    std::vector<bool> toldBefore;
    bool stepped = false;
    for (std::size_t i = 0; i < current.size(); ++i) {
      const Follow::Move& move = moves[i];
      if (!move.shift) {
        stepped = true;
        continue;
      }
      RedactionSighting s = current[i];
      s.t = *next;
      s.heldBefore = told[i];
      if (!move.shift->isNone()) {
        stepped = true;
        auto moved = Follow::movedBy(std::move(s), *move.shift);
        if (!moved) continue;
        s = std::move(*moved);
      }
      followed.push_back(std::move(s));
      followedTold.push_back(told[i] && !move.byNeighbour);
      toldBefore.push_back(toldOfLast[i]);
    }
    if (stepped && *next < to) {
      lastSet = out.between.size();
      out.between.insert(out.between.end(), followed.begin(), followed.end());
      toldOfLast = followedTold;
    } else {
      movedAtTo = movedAtTo || stepped;
      toldOfLast = std::move(toldBefore);
    }
    current = std::move(followed);
    told = std::move(followedTold);
    picture = *read;
    thumbnail = nextThumbnail;
    shownFrom = *next;
  }
  if (current.empty()) return out;
  if (!samePicture(*picture, toPicture)) return none;
  const auto sameText = [](const RedactionSighting& a, const RedactionSighting& b) {
    return a.textHash == b.textHash && RedactionRectMath::intersectionOverUnion(a.rect, b.rect) > 0;
  };
  for (std::size_t j = 0; j < atTo.size(); ++j) {
    const auto it = std::find_if(current.begin(), current.end(),
                                 [&](const RedactionSighting& s) { return sameText(s, atTo[j]); });
    if (it != current.end()) out.heldAtTo[j] = toldOfLast[static_cast<std::size_t>(it - current.begin())];
  }
  // Where nothing moved after the last step, the readings at `to` are of the picture it shows.
  if (!movedAtTo) {
    for (std::size_t i = lastSet; i < out.between.size(); ++i) {
      const auto reading = std::find_if(
          atTo.begin(), atTo.end(), [&](const RedactionSighting& s) { return sameText(s, out.between[i]); });
      if (reading != atTo.end()) out.between[i].rect = reading->rect;
    }
  }
  return out;
}

}  // namespace vx::RedactionScanner
