#include "voice/SystemVoices/SystemVoices.h"

#include <fmt/format.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <optional>

#include "core/Util/AtomicFile.h"
#include "core/Util/UUID.h"
#include "platform/audiofile/PCMFile.h"
#include "platform/tts/SpeechSynthesizer.h"

namespace vx::SystemVoices {
namespace {

int rank(SynthVoice::Quality quality) {
  switch (quality) {
    case SynthVoice::Quality::premium:
      return 0;
    case SynthVoice::Quality::enhanced:
      return 1;
    case SynthVoice::Quality::standard:
      return 2;
  }
  return 2;
}

std::string qualityText(SynthVoice::Quality quality) {
  switch (quality) {
    case SynthVoice::Quality::premium:
      return "Premium";
    case SynthVoice::Quality::enhanced:
      return "Enhanced";
    case SynthVoice::Quality::standard:
      return "";
  }
  return "";
}

}  // namespace

bool isSystem(std::string_view voiceID) { return voiceID.starts_with(prefix); }

std::string platformIdentifier(std::string_view voiceID) {
  return std::string(voiceID.size() >= prefix.size() ? voiceID.substr(prefix.size()) : std::string_view());
}

std::string currentLanguage() {
  // The locale the user asked for, as the environment names it ("de_DE.UTF-8").
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || *value == '\0') continue;
    const std::string_view locale(value);
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
    if (language.empty() || language == "C" || language == "POSIX") break;
    return std::string(language);
  }
  return "en";
}

std::vector<Voice> available(SpeechSynthesizer& synthesizer, std::string_view language) {
  std::vector<SynthVoice> voices;
  for (SynthVoice& v : synthesizer.voices()) {
    if (v.isNovelty || !v.language.starts_with(language)) continue;
    voices.push_back(std::move(v));
  }
  std::stable_sort(voices.begin(), voices.end(), [](const SynthVoice& a, const SynthVoice& b) {
    if (rank(a.quality) != rank(b.quality)) return rank(a.quality) < rank(b.quality);
    return a.name < b.name;
  });
  std::vector<Voice> out;
  out.reserve(voices.size());
  for (const SynthVoice& v : voices) out.push_back({std::string(prefix) + v.identifier, v.name, qualityText(v.quality)});
  return out;
}

Utterance utterance(SpeechSynthesizer& synthesizer, std::string text, std::string_view voiceID, double speed) {
  Utterance u;
  u.text = std::move(text);
  if (isSystem(voiceID)) u.voiceIdentifier = platformIdentifier(voiceID);
  u.rate = static_cast<float>(speed) * (synthesizer.defaultRate() * kRateShare);
  return u;
}

std::expected<void, SystemVoiceError> write(SpeechSynthesizer& synthesizer, std::string_view text,
                                            std::string_view voiceID, double speed,
                                            const std::filesystem::path& destination) {
  (void)AtomicFile::remove(destination);
  // Written aside under a hidden name and renamed over the destination once whole.
  const std::filesystem::path partial =
      destination.parent_path() / ("." + destination.filename().string() + "." + UUID::random().uuidString() + ".partial");
  std::unique_ptr<PCMFileWriter> file;
  std::optional<std::string> lastError;
  auto rendered = synthesizer.render(utterance(synthesizer, std::string(text), voiceID, speed), [&](const SynthBuffer& buffer) {
    if (buffer.samples.empty()) return true;
    if (!file) {
      auto created = createCAFWriter(partial, buffer.sampleRate, 1, PCMFileWriter::Creation::exclusiveOwnerOnly);
      if (!created) {
        lastError = created.error().message();
        return true;
      }
      file = std::move(*created);
    }
    if (auto ok = file->write(buffer.samples); !ok) lastError = ok.error().message();
    return true;
  });
  auto fail = [&](std::string detail) {
    file.reset();
    (void)AtomicFile::remove(partial);
    return std::unexpected(SystemVoiceError(std::move(detail)));
  };
  if (!rendered) return fail(rendered.error().message());
  if (!file) {
    if (lastError) return fail(*lastError);
    return {};
  }
  if (auto closed = file->close(); !closed) lastError = closed.error().message();
  if (lastError) return fail(*lastError);
  std::error_code ignored;
  std::filesystem::permissions(partial, std::filesystem::perms(0644), ignored);
  if (auto placed = AtomicFile::replace(partial, destination); !placed) {
    return fail(fmt::format("could not put {} in place ({})", destination.filename().string(), placed.error().message()));
  }
  return {};
}

}  // namespace vx::SystemVoices
