#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/TranscriptEditing.h"

namespace vx::TranscriptEditingTests {
namespace {

using TranscriptEditing::timelineWords;

TranscriptWord word(std::string text, double start, double end, float confidence = 0.9f) {
  return TranscriptWord(UUID::random(), std::move(text), start, end, confidence);
}

VideoClip clip(double start, double sourceStart, double duration, double speed = 1) {
  return VideoClip(UUID::random(), "screen.mov", start, sourceStart, duration, speed, 0, false);
}

// A project whose screen recording plays on `clips` (by default 20 s from the start) and whose
// transcript holds `words`; `quiet` are source times whose 10 ms of envelope are silent among loud
// ones (no envelope at all when empty).
DemoProject project(std::vector<TranscriptWord> words, std::vector<VideoClip> clips = {clip(0, 0, 20)},
                    std::vector<double> quiet = {}) {
  DemoProject p;
  p.timeline = Timeline(std::move(clips));
  Transcript t;
  t.words = CowVector<TranscriptWord>(std::move(words));
  if (!quiet.empty()) {
    std::vector<std::uint8_t> envelope(20 * Transcript::envelopeRate, 200);
    for (double s : quiet) envelope.at(static_cast<std::size_t>(s * Transcript::envelopeRate)) = 0;
    t.envelope = CowVector<std::uint8_t>(std::move(envelope));
  }
  p.transcript = std::move(t);
  return p;
}

std::unordered_set<UUID> ids(std::initializer_list<const TranscriptWord*> words) {
  std::unordered_set<UUID> set;
  for (const TranscriptWord* w : words) set.insert(w->id);
  return set;
}

struct Piece {
  double start, sourceStart, duration;
};

void expectPieces(const Timeline& timeline, const std::vector<Piece>& pieces) {
  ASSERT_EQ(timeline.clips.size(), pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_NEAR(timeline.clips[i].start, pieces[i].start, 1e-9) << "clip " << i;
    EXPECT_NEAR(timeline.clips[i].sourceStart, pieces[i].sourceStart, 1e-9) << "clip " << i;
    EXPECT_NEAR(timeline.clips[i].duration, pieces[i].duration, 1e-9) << "clip " << i;
  }
}

// --- Placing words ---

TEST(TimelineWords, PlacesWordsWhereTheirStartPlays) {
  const TranscriptWord plain = word("plain", 2, 2.5), tiny = word("tiny", 3, 3.005),
                       headCut = word("head", 9.8, 10.5), fast = word("fast", 14, 15);
  // 0–10 s plays as it was; 10.2–12 s is cut out; from 12 s the source plays twice as fast.
  const DemoProject p =
      project({plain, tiny, headCut, fast}, {clip(0, 0, 10), clip(10, 10.2, 1.8), clip(11.8, 12, 4, 2)});
  const std::vector<TimelineWord> placed = timelineWords(p);
  ASSERT_EQ(placed.size(), 4u);
  const struct { double start, duration; } expected[] = {{2, 0.499}, {3, 0.02}, {9.8, 0.499}, {12.8, 0.4995}};
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_NEAR(placed[i].range.start, expected[i].start, 1e-9) << placed[i].word.text;
    EXPECT_NEAR(placed[i].range.duration, expected[i].duration, 1e-9) << placed[i].word.text;
  }

  // A word whose start was cut out is gone, even though its end still plays.
  const DemoProject cut = project({word("gone", 10.1, 10.5)}, {clip(0, 0, 10), clip(10, 10.2, 1.8)});
  EXPECT_TRUE(timelineWords(cut).empty());
  EXPECT_TRUE(timelineWords(DemoProject{}).empty());
}

// The index of the clips' source spans gives what the document's own scan of the clip list gives,
// on clips that overlap, repeat material, touch, have no length or play at other speeds.
TEST(TimelineWords, IndexAgreesWithTheDocumentsScan) {
  std::mt19937 random(7);
  const auto quarter = [&](int n) { return static_cast<double>(random() % n) / 4; };
  for (int round = 0; round < 20; ++round) {
    std::vector<VideoClip> clips;
    double at = 0;
    for (int i = 0; i < 25; ++i) {
      const double duration = quarter(12);
      clips.push_back(clip(at, quarter(160), duration, i % 5 == 0 ? 2 : i % 7 == 0 ? 0.5 : 1));
      at += duration;
    }
    std::vector<TranscriptWord> words;
    for (int i = 0; i < 300; ++i) {
      const double start = quarter(200);
      words.push_back(word("w", start, start + quarter(4)));
    }
    const DemoProject p = project(words, clips);
    ASSERT_GT(p.timelineWords().size(), 50u);
    EXPECT_EQ(timelineWords(p), p.timelineWords()) << "round " << round;
  }
}

// --- Deleting words ---

TEST(DeleteWords, CutsTheWordsAndThePauseAfterThem) {
  const TranscriptWord so = word("so", 1, 1.5), hello = word("hello", 2, 2.5), there = word("there", 2.6, 3),
                       world = word("world", 4, 4.5);
  const struct {
    const char* name;
    std::unordered_set<UUID> deleted;
    std::vector<Piece> left;
  } cases[] = {
      // Up to 0.08 s before the next word: 2.0 to 3.92.
      {"run", ids({&hello, &there}), {{0, 0, 2}, {2, 3.92, 16.08}}},
      // The last word has no next word: the cut ends at its timeline end.
      {"last word", ids({&world}), {{0, 0, 4}, {4, 4.499, 15.501}}},
      // One kept word between makes two cuts: 2.0–2.52 (2.6 − 0.08) and 4.0–4.499.
      {"two runs", ids({&hello, &world}), {{0, 0, 2}, {2, 2.52, 1.48}, {3.48, 4.499, 15.501}}},
      {"nothing chosen", {}, {{0, 0, 20}}},
      {"unknown id", {UUID::random()}, {{0, 0, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DemoProject p = project({so, hello, there, world});
    TranscriptEditing::deleteWords(p, c.deleted);
    expectPieces(p.timeline, c.left);
    EXPECT_EQ(p.transcript->words.size(), 4u);  // the transcript stays as it was
  }

  // Words that no longer play are not cut again.
  DemoProject p = project({so, hello, there, world}, {clip(0, 5, 10)});
  TranscriptEditing::deleteWords(p, ids({&hello, &there}));
  expectPieces(p.timeline, {{0, 5, 10}});
}

TEST(DeleteWords, EndsMoveToTheQuietestMomentNearThem) {
  const TranscriptWord so = word("so", 1, 1.5), hello = word("hello", 2, 2.5), there = word("there", 2.6, 3),
                       world = word("world", 4, 4.5);
  // Start window 1.88…2.03 s, end window 3.891…4.061 s (from 3.0 + 0.921 − 0.03).
  DemoProject p = project({so, hello, there, world}, {clip(0, 0, 20)}, {1.93, 3.95});
  TranscriptEditing::deleteWords(p, ids({&hello, &there}));
  expectPieces(p.timeline, {{0, 0, 1.935}, {1.935, 3.955, 16.045}});

  // The previous word ends more than 0.07 s into the first deleted one: the start window is empty
  // and the start stays; the end still moves.
  const TranscriptWord overlapping = word("so", 1, 2.08);
  p = project({overlapping, hello, there, world}, {clip(0, 0, 20)}, {1.93, 3.95});
  TranscriptEditing::deleteWords(p, ids({&hello, &there}));
  expectPieces(p.timeline, {{0, 0, 2}, {2, 3.955, 16.045}});
}

// The end's window is in source time: the pause after the words, measured on the timeline, is
// converted at the clip's speed.
TEST(DeleteWords, WindowsFollowTheClipsSpeed) {
  const TranscriptWord so = word("so", 1, 1.5), fast = word("fast", 4, 5), next = word("next", 8, 8.5);
  // At speed 2 the cut runs from 2.0 to 3.92 on the timeline, that is source 4.0 to 7.84 (7.841
  // from the word's end): the end looks for quiet in 7.811…7.981, where 7.90 is silent.
  DemoProject p = project({so, fast, next}, {clip(0, 0, 10, 2)}, {3.99, 7.90});
  TranscriptEditing::deleteWords(p, ids({&fast}));
  expectPieces(p.timeline, {{0, 0, 1.9975}, {1.9975, 7.905, 10 - 3.9525}});
}

// The same material may play in two clips; a quiet moment is placed in the clip that holds the
// deleted word, never in the other one.
TEST(DeleteWords, QuietMomentStaysInTheWordsClip) {
  // Source 5–10 s plays first, then the whole of 0–10 s; the word plays only in the second clip,
  // but its end window (4.92…5.09 s) reaches material the first clip also plays.
  const TranscriptWord before = word("before", 3, 3.4), alpha = word("alpha", 4.7, 4.95);
  DemoProject p = project({before, alpha}, {clip(0, 5, 5), clip(5, 0, 10)}, {4.69, 5.05});
  TranscriptEditing::deleteWords(p, ids({&alpha}));
  // Cut 9.695 to 10.055 out of the second clip; the first clip keeps all its picture.
  expectPieces(p.timeline, {{0, 5, 5}, {5, 0, 4.695}, {9.695, 5.055, 4.945}});
}

// --- Removing ranges ---

TEST(RemoveRanges, JoinsOverlapsAndSkipsSlivers) {
  DemoProject p = project({});
  const std::vector<TimeRange> ranges = {{1.5, 1.5}, {1, 1}, {10, 0.005}, {12, 0.5}};
  TranscriptEditing::removeRanges(p, ranges);
  // 1–3 s as one cut (cut one by one, the second would take material after 3 s), 12–12.5 s later.
  expectPieces(p.timeline, {{0, 0, 1}, {1, 3, 9}, {10, 12.5, 7.5}});
}

// --- Correcting text ---

TEST(ReplaceTranscriptText, NewWordsShareTheOldSpanByTheirLength) {
  const TranscriptWord a = word("a", 0.5, 0.8), teh = word("teh", 1, 1.3, 0.4f), cat = word("cat", 1.3, 1.6),
                       on = word("on", 2, 2.2), tiny = word("x", 3, 3.01, 1.5f);
  const struct {
    const char* name;
    std::unordered_set<UUID> replaced;
    std::string text;
    std::vector<std::string> texts;  // the transcript afterwards
    std::vector<double> bounds;      // the new words' starts, then the last one's end
    float confidence;
  } cases[] = {
      {"equal lengths",
       ids({&teh, &cat}),
       "the cat sat",
       {"a", "the", "cat", "sat", "on", "x"},
       {1, 1.2, 1.4, 1.6},
       1},
      // Characters as a reader counts them (é written as e and an accent is one), any white space.
      {"characters",
       ids({&on}),
       "e\u0301\u2003abc\n",
       {"a", "teh", "cat", "e\u0301", "abc", "x"},
       {2, 2.05, 2.2},
       1},
      // A word of 0.01 s gives its replacements 0.05 s.
      {"short span", ids({&tiny}), "ab c", {"a", "teh", "cat", "on", "ab", "c"}, {3, 3 + 0.1 / 3, 3.05}, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DemoProject p = project({a, teh, cat, on, tiny});
    const Timeline timeline = p.timeline;
    const std::vector<UUID> made = TranscriptEditing::replaceTranscriptText(p, c.replaced, c.text);
    ASSERT_EQ(made.size() + 1, c.bounds.size());
    std::vector<std::string> texts;
    for (const TranscriptWord& w : p.transcript->words) texts.push_back(w.text);
    EXPECT_EQ(texts, c.texts);
    for (std::size_t k = 0; k < made.size(); ++k) {
      const auto w = std::find_if(p.transcript->words.begin(), p.transcript->words.end(),
                                  [&](const TranscriptWord& t) { return t.id == made[k]; });
      ASSERT_NE(w, p.transcript->words.end());
      EXPECT_NEAR(w->start, c.bounds[k], 1e-9);
      EXPECT_NEAR(w->end, c.bounds[k + 1], 1e-9);
      EXPECT_EQ(w->confidence, c.confidence);
    }
    EXPECT_EQ(p.timeline, timeline);
  }
}

TEST(ReplaceTranscriptText, BlankTextOrUnknownWordsChangeNothing) {
  const TranscriptWord teh = word("teh", 1, 1.3);
  for (const auto& [replaced, text] : std::vector<std::pair<std::unordered_set<UUID>, std::string>>{
           {ids({&teh}), " \t\n\u00A0"}, {{UUID::random()}, "the"}, {{}, "the"}}) {
    DemoProject p = project({teh});
    const DemoProject before = p;
    EXPECT_TRUE(TranscriptEditing::replaceTranscriptText(p, replaced, text).empty());
    EXPECT_EQ(p, before);
  }
  DemoProject none;
  EXPECT_TRUE(TranscriptEditing::replaceTranscriptText(none, {UUID::random()}, "the").empty());
}

TEST(ReplaceTranscriptText, RebuildsCaptionsOnlyWhenThereAreSome) {
  const TranscriptWord teh = word("teh", 1, 1.3), cat = word("cat", 1.3, 1.6);
  DemoProject p = project({teh, cat});
  TranscriptEditing::replaceTranscriptText(p, ids({&teh}), "the");
  EXPECT_TRUE(p.captions.cues.empty());

  p.captions.cues = {CaptionCue(UUID::random(), 0, 5, "old", {})};
  TranscriptEditing::replaceTranscriptText(p, ids({&cat}), "dog");
  ASSERT_EQ(p.captions.cues.size(), 1u);
  EXPECT_EQ(p.captions.cues[0].text, "the dog");
}

// --- Captions ---

// Words spoken one after another, 0.3 s each with 0.1 s between, from `start`.
std::vector<TranscriptWord> spoken(std::initializer_list<const char*> texts, double start = 0) {
  std::vector<TranscriptWord> words;
  for (const char* t : texts) {
    words.push_back(word(t, start, start + 0.3));
    start += 0.4;
  }
  return words;
}

std::vector<std::string> cueTexts(const std::vector<CaptionCue>& cues) {
  std::vector<std::string> texts;
  for (const CaptionCue& c : cues) texts.push_back(c.text);
  return texts;
}

TEST(CaptionCuesFromTranscript, GroupsWordsIntoLines) {
  const struct {
    const char* name;
    std::vector<TranscriptWord> words;
    std::int64_t maxCharacters;
    std::vector<std::string> cues;
  } cases[] = {
      // A sentence end closes the cue only once it holds more than 14 characters.
      {"short sentence runs on",
       spoken({"This", "is", "fine.", "And", "more."}),
       42,
       {"This is fine. And more."}},
      {"long sentence closes",
       spoken({"This", "is", "working.", "And", "more."}),
       42,
       {"This is working.", "And more."}},
      {"fillers left out", spoken({"Um,", "so", "uh", "yes"}), 42, {"so yes"}},
      {"character limit", spoken({"one", "two", "three"}), 7, {"one two", "three"}},
      {"long word alone", spoken({"a", "wonderful", "b"}), 5, {"a", "wonderful", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cueTexts(TranscriptEditing::captionCuesFromTranscript(project(c.words), c.maxCharacters, 0.7)),
              c.cues)
        << c.name;
  }

  // A pause of 0.8 s always starts a new cue, one of 0.5 s does not.
  std::vector<TranscriptWord> words = spoken({"Hello", "there"});
  words.push_back(word("again", 1.1, 1.4));
  words.push_back(word("later", 2.2, 2.5));
  EXPECT_EQ(cueTexts(TranscriptEditing::captionCuesFromTranscript(project(words), 42, 0.7)),
            (std::vector<std::string>{"Hello there again", "later"}));
}

TEST(CaptionCuesFromTranscript, TimesCuesAndTheirWords) {
  const struct {
    double secondStart;
    double firstDuration;
  } cases[] = {
      {0.8, 0.8},    // a gap of 0.301 s closes completely
      {3.5, 1.499},  // a gap of 3 s keeps all but 1 s
  };
  for (const auto& c : cases) {
    const std::vector<CaptionCue> cues = TranscriptEditing::captionCuesFromTranscript(
        project({word("Hello", 0, 0.5), word("world", c.secondStart, c.secondStart + 0.1)}), 5, 10);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_NEAR(cues[0].duration, c.firstDuration, 1e-9);
    EXPECT_NEAR(cues[1].duration, 0.4, 1e-9);  // a short last word still shows 0.4 s
    ASSERT_EQ(cues[0].words.size(), 1u);
    EXPECT_EQ(cues[0].words[0].text, "Hello");
    EXPECT_NEAR(cues[0].words[0].start, 0, 1e-9);
    EXPECT_NEAR(cues[0].words[0].end, 0.499, 1e-9);
  }
  EXPECT_TRUE(TranscriptEditing::captionCuesFromTranscript(project(spoken({"um"})), 42, 0.7).empty());
}

// --- Fillers and pauses ---

TEST(FillerRanges, FillerWordsAndUnrecognisedSoundsByStart) {
  DemoProject p = project({word("so", 1, 1.4), word("um", 2, 2.3), word("uh", 5, 5.2)});
  p.transcript->unrecognisedSounds = {{3, 0.5}, {0.2, 0.1}};
  const std::vector<TimeRange> expected = {{0.2, 0.099}, {2, 0.299}, {3, 0.499}, {5, 0.199}};
  const std::vector<TimeRange> found = TranscriptEditing::fillerRanges(p);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_NEAR(found[i].start, expected[i].start, 1e-9);
    EXPECT_NEAR(found[i].duration, expected[i].duration, 1e-9);
  }

  TranscriptEditing::removeFillers(p);
  EXPECT_NEAR(p.duration(), 20 - (0.099 + 0.299 + 0.499 + 0.199), 1e-9);
  ASSERT_EQ(timelineWords(p).size(), 1u);
  EXPECT_EQ(timelineWords(p)[0].word.text, "so");
  // What was removed no longer plays, so nothing is left to find.
  EXPECT_TRUE(TranscriptEditing::fillerRanges(p).empty());
}

// What the editor offers: the transcript's own fillers, never the sounds it could not read, which
// lie inside real speech as often as not.
TEST(FillerRanges, TheEditorsOfferHoldsOnlyTheFillerWords) {
  DemoProject p = project({word("so", 1, 1.4), word("um", 2, 2.3), word("uh", 5, 5.2)});
  p.transcript->unrecognisedSounds = {{3, 0.5}, {0.2, 0.1}};
  const std::vector<TimeRange> found = TranscriptEditing::fillerWordRanges(p);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(found[0].start, 2, 1e-9);
  EXPECT_NEAR(found[1].start, 5, 1e-9);
  DemoProject speech = project({word("first", 1, 1.4), word("second", 2, 2.3)});
  speech.transcript->unrecognisedSounds = {{1.5, 0.4}, {4.9, 0.2}};
  EXPECT_TRUE(TranscriptEditing::fillerWordRanges(speech).empty());
}

// After a few cuts a clip's end drifts a hair past the source time it was cut at: the filler cut
// there no longer plays, so one press of "Remove filler words" leaves none behind, and a second
// cuts nothing of what follows. The clips are those an editor made from a real recording.
TEST(FillerRanges, AWordCutAtAClipsDriftedEndNoLongerPlays) {
  const double drifted = 8.299000000000001 + 1.681000000000001;
  ASSERT_GT(drifted, 9.98);
  DemoProject p =
      project({word("the", 9.87, 9.98), word("ah", 9.98, 10.07), word("it", 10.3, 10.5)},
              {clip(0, 0, 6.383000000000001), clip(6.383000000000001, 8.299000000000001, 1.681000000000001),
               clip(8.064000000000002, 10.069, 2.815999999999999)});
  std::vector<std::string> texts;
  for (const TimelineWord& w : timelineWords(p)) texts.push_back(w.word.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"the", "it"}));
  EXPECT_TRUE(TranscriptEditing::fillerRanges(p).empty());
  const double before = p.duration();
  TranscriptEditing::removeFillers(p);
  EXPECT_EQ(p.duration(), before);

  // A split (not a cut) at a word's start leaves the word in the clip that goes on playing it.
  DemoProject split =
      project({word("ah", 9.98, 10.07)},
              {clip(0, 0, 6.383000000000001), clip(6.383000000000001, 8.299000000000001, 1.681000000000001),
               clip(8.064000000000002, drifted, 2)});
  ASSERT_EQ(timelineWords(split).size(), 1u);
  EXPECT_NEAR(timelineWords(split)[0].range.start, 8.064, 1e-9);
}

TEST(LongPauses, FindsAndTightensGapsBetweenWords) {
  // The first word's range ends at 10.0 s (a millisecond before its end), the second starts at 10.75.
  const DemoProject p = project({word("one", 9.5, 10.001), word("two", 10.75, 11)});
  EXPECT_EQ(TranscriptEditing::longPauses(p, 0.5), (std::vector<TimeRange>{{10, 0.75}}));
  EXPECT_TRUE(TranscriptEditing::longPauses(p, 0.75).empty());

  const struct {
    double pauseEnd, threshold;
    std::vector<Piece> left;
  } cases[] = {
      {11.5, 0.8, {{0, 0, 10.175}, {10.175, 11.325, 8.675}}},  // 10.175 s lasting 1.15 s
      {10.39, 0.3, {{0, 0, 20}}},                              // found, but 0.04 s is too little to save
  };
  for (const auto& c : cases) {
    DemoProject q = project({word("one", 9.5, 10.001), word("two", c.pauseEnd, c.pauseEnd + 0.25)});
    EXPECT_EQ(TranscriptEditing::longPauses(q, c.threshold).size(), 1u);
    TranscriptEditing::tightenPauses(q, c.threshold, 0.35);
    expectPieces(q.timeline, c.left);
  }
}

TEST(TranscriptEditing, WithoutATranscriptNothingHappens) {
  DemoProject p;
  p.timeline = Timeline("screen.mov", 10);
  const DemoProject before = p;
  EXPECT_TRUE(TranscriptEditing::fillerRanges(p).empty());
  EXPECT_TRUE(TranscriptEditing::longPauses(p, 0.8).empty());
  EXPECT_TRUE(TranscriptEditing::captionCuesFromTranscript(p, 42, 0.7).empty());
  TranscriptEditing::deleteWords(p, {UUID::random()});
  TranscriptEditing::removeFillers(p);
  TranscriptEditing::tightenPauses(p, 0.8, 0.35);
  EXPECT_EQ(p, before);
}

}  // namespace
}  // namespace vx::TranscriptEditingTests
