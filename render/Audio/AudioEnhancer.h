#pragma once
// Turns one recorded voice file into a cleaned and levelled copy: a high-pass filter, noise
// reduction (voice isolation with a voice-gated dry blend, or the spectral denoiser followed by
// pause softening), an optional clarity equaliser, optional speech levelling with a look-ahead peak
// limiter, and AAC at 192 kb/s into an ".m4a" file.
//
// The recording streams through the chain in blocks: the stages that need statistics of the whole
// file (noise profile, pauses, speech level, voice presence) get them from a sweep before the one
// that writes, so memory stays small however long the recording is.

#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

struct AudioEnhancer {
  struct Settings {
    double highPassHz = 0;       // ≤ 0: no high-pass
    double noiseReduction = 0;   // 0…1; ≤ 0.001: no noise reduction and no pause softening
    bool voiceClarity = false;   // clarity equaliser; the levelling also rides block by block
    bool normalize = false;      // speech levelling and the peak limiter
    double targetSpeechDB = -20;
    double maximumGainDB = 24;
    double ceilingDB = -1;
    bool usesVoiceIsolation = true;

    Settings() = default;
    // Clamps `noiseReduction` to 0…1; voice isolation is preferred.
    Settings(double highPassHz, double noiseReduction, bool voiceClarity, bool normalize, double targetSpeechDB,
             double maximumGainDB, double ceilingDB);

    // The settings in a file name: "v8_100_60_c_n_iso_-20_24_-1".
    std::string cacheToken() const;
    bool operator==(const Settings&) const = default;
  };

  // All in dB (−120 for values at or below 1e-9).
  struct Report {
    double noiseFloorDB = -120;
    double peakBeforeDB = -120;
    double peakAfterDB = -120;
    double appliedGainDB = 0;
    bool operator==(const Report&) const = default;
  };

  class EnhanceError {
   public:
    enum class Kind { unreadable, empty, unwritable, cancelled };
    EnhanceError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}
    Kind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }
    // "Could not read the audio track: …", "The audio track is empty.", …
    std::string message() const;
    bool operator==(const EnhanceError&) const = default;

   private:
    Kind kind_;
    std::string detail_;
  };

  // Reads `source`, processes it and writes `destination` (replacing a file there) through a
  // temporary file beside it. `cancelled`, when given, is looked at once per block.
  static std::expected<Report, EnhanceError> enhance(const std::filesystem::path& source,
                                                     const std::filesystem::path& destination,
                                                     const Settings& settings,
                                                     const std::atomic<bool>* cancelled = nullptr);

  // The file name without its extension, "-enhanced-", the token and ".m4a".
  static std::string enhancedName(std::string_view fileName, const Settings& settings);

  // The stages on whole channels in memory, in place (each channel `frames` long).
  using Channels = std::span<const std::span<float>>;
  static float noiseFloor(Channels channels, double sampleRate);
  static void highPass(Channels channels, double sampleRate, double cornerHz);
  static void clarity(Channels channels, double sampleRate);
  static void softenPauses(Channels channels, double sampleRate, double depthDB);
  static float level(Channels channels, double sampleRate, const Settings& settings, bool smooth);
  static void limit(Channels channels, double sampleRate, float ceiling);
};

}  // namespace vx

template <>
struct std::hash<vx::AudioEnhancer::Settings> {
  std::size_t operator()(const vx::AudioEnhancer::Settings& s) const noexcept;
};
