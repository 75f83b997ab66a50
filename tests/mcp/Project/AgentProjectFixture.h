#pragma once
// Projects for the agent's project tools: a full document with many recorded events, and a short
// spoken one with a transcript, audio tracks and typing; plus running a check under another
// locale, since every number an agent reads must come out the same under any of them.

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "tests/core/Project/DemoProjectFixture.h"
#include "tests/core/Project/TimelineEditFixture.h"

namespace vx::testing {

inline DemoProject projectWithEvents(int clicks, int keystrokes) {
  DemoProject project = fullDocument();
  std::vector<ClickEvent> clickList;
  for (int i = 0; i < clicks; ++i)
    clickList.emplace_back(UUID::random(), i * 0.25, UnitPoint2{0.25, 0.5}, MouseButton::left);
  project.metadata.clicks = clickList;
  std::vector<KeystrokeEvent> keyList;
  for (int i = 0; i < keystrokes; ++i)
    keyList.emplace_back(UUID::random(), i * 0.125, std::vector<std::string>{"•"}, false);
  project.metadata.keystrokes = keyList;
  return project;
}

// Ten seconds of one clip. Spoken: "Hello um this is … a demo of the app" with a pause of 1.9 s
// after "is"; typed: a key every 0.25 s from 6 s to 8.5 s. A microphone and a music track.
inline DemoProject spokenProject() {
  DemoProject project = projectWith(continuousClips({10}));
  project.assetDurations = {{"screen.mov", 10}, {"microphone.m4a", 10}};
  project.metadata.duration = 10;
  struct Said {
    const char* text;
    double start, end;
  };
  const std::vector<Said> said = {{"Hello", 0.5, 0.9}, {"um", 1.0, 1.4},  {"this", 1.5, 1.8},
                                  {"is", 1.9, 2.1},    {"a", 4.05, 4.2},  {"demo", 4.3, 4.8},
                                  {"of", 4.9, 5.0},    {"the", 5.1, 5.3}, {"app.", 5.4, 5.9}};
  std::vector<TranscriptWord> words;
  for (const Said& s : said) words.emplace_back(UUID::random(), s.text, s.start, s.end, 0.9f);
  project.transcript = Transcript(std::move(words), {}, "en_US", {}, {});
  std::vector<KeystrokeEvent> keys;
  for (int i = 0; i <= 10; ++i)
    keys.emplace_back(UUID::random(), 6 + i * 0.25, std::vector<std::string>{"•"}, false);
  project.metadata.keystrokes = keys;
  project.audioTracks = {audioTrack(AudioRole::microphone, {audioClip(0, 0, 10)}),
                         audioTrack(AudioRole::music, {audioClip(0, 0, 10, 1, "music.m4a")})};
  return project;
}

// Runs `check` once in the "C" locale and once in German, where "%.1f" would give "2,0".
template <class Check>
void inEachLocale(Check check) {
  for (const char* name : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(name);
    const std::locale previous = std::locale::global(std::locale(name));
    check();
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
  }
}

}  // namespace vx::testing
