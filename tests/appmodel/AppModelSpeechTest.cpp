// The transcription job on the real path: speech made by espeak-ng into the open project's
// microphone asset, transcribed on the computer, and its captions exported as SubRip behind an
// intro card.
#include <gtest/gtest.h>

#include <regex>

#include "JobFakes.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/TranscriptionJob.h"
#include "core/Util/AtomicFile.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {
namespace {

using testing::JobsFixture;

class AppModelSpeech : public JobsFixture {};

// Seconds of a SubRip time ("00:00:03,250").
double subRipSeconds(const std::string& stamp) {
  const int h = std::stoi(stamp.substr(0, 2));
  const int m = std::stoi(stamp.substr(3, 2));
  const int s = std::stoi(stamp.substr(6, 2));
  const int ms = std::stoi(stamp.substr(9, 3));
  return h * 3600 + m * 60 + s + ms / 1000.0;
}

TEST_F(AppModelSpeech, TranscribesTheMicrophoneIntoTheOpenProjectAndExportsShiftedSubtitles) {
  AppModel& m = makeJobModel({});
  DemoProject p = smallProject("Spoken");
  p.audioTracks.push_back(AudioTrack(UUID::random(), AudioRole::microphone,
                                     {AudioClip(UUID::random(), "microphone.caf", 0, 0, 10, 1, 0, 0, 1)}));
  openDocument(p);
  const ProjectPackage package = *m.document().package.get();
  std::filesystem::create_directories(package.assetURL("microphone.caf").parent_path());
  auto synthesizer = makeEspeakSynthesizer();
  ASSERT_TRUE(SystemVoices::write(*synthesizer,
                                  "Hello and welcome. Today I will show you the new dashboard and how to "
                                  "share a report with your team.",
                                  "system:gmw/en-US", 1.0, package.assetURL("microphone.caf")));

  m.transcription().transcribe();
  ASSERT_TRUE(m.transcription().transcriptionTask.get());
  ASSERT_TRUE(until([&] { return !m.transcription().transcriptionTask.get(); }));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project->value().transcript);
  const Transcript& transcript = *m.document().project->value().transcript;
  ASSERT_FALSE(transcript.words.empty());
  EXPECT_FALSE(transcript.localeIdentifier.empty());
  for (const TranscriptWord& w : transcript.words) {
    EXPECT_GE(w.start, 0);
    EXPECT_LE(w.end, 10);
  }
  EXPECT_EQ(m.document().undoStack->size(), 1u);

  m.captionsFromTranscript();
  ASSERT_FALSE(m.document().project->value().captions.cues.empty());
  m.document().edit("Intro", [](DemoProject& d) {
    d.intro = TitleCard("Dashboard tour", "", 3, RGBAColor{0, 0, 0, 1}, RGBAColor::white(), 64,
                        OverlayAnimation::fade);
  });
  std::vector<CaptionCue> cues = m.document().project->value().captions.cues.get();
  std::sort(cues.begin(), cues.end(),
            [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });

  const std::filesystem::path srt = root / "captions.srt";
  m.exporting().exportSubtitles(srt);
  ASSERT_FALSE(m.messages().errorMessage.get());
  const auto text = AtomicFile::read(srt);
  ASSERT_TRUE(text);
  const std::regex timing(R"((\d\d:\d\d:\d\d,\d\d\d) --> (\d\d:\d\d:\d\d,\d\d\d))");
  std::vector<double> starts;
  for (auto it = std::sregex_iterator(text->begin(), text->end(), timing); it != std::sregex_iterator();
       ++it) {
    starts.push_back(subRipSeconds((*it)[1]));
  }
  ASSERT_EQ(starts.size(), cues.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    EXPECT_NEAR(starts[i], cues[i].start + 3, 0.0015) << "cue " << i + 1 << " comes after the intro card";
  }

  // An intro whose text and subtitle are blank adds nothing.
  m.document().edit("Blank Intro", [](DemoProject& d) { d.intro->text = " "; });
  m.exporting().exportSubtitles(srt);
  const auto unshifted = AtomicFile::read(srt);
  ASSERT_TRUE(unshifted);
  std::smatch first;
  ASSERT_TRUE(std::regex_search(*unshifted, first, timing));
  EXPECT_NEAR(subRipSeconds(first[1]), cues.front().start, 0.0015);
}

}  // namespace
}  // namespace vx
