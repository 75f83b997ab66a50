#include "voice/Transcription/OnDeviceTranscriber.h"

#include <cmath>

#include "platform/audiofile/PCMFile.h"
#include "platform/media/AudioDecoder.h"
#include "platform/speech/SpeechRecognizer.h"
#include "voice/Transcription/SpeechScratchFile.h"

namespace vx {
namespace {

TranscriptionFailure fromSpeech(const SpeechError& error, const std::string& locale) {
  switch (error.kind()) {
    case SpeechError::Kind::unsupportedLanguage:
      return {TranscriptionFailure::Kind::unsupportedLanguage, locale};
    case SpeechError::Kind::modelMissing:
      return {TranscriptionFailure::Kind::modelNotInstalled, locale};
    case SpeechError::Kind::recognitionFailed:
      return {TranscriptionFailure::Kind::recognizer, error.message()};
  }
  return {TranscriptionFailure::Kind::recognizer, error.message()};
}

// Appends the RMS of each `window` samples; the last window may be shorter.
void appendEnvelope(std::span<const float> samples, std::size_t window, std::vector<float>& out) {
  for (std::size_t at = 0; at < samples.size(); at += window) {
    const std::size_t n = std::min(window, samples.size() - at);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[at + i]) * samples[at + i];
    out.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(n, 1)))));
  }
}

// Decodes the recording's first audio track into the scratch file; the frames written.
std::expected<std::int64_t, TranscriptionFailure> decodeToPCM(const std::filesystem::path& url,
                                                              const SpeechScratchFile& scratch, std::stop_token stop) {
  std::unique_ptr<PCMFileWriter> writer;
  std::optional<std::string> writeError;
  bool cancelled = false;
  auto decoded = decodeAudioFile(url, {OnDeviceTranscriber::kSampleRate, 1}, [&](std::span<const float> block) {
    if (stop.stop_requested()) {
      cancelled = true;
      return false;
    }
    if (!writer) {
      auto made = createCAFWriter(scratch.path(), OnDeviceTranscriber::kSampleRate, 1,
                                  PCMFileWriter::Creation::exclusiveOwnerOnly);
      if (!made) {
        writeError = made.error().message();
        return false;
      }
      writer = std::move(*made);
    }
    if (auto ok = writer->write(block); !ok) {
      writeError = ok.error().message();
      return false;
    }
    return true;
  });
  if (!decoded) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not read the recording: " + decoded.error().message()));
  if (cancelled) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::cancelled));
  if (writeError) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not decode the recording's audio: " + *writeError));
  if (!decoded->hasAudioTrack) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::noAudio));
  if (writer) {
    if (auto closed = writer->close(); !closed) {
      return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not decode the recording's audio: " + closed.error().message()));
    }
  }
  return decoded->frames;
}

}  // namespace

std::expected<Transcript, TranscriptionFailure> OnDeviceTranscriber::transcribe(const std::filesystem::path& url,
                                                                               std::span<const float> levels,
                                                                               const std::string& locale,
                                                                               bool asksPermission,
                                                                               const ProgressHandler& progress,
                                                                               std::stop_token stop,
                                                                               const Environment& environment) {
  if (asksPermission && !authorize()) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::notAuthorized));

  // The language and the model are checked before any decoding work.
  auto recognizer = environment.recognizer ? environment.recognizer(locale) : makePocketsphinxRecognizer(locale);
  if (!recognizer) return std::unexpected(fromSpeech(recognizer.error(), locale));

  std::optional<SpeechScratchFile> scratch;
  if (environment.scratchFolder) {
    scratch.emplace(SpeechScratchFile::reserveIn(*environment.scratchFolder));
  } else {
    auto reserved = SpeechScratchFile::reserve();
    if (!reserved) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not decode the recording's audio: " + reserved.error()));
    scratch.emplace(std::move(*reserved));
  }
  // From here on the scratch file goes when this function returns, whatever the outcome.
  auto frames = decodeToPCM(url, *scratch, stop);
  if (!frames) return std::unexpected(frames.error());
  const double duration = static_cast<double>(*frames) / kSampleRate;
  if (duration <= kMinimumDuration) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::noAudio));

  auto reader = openPCMReader(scratch->path());
  if (!reader) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not read the decoded audio: " + reader.error().message()));
  const int channels = (*reader)->channels();
  std::vector<float> block(static_cast<std::size_t>(kBlockWindows) * kEnvelopeWindow * static_cast<std::size_t>(channels));
  std::vector<float> mono;
  std::vector<float> levelsOut;
  levelsOut.reserve(static_cast<std::size_t>(*frames / kEnvelopeWindow + 1));
  std::int64_t read = 0;
  while (true) {
    if (stop.stop_requested()) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::cancelled));
    auto got = (*reader)->read(block);
    if (!got) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not read the decoded audio: " + got.error().message()));
    if (*got == 0) break;
    mono.resize(*got);
    for (std::size_t i = 0; i < *got; ++i) mono[i] = block[i * static_cast<std::size_t>(channels)];
    appendEnvelope(mono, kEnvelopeWindow, levelsOut);
    if (auto ok = (*recognizer)->accept(mono); !ok) return std::unexpected(fromSpeech(ok.error(), locale));
    read += static_cast<std::int64_t>(*got);
    if (progress) progress(std::min(static_cast<double>(read) / static_cast<double>(*frames), 0.99));
  }
  auto recognized = (*recognizer)->finish();
  if (!recognized) return std::unexpected(fromSpeech(recognized.error(), locale));
  if (progress) progress(1.0);

  std::vector<TranscriptWord> words;
  words.reserve(recognized->size());
  for (const RecognizedWord& w : *recognized) words.emplace_back(UUID::random(), w.text, w.start, w.end, w.confidence);
  auto sounds = Transcript::unrecognisedSoundsBetween(words, levels, kLevelBucket, kSoundThreshold, kMinimumSoundGap);
  return Transcript(std::move(words), std::move(sounds), locale, std::chrono::system_clock::now(),
                    Transcript::packEnvelope(levelsOut));
}

std::expected<std::vector<float>, TranscriptionFailure> OnDeviceTranscriber::envelope(const std::filesystem::path& file) {
  auto reader = openPCMReader(file);
  if (!reader) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not read the decoded audio: " + reader.error().message()));
  const int window = (*reader)->sampleRate() / 100;
  std::vector<float> out;
  if (window <= 0) return out;
  const int channels = (*reader)->channels();
  std::vector<float> block(static_cast<std::size_t>(kBlockWindows) * static_cast<std::size_t>(window) * static_cast<std::size_t>(channels));
  std::vector<float> first;
  while (true) {
    auto got = (*reader)->read(block);
    if (!got) return std::unexpected(TranscriptionFailure(TranscriptionFailure::Kind::file, "Could not read the decoded audio: " + got.error().message()));
    if (*got == 0) break;
    first.resize(*got);
    for (std::size_t i = 0; i < *got; ++i) first[i] = block[i * static_cast<std::size_t>(channels)];
    appendEnvelope(first, static_cast<std::size_t>(window), out);
  }
  return out;
}

}  // namespace vx
