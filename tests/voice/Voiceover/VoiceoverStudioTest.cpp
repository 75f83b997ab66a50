#include "voice/Voiceover/VoiceoverStudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Project/DemoProject.h"
#include "platform/net/HTTPSession.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "support/LoopbackHTTPServer.h"
#include "support/MP3Tone.h"

namespace vx {
namespace {

using Reply = testing::LoopbackHTTPServer::Reply;

VoiceoverPlan planOf(std::vector<std::string> texts, std::string voiceID) {
  VoiceoverPlan plan;
  for (auto& t : texts) plan.segments.push_back(VoiceoverSegment::line(std::move(t)));
  plan.voice = ElevenLabsClient::defaultVoiceSettings();
  plan.voice.voiceID = std::move(voiceID);
  return plan;
}

class VoiceoverStudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("vexmara-studio-" + UUID::random().uuidString());
    std::filesystem::create_directories(root);
    package.url = root / "Demo.recproj";
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  VoiceoverStudio studio() { return VoiceoverStudio(ElevenLabsClient("key", server.url("/v1"), session), package, *synth); }

  std::string mp3() { return testing::mp3Tone(); }

  std::filesystem::path root;
  ProjectPackage package;
  testing::LoopbackHTTPServer server;
  std::shared_ptr<HTTPSession> session = makeCurlSession();
  std::unique_ptr<SpeechSynthesizer> synth = makeEspeakSynthesizer();
};

TEST_F(VoiceoverStudioTest, SystemVoiceLinesBecomeCAFFilesNamedAfterTheirLines) {
  auto plan = planOf({"Welcome to the demo.", "", "Now we open the settings."}, "system:gmw/en-US");
  std::vector<VoiceoverStudio::Progress> reports;
  auto made = studio().generate(plan, 30.0, [&](const VoiceoverStudio::Progress& p) { reports.push_back(p); });
  ASSERT_TRUE(made) << made.error().error.message();
  EXPECT_EQ(reports, (std::vector<VoiceoverStudio::Progress>{
                         {0, 2, "Welcome to the demo."}, {1, 2, "Now we open the settings."}, {2, 2, ""}}));
  for (std::size_t i : {0u, 2u}) {
    const auto& s = made->segments[i];
    EXPECT_EQ(s.audioAsset, "voiceover-" + s.id.uuidString() + ".caf");
    EXPECT_FALSE(s.isDirty);
    ASSERT_TRUE(s.audioDuration);
    EXPECT_GT(*s.audioDuration, 0.5);
    EXPECT_TRUE(std::filesystem::exists(package.assetURL(*s.audioAsset)));
  }
  EXPECT_EQ(made->segments[1].audioAsset, std::nullopt);
  // Laid out: the third line follows the first (the empty one takes its estimate).
  EXPECT_GE(made->segments[2].start, *made->segments[0].audioDuration);
  // The plan handed in is untouched.
  EXPECT_EQ(plan.segments[0].audioAsset, std::nullopt);

  DemoProject project;
  project.audioTracks.push_back(AudioTrack(UUID::random(), AudioRole::microphone));
  project.captions.cues = CowVector<CaptionCue>(std::vector<CaptionCue>(3));
  VoiceoverStudio::apply(*made, project, true);
  ASSERT_EQ(project.audioTracks.size(), 2u);
  const AudioTrack& voice = project.audioTracks[1];
  EXPECT_EQ(voice.role, AudioRole::voiceover);
  ASSERT_EQ(voice.clips.size(), 2u);
  EXPECT_EQ(voice.clips[0].asset, made->segments[0].audioAsset);
  EXPECT_EQ(voice.clips[1].start, made->segments[2].start);
  EXPECT_EQ(voice.clips[0].fadeIn, 0.04);
  EXPECT_EQ(voice.clips[0].fadeOut, 0.08);
  EXPECT_EQ(project.audioTracks[0].duckedBy, AudioRole::voiceover);
  EXPECT_TRUE(project.captions.isEnabled);
  ASSERT_FALSE(project.captions.cues.empty());
  EXPECT_EQ(project.captions.cues[0].text, "Welcome to the demo.");
  EXPECT_EQ(project.voiceover->segments.size(), 3u);

  const UUID firstTrack = voice.id;
  VoiceoverStudio::apply(planOf({"Nothing spoken yet."}, "system:gmw/en-US"), project, false);
  int voiceTracks = 0;
  for (const auto& t : project.audioTracks)
    if (t.role == AudioRole::voiceover) {
      ++voiceTracks;
      EXPECT_NE(t.id, firstTrack);
      EXPECT_TRUE(t.clips.empty());
    }
  EXPECT_EQ(voiceTracks, 1);
}

TEST_F(VoiceoverStudioTest, APlanWithAllItsAudioIsOnlyLaidOut) {
  auto plan = planOf({"Done already."}, "system:gmw/en-US");
  plan.segments[0].audioAsset = "voiceover-x.caf";
  plan.segments[0].audioDuration = 2;
  plan.segments[0].isDirty = false;
  plan.segments[0].anchor = 9;
  int reports = 0;
  auto made = studio().generate(plan, 10.0, [&](const auto&) { ++reports; });
  ASSERT_TRUE(made);
  EXPECT_EQ(reports, 0);
  EXPECT_FALSE(std::filesystem::exists(package.url));
  EXPECT_EQ(made->segments[0].start, 8);
}

TEST_F(VoiceoverStudioTest, ServiceLinesAreStoredAsTheServicesMP3) {
  const std::string audio = mp3();
  ASSERT_FALSE(audio.empty());
  server.script({Reply{200, audio, "audio/mpeg"}});
  auto made = studio().generate(planOf({"One line."}, "60r61Qqf9WmpUt3fhHGT"));
  ASSERT_TRUE(made) << made.error().error.message();
  const auto& s = made->segments[0];
  EXPECT_EQ(s.audioAsset, "voiceover-" + s.id.uuidString() + ".mp3");
  EXPECT_NEAR(*s.audioDuration, 1.0, 0.06);
  std::ifstream in(package.assetURL(*s.audioAsset), std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(stored.str(), audio);
}

TEST_F(VoiceoverStudioTest, LinesPaidForBeforeAFailureAreKept) {
  const std::string audio = mp3();
  ASSERT_FALSE(audio.empty());
  server.script({Reply{200, audio, "audio/mpeg"}, Reply{500, "busy"}});
  auto plan = planOf({"First.", "Second.", "Third."}, "60r61Qqf9WmpUt3fhHGT");
  auto failed = studio().generate(plan);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().error.message(), "ElevenLabs returned 500: busy");
  const auto& kept = failed.error().plan;
  EXPECT_TRUE(kept.segments[0].hasAudio());
  EXPECT_FALSE(kept.segments[1].hasAudio());
  EXPECT_TRUE(std::filesystem::exists(package.assetURL(*kept.segments[0].audioAsset)));

  // Whether the caller stored what was kept or runs the old plan again, only the two missing
  // lines are bought.
  server.script({Reply{200, audio, "audio/mpeg"}});
  auto made = studio().generate(plan);
  ASSERT_TRUE(made) << made.error().error.message();
  EXPECT_EQ(server.requests().size(), 4u);
  for (const auto& s : made->segments) EXPECT_TRUE(s.hasAudio());
  EXPECT_EQ(made->segments[0].audioAsset, kept.segments[0].audioAsset);
  ASSERT_TRUE(studio().generate(kept));
  EXPECT_EQ(server.requests().size(), 4u);

  // New words are new audio; the other lines are still reused.
  plan.segments[0].text = "First, reworded.";
  ASSERT_TRUE(studio().generate(plan));
  EXPECT_EQ(server.requests().size(), 5u);
  EXPECT_NE(server.requests().back().body.find("First, reworded."), std::string::npos);
}

TEST_F(VoiceoverStudioTest, RegenerateDeletesOnlyTheStudiosOwnFileForTheLine) {
  ASSERT_TRUE(package.createDirectories());
  const auto recording = package.assetURL("recording.mov");
  std::ofstream(recording) << "the user's recording";
  auto plan = planOf({"Patched line.", "Own line."}, "system:gmw/en-US");
  for (auto& s : plan.segments) {
    s.isDirty = false;
    s.audioDuration = 1;
  }
  plan.segments[0].audioAsset = "recording.mov";
  plan.segments[1].audioAsset = VoiceoverStudio::audioFileName(plan.segments[1].id, true);
  std::ofstream(package.assetURL(*plan.segments[1].audioAsset)) << "old audio";

  auto patched = studio().regenerate(plan.segments[0].id, plan);
  ASSERT_TRUE(patched) << patched.error().error.message();
  EXPECT_TRUE(std::filesystem::exists(recording));
  EXPECT_EQ(patched->segments[0].audioAsset, VoiceoverStudio::audioFileName(plan.segments[0].id, true));

  auto own = studio().regenerate(plan.segments[1].id, *patched);
  ASSERT_TRUE(own);
  EXPECT_GT(std::filesystem::file_size(package.assetURL(*own->segments[1].audioAsset)), 1000u);

  const auto unknown = studio().regenerate(UUID::random(), plan);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(*unknown, plan);
}

TEST(VoiceoverStudio, CharacterCostCountsUserPerceivedCharactersOfLinesWithoutAudio) {
  auto plan = planOf({"0123456789", "01234567890123456789", "", "e\xCC\x81t\xC3\xA9"}, "60r61Qqf9WmpUt3fhHGT");
  plan.segments[0].audioAsset = "voiceover-a.mp3";
  plan.segments[0].isDirty = false;
  plan.segments[1].audioAsset = "voiceover-b.mp3";
  plan.segments[1].isDirty = true;
  EXPECT_EQ(VoiceoverStudio::characterCost(plan), 20 + 0 + 3);
  plan.voice.voiceID = "system:gmw/en-US";
  EXPECT_EQ(VoiceoverStudio::characterCost(plan), 0);
}

TEST(VoiceoverStudio, AFileWithoutAudioCannotBeMeasured) {
  const auto file = std::filesystem::temp_directory_path() / ("vexmara-not-audio-" + UUID::random().uuidString() + ".mp3");
  std::ofstream(file) << "plain text, not audio";
  auto seconds = VoiceoverStudio::duration(file);
  std::filesystem::remove(file);
  ASSERT_FALSE(seconds);
  EXPECT_EQ(seconds.error().kind(), VoiceoverError::Kind::measure);
}

}  // namespace
}  // namespace vx
