#include "core/Privacy/RedactionTracker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "core/Privacy/RedactionRectMath.h"
#include "core/Util/Graphemes.h"

namespace vx {

namespace {

// Overlap enough for a sighting of a text already on a track to continue it, and for a new text
// at the place of an old one.
constexpr double kSameTextOverlap = 0.05;
constexpr double kNewTextOverlap = 0.25;
// Examined times this close to a keyframe count as before or after it.
constexpr double kTimeSlack = 1e-6;
// A straight line that misses a keyframe by less than this reproduces it.
constexpr double kSimplifyTolerance = 0.005;
// Misses in a row that close a track.
constexpr int kMissesToClose = 2;

bool isKeyLike(SensitiveKind kind) {
  return kind == SensitiveKind::apiKey || kind == SensitiveKind::token || kind == SensitiveKind::secret ||
         kind == SensitiveKind::privateKey;
}

bool compatible(SensitiveKind a, SensitiveKind b) { return a == b || (isKeyLike(a) && isKeyLike(b)); }

// Keyframes whose rectangles differ by less than this (in every edge) stand still.
constexpr double kStill = 1e-9;
// A box within another of a compatible kind up to this much (unit coordinates) is the same text.
constexpr double kReadingSlack = 0.002;
// Two readings of different texts are of one place when the overlap holds this share of the
// smaller box: texts side by side overlap by a sliver at most.
constexpr double kSamePlaceShare = 0.85;
// A missed text moves with a neighbour no farther away than this (unit coordinates, centres).
constexpr double kNeighbourReach = 0.25;

double centreDistance(const NormalizedRect& a, const NormalizedRect& b) {
  return std::hypot((a.x + a.width / 2) - (b.x + b.width / 2), (a.y + a.height / 2) - (b.y + b.height / 2));
}

// The overlap's area over the smaller rectangle's, 0…1.
double overlapOfSmaller(const NormalizedRect& a, const NormalizedRect& b) {
  const double w =
      std::max(0.0, std::min(RedactionRectMath::maxX(a), RedactionRectMath::maxX(b)) - std::max(a.x, b.x));
  const double h =
      std::max(0.0, std::min(RedactionRectMath::maxY(a), RedactionRectMath::maxY(b)) - std::max(a.y, b.y));
  const double smaller = std::min(a.width * a.height, b.width * b.height);
  return smaller > 0 ? w * h / smaller : 0;
}

// A score in (0, 1) that is higher the nearer two rectangles' centres lie.
double closeness(const NormalizedRect& a, const NormalizedRect& b) {
  return 1 / (1 + 10 * centreDistance(a, b));
}

// The room beside two readings of one place joined into `both`: the nearer limit of each side.
SideRoom unitedRoom(const RedactionSighting& a, const RedactionSighting& b, const NormalizedRect& both) {
  const auto side = [](std::optional<double> limitA, std::optional<double> limitB, auto nearer, double edge,
                       double sign) -> std::optional<double> {
    std::optional<double> limit = limitA;
    if (limitB) limit = limit ? nearer(*limit, *limitB) : *limitB;
    if (!limit) return std::nullopt;
    return std::max(0.0, sign * (edge - *limit));
  };
  const auto leftLimit = [](const RedactionSighting& s) {
    return s.room.left ? std::optional(s.rect.x - *s.room.left) : std::nullopt;
  };
  const auto rightLimit = [](const RedactionSighting& s) {
    return s.room.right ? std::optional(RedactionRectMath::maxX(s.rect) + *s.room.right) : std::nullopt;
  };
  return {side(
              leftLimit(a), leftLimit(b), [](double p, double q) { return std::max(p, q); }, both.x, 1),
          side(
              rightLimit(a), rightLimit(b), [](double p, double q) { return std::min(p, q); },
              RedactionRectMath::maxX(both), -1)};
}

// Two readings of one key differ by a misread character or two: their labels (the key's first and
// last characters) differ in at most this many characters.
constexpr std::size_t kMisreadCharacters = 1;
// ... and their boxes by at most this share in width and height.
constexpr double kMisreadSizeShare = 0.15;
// Labels show this many of a key's characters at least; the rest are hidden.
constexpr std::size_t kShownCharacters = 3;
constexpr std::string_view kHiddenCharacter = "\u2022";

// Whether a sighting of a text no track holds reads like the key `b` follows, misread: of a kind
// that shows its first and last characters, a label as long differing in a character at most, a
// box of about its size and near it (a page scrolling faster than the boxes overlap).
bool readsLikeMisread(const RedactionTracker::Building& b, const RedactionSighting& s) {
  if (!isKeyLike(s.kind) || !isKeyLike(b.kind)) return false;
  const auto mine = Graphemes::clusters(b.label);
  const auto theirs = Graphemes::clusters(s.label);
  if (mine.size() != theirs.size()) return false;
  // A label that shows none of the text (a secret's bullets) tells nothing of it.
  std::size_t shown = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < mine.size(); ++i) {
    shown += mine[i] != kHiddenCharacter ? 1 : 0;
    differing += mine[i] != theirs[i] ? 1 : 0;
  }
  if (shown < kShownCharacters || differing > kMisreadCharacters) return false;
  const NormalizedRect& last = b.keyframes.back().rect;
  const auto near = [](double a, double c) { return std::abs(a - c) <= kMisreadSizeShare * std::max(a, c); };
  return near(last.width, s.rect.width) && near(last.height, s.rect.height) &&
         centreDistance(last, s.rect) < kNeighbourReach;
}

struct Candidate {
  double score;
  std::size_t building;
  std::size_t sighting;
};

NormalizedRect moved(const NormalizedRect& r, const RedactionTracker::Shift& by) {
  return {r.x + by.dx, r.y + by.dy, r.width, r.height};
}

// `before` is the examined time before `t`: a sighting that tells the text stood where it was
// since its sighting before steps its cover only when that sighting is the building's last.
void take(RedactionTracker::Building& b, const RedactionSighting& s, double t, std::optional<double> before) {
  b.held.push_back(s.heldBefore && b.misses == 0 && before && b.keyframes.back().t == *before);
  b.keyframes.push_back({t, s.rect});
  b.rooms.push_back(s.room);
  const auto it =
      std::find_if(b.hashes.begin(), b.hashes.end(), [&](const auto& h) { return h.first == s.textHash; });
  if (it == b.hashes.end()) {
    b.hashes.emplace_back(s.textHash, 1);
  } else {
    ++it->second;
  }
  for (const std::string& h : s.alsoRead)
    if (!b.holds(h)) b.hashes.emplace_back(h, 0);
  if (s.appeared && (!b.appeared || *s.appeared < *b.appeared)) b.appeared = s.appeared;
  b.misses = 0;
  // A secret gives way to any other kind and a token to any but a secret, never back.
  if ((s.kind != SensitiveKind::secret && b.kind == SensitiveKind::secret) ||
      (s.kind != SensitiveKind::secret && s.kind != SensitiveKind::token && b.kind == SensitiveKind::token))
    b.kind = s.kind;
  if (Graphemes::count(s.label) > Graphemes::count(b.label)) b.label = s.label;
}

RedactionTracker::Building opened(const RedactionSighting& s, double t) {
  RedactionTracker::Building b{.kind = s.kind,
                               .label = s.label,
                               .hashes = {{s.textHash, 1}},
                               .keyframes = {{t, s.rect}},
                               .rooms = {s.room},
                               .held = {false},
                               .misses = 0,
                               .appeared = s.appeared};
  for (const std::string& h : s.alsoRead)
    if (!b.holds(h)) b.hashes.emplace_back(h, 0);
  return b;
}

// Where the text of `open[missed]` has likely gone at the examined time just linked: moved as its
// nearest neighbour seen then (within kNeighbourReach) moved since the missed text was last seen;
// none when that neighbour stood still or there is none.
std::optional<NormalizedRect> neighbourMove(const std::vector<RedactionTracker::Building>& open,
                                            const std::vector<bool>& taken, std::size_t missed) {
  const RedactionKeyframe& last = open[missed].keyframes.back();
  double nearest = kNeighbourReach;
  std::optional<NormalizedRect> out;
  for (std::size_t bi = 0; bi < open.size(); ++bi) {
    const std::vector<RedactionKeyframe>& seen = open[bi].keyframes;
    if (!taken[bi] || seen.size() < 2) continue;
    // Its place when the missed text was last seen: its latest keyframe before the new one and no
    // later than that.
    auto before = seen.end() - 1;
    while (before != seen.begin() && std::prev(before)->t > last.t + kTimeSlack) --before;
    if (before == seen.begin()) continue;
    const NormalizedRect& then = std::prev(before)->rect;
    const double distance = centreDistance(then, last.rect);
    if (distance >= nearest) continue;
    nearest = distance;
    const double dx = seen.back().rect.x - then.x;
    const double dy = seen.back().rect.y - then.y;
    out = std::abs(dx) > kStill || std::abs(dy) > kStill
              ? std::optional<NormalizedRect>(
                    NormalizedRect{last.rect.x + dx, last.rect.y + dy, last.rect.width, last.rect.height})
              : std::nullopt;
  }
  return out;
}

// Two places of a text stand together when their tops and bottoms lie within this share of the
// text's height of each other and they overlap across.
constexpr double kStandingShare = 0.15;

bool standsWith(const NormalizedRect& a, const NormalizedRect& b) {
  using RedactionRectMath::maxX;
  using RedactionRectMath::maxY;
  const double slack = kStandingShare * std::max(a.height, b.height);
  return std::abs(a.y - b.y) <= slack && std::abs(maxY(a) - maxY(b)) <= slack &&
         std::min(maxX(a), maxX(b)) > std::max(a.x, b.x);
}

// A text read narrower on some frames than on others where it stands (a misread character cut its
// match short, the key was printed in two goes, its first reading took only its middle) is one
// text in one place: each run of keyframes that stand with the run's first takes the widest of
// their rectangles, so that the cover is the whole text's from its first frame there.
void widenWhereStanding(std::vector<RedactionKeyframe>& keyframes) {
  for (std::size_t i = 0; i < keyframes.size();) {
    NormalizedRect whole = keyframes[i].rect;
    std::size_t j = i + 1;
    for (; j < keyframes.size() && standsWith(keyframes[i].rect, keyframes[j].rect); ++j)
      whole = RedactionRectMath::united(whole, keyframes[j].rect);
    for (; i < j; ++i) keyframes[i].rect = whole;
  }
}

}  // namespace

bool RedactionTracker::Building::holds(const std::string& hash) const {
  return std::any_of(hashes.begin(), hashes.end(), [&](const auto& h) { return h.first == hash; });
}

RedactionTracker::RedactionTracker(std::vector<double> scanTimes, std::vector<double> typingTimes,
                                   double aspect, double duration)
    : scanTimes(std::move(scanTimes)),
      typingTimes(std::move(typingTimes)),
      aspect(std::max(0.01, aspect)),
      duration(duration) {
  std::sort(this->scanTimes.begin(), this->scanTimes.end());
  std::sort(this->typingTimes.begin(), this->typingTimes.end());
}

RedactionTracker::Shift RedactionTracker::medianShift(std::span<const RedactionSighting> sightings,
                                                      std::span<const Building> open) {
  std::vector<double> dx;
  std::vector<double> dy;
  for (const RedactionSighting& s : sightings) {
    for (const Building& b : open) {
      if (b.keyframes.empty() || !b.holds(s.textHash)) continue;
      dx.push_back(s.rect.x - b.keyframes.back().rect.x);
      dy.push_back(s.rect.y - b.keyframes.back().rect.y);
    }
  }
  if (dx.empty()) return {};
  std::sort(dx.begin(), dx.end());
  std::sort(dy.begin(), dy.end());
  return {dx[dx.size() / 2], dy[dy.size() / 2]};
}

double RedactionTracker::extendForTyping(double defaultStart, double firstSeen) const {
  const auto after = std::upper_bound(typingTimes.begin(), typingTimes.end(), firstSeen);
  if (after == typingTimes.begin()) return defaultStart;
  double k = *std::prev(after);
  if (k < defaultStart - kTypingGap) return defaultStart;
  for (auto it = typingTimes.rbegin(); it != typingTimes.rend(); ++it) {
    if (*it >= k) continue;
    if (k - *it > kTypingGap) break;
    k = *it;
  }
  return std::min(k - kTypingLead, defaultStart);
}

std::vector<RedactionSighting> RedactionTracker::readOnce(std::vector<RedactionSighting> group) {
  std::vector<RedactionSighting> out;
  // `into` stands for `other` too: it lists the other's readings and keeps the earlier appearance.
  const auto absorb = [](RedactionSighting& into, const RedactionSighting& other) {
    const auto add = [&](const std::string& h) {
      if (h != into.textHash &&
          std::find(into.alsoRead.begin(), into.alsoRead.end(), h) == into.alsoRead.end())
        into.alsoRead.push_back(h);
    };
    add(other.textHash);
    for (const std::string& h : other.alsoRead) add(h);
    if (other.appeared && (!into.appeared || *other.appeared < *into.appeared))
      into.appeared = other.appeared;
  };
  for (RedactionSighting& s : group) {
    const auto same = std::find_if(out.begin(), out.end(), [&](const RedactionSighting& o) {
      if (!compatible(o.kind, s.kind)) return false;
      if (o.textHash == s.textHash) return RedactionRectMath::intersectionOverUnion(o.rect, s.rect) > 0;
      // Two readings of one place that tell the text apart by a misread character (8 for g): one
      // box within the other (one with its line's decoration) or the two nearly the same.
      return RedactionRectMath::contains(o.rect, s.rect, kReadingSlack) ||
             RedactionRectMath::contains(s.rect, o.rect, kReadingSlack) ||
             overlapOfSmaller(o.rect, s.rect) >= kSamePlaceShare;
    });
    if (same == out.end()) {
      out.push_back(std::move(s));
    } else if (RedactionRectMath::contains(same->rect, s.rect, kReadingSlack) &&
               !RedactionRectMath::contains(s.rect, same->rect, kReadingSlack)) {
      // The tighter box is the text's, the other holds its line's decoration.
      absorb(s, *same);
      *same = std::move(s);
    } else {
      if (!RedactionRectMath::contains(s.rect, same->rect, kReadingSlack)) {
        const NormalizedRect both = RedactionRectMath::united(same->rect, s.rect);
        same->room = unitedRoom(*same, s, both);
        same->rect = both;
      }
      absorb(*same, s);
    }
  }
  return out;
}

std::vector<RedactionKeyframe> RedactionTracker::coverPath(std::span<const RedactionKeyframe> seen,
                                                           const std::vector<bool>& held) {
  std::vector<RedactionKeyframe> out;
  if (seen.empty()) return out;
  // The cover of each stretch between two sightings (the earlier place where the text stood there
  // throughout, else the one rectangle that holds the other, else both); the rectangle of the last
  // one after it.
  const auto stretch = [&](std::size_t i) {
    if (i + 1 == seen.size() || (i + 1 < held.size() && held[i + 1])) return seen[i].rect;
    const NormalizedRect& a = seen[i].rect;
    const NormalizedRect& b = seen[i + 1].rect;
    if (RedactionRectMath::contains(a, b, kStill)) return a;
    if (RedactionRectMath::contains(b, a, kStill)) return b;
    return RedactionRectMath::united(a, b);
  };
  // Before its first sighting (where the track reaches back over unexamined frames) the cover is
  // the text's own place, not the stretch towards where it moved next.
  if (!RedactionRectMath::contains(stretch(0), seen.front().rect, kStill) ||
      !RedactionRectMath::contains(seen.front().rect, stretch(0), kStill))
    out.push_back({seen.front().t, seen.front().rect});
  out.push_back({seen.front().t, stretch(0)});
  for (std::size_t i = 1; i < seen.size(); ++i) {
    const NormalizedRect before = stretch(i - 1);
    const NormalizedRect after = stretch(i);
    out.push_back({seen[i].t, before});
    const bool same = RedactionRectMath::contains(before, after, kStill) &&
                      RedactionRectMath::contains(after, before, kStill);
    if (!same) out.push_back({seen[i].t, after});
  }
  return out;
}

std::vector<RedactionKeyframe> RedactionTracker::simplify(std::vector<RedactionKeyframe> keyframes) {
  if (keyframes.size() < 3) return keyframes;
  std::vector<RedactionKeyframe> out{keyframes.front()};
  for (std::size_t i = 1; i + 1 < keyframes.size(); ++i) {
    const RedactionKeyframe& p = out.back();
    const RedactionKeyframe& c = keyframes[i];
    const RedactionKeyframe& n = keyframes[i + 1];
    const double f = (c.t - p.t) / std::max(1e-9, n.t - p.t);
    const auto lerp = [f](double a, double b) { return a + (b - a) * f; };
    const NormalizedRect predicted{lerp(p.rect.x, n.rect.x), lerp(p.rect.y, n.rect.y),
                                   lerp(p.rect.width, n.rect.width), lerp(p.rect.height, n.rect.height)};
    using RedactionRectMath::maxX;
    using RedactionRectMath::maxY;
    const double error =
        std::max({std::abs(predicted.x - c.rect.x), std::abs(predicted.y - c.rect.y),
                  std::abs(maxX(predicted) - maxX(c.rect)), std::abs(maxY(predicted) - maxY(c.rect))});
    // Only a keyframe the line still covers whole may go, so that thinning never uncovers text.
    if (error > kSimplifyTolerance || !RedactionRectMath::contains(predicted, c.rect, kStill))
      out.push_back(c);
  }
  out.push_back(keyframes.back());
  return out;
}

std::vector<RedactionTrack> RedactionTracker::tracks(std::span<const RedactionSighting> sightings,
                                                     std::optional<std::string> asset,
                                                     RedactionStyle style) const {
  std::map<double, std::vector<RedactionSighting>> byTime;
  for (const RedactionSighting& s : sightings) byTime[s.t].push_back(s);
  for (auto& [t, group] : byTime) group = readOnce(std::move(group));
  std::vector<double> examined = scanTimes;
  for (const auto& [t, group] : byTime) examined.push_back(t);
  std::sort(examined.begin(), examined.end());
  examined.erase(std::unique(examined.begin(), examined.end()), examined.end());

  std::vector<Building> open;
  std::vector<Building> closed;
  const std::vector<RedactionSighting> none;
  std::vector<Candidate> candidates;
  std::optional<double> before;
  for (double t : examined) {
    const auto found = byTime.find(t);
    const std::vector<RedactionSighting>& here = found == byTime.end() ? none : found->second;
    const Shift shift = medianShift(here, open);

    // A sighting belongs first to the track of its own text (its fingerprint, of a compatible
    // kind), wherever the text has moved; among several such tracks to the one in its place, then
    // the nearest. Only a text no open track holds may continue another track by place (a password
    // being typed, a misread character), so that no track ever takes over another item's text.
    candidates.clear();
    for (std::size_t si = 0; si < here.size(); ++si) {
      const RedactionSighting& s = here[si];
      const bool known = std::any_of(open.begin(), open.end(), [&](const Building& b) {
        return compatible(s.kind, b.kind) && b.holds(s.textHash);
      });
      for (std::size_t bi = 0; bi < open.size(); ++bi) {
        const Building& b = open[bi];
        if (!compatible(s.kind, b.kind)) continue;
        const NormalizedRect& last = b.keyframes.back().rect;
        const double p = RedactionRectMath::intersectionOverUnion(last, s.rect);
        const double q = RedactionRectMath::intersectionOverUnion(moved(last, shift), s.rect);
        const double best = std::max(p, q);
        if (b.holds(s.textHash)) {
          const bool inPlace = p > kSameTextOverlap || q > kSameTextOverlap;
          candidates.push_back({inPlace ? 2 + best : 1 + closeness(last, s.rect), bi, si});
        } else if (!known && best > kNewTextOverlap) {
          candidates.push_back({best, bi, si});
        } else if (!known && readsLikeMisread(b, s)) {
          // Below every other pairing: only a track nothing else continues takes it.
          candidates.push_back({kNewTextOverlap * closeness(last, s.rect), bi, si});
        }
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });

    std::vector<bool> buildingTaken(open.size(), false);
    std::vector<bool> sightingTaken(here.size(), false);
    for (const Candidate& c : candidates) {
      if (buildingTaken[c.building] || sightingTaken[c.sighting]) continue;
      buildingTaken[c.building] = sightingTaken[c.sighting] = true;
      take(open[c.building], here[c.sighting], t, before);
    }

    // A text missed while the texts around it moved (a page scrolled and the recogniser lost one
    // of its lines) has most likely moved with them: it is supposed where its nearest seen
    // neighbour's move takes it, so that its cover holds both places until it is seen again or
    // its track closes.
    for (std::size_t bi = 0; bi < open.size(); ++bi) {
      if (buildingTaken[bi]) continue;
      if (const auto moved = neighbourMove(open, buildingTaken, bi)) {
        open[bi].keyframes.push_back({t, *moved});
        open[bi].rooms.push_back(open[bi].rooms.back());
        open[bi].held.push_back(false);
      }
    }

    // Only a recognition misses a text: between recognitions the scan reports what it followed
    // of the findings, and a text it did not follow may still be there.
    const bool recognised = std::binary_search(scanTimes.begin(), scanTimes.end(), t);
    std::vector<Building> stillOpen;
    for (std::size_t bi = 0; bi < open.size(); ++bi) {
      if (!buildingTaken[bi] && recognised && ++open[bi].misses >= kMissesToClose) {
        closed.push_back(std::move(open[bi]));
      } else {
        stillOpen.push_back(std::move(open[bi]));
      }
    }
    open = std::move(stillOpen);
    for (std::size_t si = 0; si < here.size(); ++si)
      if (!sightingTaken[si]) open.push_back(opened(here[si], t));
    before = t;
  }
  for (Building& b : open) closed.push_back(std::move(b));

  std::vector<RedactionTrack> result;
  result.reserve(closed.size());
  for (Building& b : closed) {
    const double first = b.keyframes.front().t;
    const double last = b.keyframes.back().t;
    const auto before = std::lower_bound(scanTimes.begin(), scanTimes.end(), first - kTimeSlack);
    const double defaultStart = before == scanTimes.begin() ? 0 : *std::prev(before);
    // A text that the scan saw appear between two examinations is covered from its first frame,
    // even where the examination before its first sighting read it wrong.
    // Typing before that was of other text (a command typed at the prompt before the key): the
    // typing reaches back no further than just before the text appeared.
    double typed = extendForTyping(defaultStart, first);
    if (b.appeared) typed = std::max(typed, std::min(*b.appeared - kTypingLead, defaultStart));
    const double start = std::max(0.0, std::min(typed, b.appeared.value_or(defaultStart)));
    const auto after = std::upper_bound(scanTimes.begin(), scanTimes.end(), last + kTimeSlack);
    const double next = after == scanTimes.end() ? duration : *after;
    const double end = std::max({last, next, start});

    const auto mostSeen = std::max_element(b.hashes.begin(), b.hashes.end(),
                                           [](const auto& x, const auto& y) { return x.second < y.second; });
    // Room around each sighting by its own text's height, before the stretches where the text
    // moved join two places (whose height is not the text's); across, never over the characters
    // beside it on its line.
    for (std::size_t i = 0; i < b.keyframes.size(); ++i) {
      NormalizedRect& r = b.keyframes[i].rect;
      const double dy = r.height * margin;
      const double dx = dy / aspect;
      const SideRoom& room = b.rooms[i];
      const double left = std::max(0.0, std::min(dx, room.left.value_or(dx)));
      const double right = std::max(0.0, std::min(dx, room.right.value_or(dx)));
      const double x = std::max(0.0, r.x - left);
      const double y = std::max(0.0, r.y - dy);
      r = {x, y, std::max(0.0, std::min(1.0, r.x + r.width + right) - x),
           std::max(0.0, std::min(1.0, r.y + r.height + dy) - y)};
    }
    widenWhereStanding(b.keyframes);
    std::vector<RedactionKeyframe> keyframes = simplify(coverPath(b.keyframes, b.held));
    result.emplace_back(UUID::random(), b.kind, std::move(b.label), mostSeen->first, asset, start, end,
                        std::move(keyframes), style, true, true);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const RedactionTrack& a, const RedactionTrack& b) { return a.start < b.start; });
  return result;
}

}  // namespace vx
