#include "voice/Transcription/OnDeviceTranscriber.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/audiofile/PCMFile.h"
#include "platform/speech/SpeechRecognizer.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> scratchFiles(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("vexmara-speech-")) out.push_back(e.path());
  return out;
}

class OnDeviceTranscriberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vexmara-transcribe-" + UUID::random().uuidString());
    scratch = root / "scratch";
    fs::create_directories(scratch);
    fs::permissions(scratch, fs::perms::owner_all);
    environment.scratchFolder = scratch;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path speech(const std::string& text, const std::string& name = "speech.caf") {
    auto synth = makeEspeakSynthesizer();
    const fs::path file = root / name;
    auto written = SystemVoices::write(*synth, text, "system:gmw/en-US", 1.0, file);
    EXPECT_TRUE(written);
    return file;
  }

  fs::path silence(double seconds) {
    const fs::path file = root / "short.caf";
    auto writer = createCAFWriter(file, 16'000, 1);
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16'000), 0.0f);
    EXPECT_TRUE((*writer)->write(samples));
    EXPECT_TRUE((*writer)->close());
    return file;
  }

  fs::path root;
  fs::path scratch;
  OnDeviceTranscriber::Environment environment;
};

TEST_F(OnDeviceTranscriberTest, SpeechBecomesTimedWordsAndAnEnvelope) {
  const fs::path input = speech("Hello world. This is a test of the transcription on this computer.");
  std::vector<double> fractions;
  bool sawPrivateCopy = false;
  auto transcript = OnDeviceTranscriber::transcribe(
      input, {}, "en_US", true,
      [&](double f) {
        fractions.push_back(f);
        const auto files = scratchFiles(scratch);
        if (files.size() != 1) return;
        struct stat info {};
        ::stat(files[0].c_str(), &info);
        sawPrivateCopy = (info.st_mode & 0777) == 0600 && files[0].extension() == ".caf";
      },
      {}, environment);
  ASSERT_TRUE(transcript) << transcript.error().message();
  EXPECT_TRUE(sawPrivateCopy);
  EXPECT_TRUE(scratchFiles(scratch).empty());

  ASSERT_FALSE(transcript->words.empty());
  double previous = -1;
  for (const auto& w : transcript->words) {
    EXPECT_FALSE(w.text.empty());
    EXPECT_GT(w.start, previous);
    EXPECT_GE(w.end, w.start);
    EXPECT_GE(w.confidence, 0.0f);
    EXPECT_LE(w.confidence, 1.0f);
    previous = w.start;
  }
  EXPECT_EQ(transcript->localeIdentifier, "en_US");
  const double duration = static_cast<double>((*openPCMReader(input))->frames()) / (*openPCMReader(input))->sampleRate();
  EXPECT_LE(transcript->words.back().end, duration + 0.05);
  EXPECT_NEAR(static_cast<double>(transcript->envelope.size()), duration * 100, 2);
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.back(), 1.0);
  for (std::size_t i = 0; i + 1 < fractions.size(); ++i) EXPECT_LE(fractions[i], 0.99);
}

// The recogniser closes an utterance at every pause; the words after one keep their own time.
TEST_F(OnDeviceTranscriberTest, WordsAfterAPauseStayWhereTheyWereSpoken) {
  std::vector<float> samples;
  int rate = 0;
  const auto append = [&](const fs::path& file) {
    auto reader = openPCMReader(file);
    ASSERT_TRUE(reader);
    ASSERT_EQ((*reader)->channels(), 1);
    rate = (*reader)->sampleRate();
    std::vector<float> block(4096);
    while (true) {
      auto n = (*reader)->read(block);
      ASSERT_TRUE(n);
      if (*n == 0) break;
      samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*n));
    }
  };
  append(speech("Hello, this is a short demo of the recorder.", "first.caf"));
  const double pauseStart = static_cast<double>(samples.size()) / rate;
  samples.resize(samples.size() + static_cast<std::size_t>(3.5 * rate), 0.0f);
  const double secondStart = static_cast<double>(samples.size()) / rate;
  append(speech("Now we click the button to finish the demo.", "second.caf"));
  const double duration = static_cast<double>(samples.size()) / rate;
  const fs::path input = root / "paused.caf";
  auto writer = createCAFWriter(input, rate, 1);
  ASSERT_TRUE(writer);
  ASSERT_TRUE((*writer)->write(samples));
  ASSERT_TRUE((*writer)->close());

  auto transcript = OnDeviceTranscriber::transcribe(input, {}, "en_US", false, {}, {}, environment);
  ASSERT_TRUE(transcript) << transcript.error().message();
  bool heardSecond = false;
  for (const auto& w : transcript->words) {
    EXPECT_LE(w.end, duration + 0.05) << w.text << " at " << w.start;
    EXPECT_FALSE(w.start > pauseStart + 0.3 && w.start < secondStart - 0.3) << w.text << " at " << w.start;
    if (w.start >= secondStart - 0.3) heardSecond = true;
  }
  EXPECT_TRUE(heardSecond);
}

TEST_F(OnDeviceTranscriberTest, TheDecodedCopyGoesToThePrivateRuntimeFolder) {
  const fs::path runtime = root / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const char* previous = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::size_t seen = 0;
  auto transcript = OnDeviceTranscriber::transcribe(speech("Testing one two three."), {}, "en", false,
                                                    [&](double) { seen = std::max(seen, scratchFiles(runtime).size()); });
  if (previous) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  ASSERT_TRUE(transcript) << transcript.error().message();
  EXPECT_EQ(seen, 1u);
  EXPECT_TRUE(scratchFiles(runtime).empty());
}

TEST_F(OnDeviceTranscriberTest, FailuresNameTheirCauseAndLeaveNoCopy) {
  const fs::path spoken = speech("Some words to decode.");
  OnDeviceTranscriber::Environment noModel = environment;
  noModel.recognizer = [](std::string_view locale) { return makePocketsphinxRecognizer(locale, "/nonexistent/model"); };
  // A recogniser that breaks after the copy is made.
  class Broken final : public SpeechRecognizer {
   public:
    std::expected<void, SpeechError> accept(std::span<const float>) override {
      return std::unexpected(SpeechError(SpeechError::Kind::recognitionFailed, "the search ran out of memory"));
    }
    std::expected<std::vector<RecognizedWord>, SpeechError> finish() override { return {}; }
  };
  OnDeviceTranscriber::Environment broken = environment;
  broken.recognizer = [](std::string_view) -> std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError> {
    return std::make_unique<Broken>();
  };
  struct Case {
    fs::path input;
    std::string locale;
    const OnDeviceTranscriber::Environment* environment;
    TranscriptionFailure::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {spoken, "fr_FR", &environment, TranscriptionFailure::Kind::unsupportedLanguage,
       "On-device transcription doesn't support fr_FR on this computer."},
      {spoken, "en_GB", &noModel, TranscriptionFailure::Kind::modelNotInstalled, ""},
      {spoken, "en_US", &broken, TranscriptionFailure::Kind::recognizer, "Transcription failed: the search ran out of memory"},
      {silence(0.15), "en_US", &environment, TranscriptionFailure::Kind::noAudio,
       "This recording has no microphone audio to transcribe."},
      {root / "missing.mov", "en_US", &environment, TranscriptionFailure::Kind::file, ""},
  };
  for (const Case& c : cases) {
    auto transcript = OnDeviceTranscriber::transcribe(c.input, {}, c.locale, true, {}, {}, *c.environment);
    ASSERT_FALSE(transcript) << c.locale;
    EXPECT_EQ(transcript.error().kind(), c.kind) << transcript.error().message();
    if (!c.text.empty()) {
      EXPECT_EQ(transcript.error().message(), c.text);
    }
    EXPECT_TRUE(scratchFiles(scratch).empty()) << transcript.error().message();
  }
}

TEST_F(OnDeviceTranscriberTest, AMovieWithoutSoundHasNothingToTranscribe) {
  const fs::path movie = root / "silent.mp4";
  const std::string command = "ffmpeg -v error -y -f lavfi -i color=c=black:s=64x64:d=0.5 -c:v libx264 '" + movie.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto transcript = OnDeviceTranscriber::transcribe(movie, {}, "en_US", true, {}, {}, environment);
  ASSERT_FALSE(transcript);
  EXPECT_EQ(transcript.error().kind(), TranscriptionFailure::Kind::noAudio);
  EXPECT_TRUE(scratchFiles(scratch).empty());
}

TEST_F(OnDeviceTranscriberTest, TheEnvelopeIsTheRMSOfEachTenMilliseconds) {
  const fs::path file = root / "steps.caf";
  auto writer = createCAFWriter(file, 16'000, 1);
  std::vector<float> samples(160 * 3 + 80);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i < 160 ? 0.5f : (i < 320 ? ((i % 2) ? 0.25f : -0.25f) : 0.0f);
  ASSERT_TRUE((*writer)->write(samples));
  ASSERT_TRUE((*writer)->close());
  auto envelope = OnDeviceTranscriber::envelope(file);
  ASSERT_TRUE(envelope);
  ASSERT_EQ(envelope->size(), 4u);
  EXPECT_FLOAT_EQ((*envelope)[0], 0.5f);
  EXPECT_FLOAT_EQ((*envelope)[1], 0.25f);
  EXPECT_FLOAT_EQ((*envelope)[2], 0.0f);
  EXPECT_FLOAT_EQ((*envelope)[3], 0.0f);
}

}  // namespace
}  // namespace vx
