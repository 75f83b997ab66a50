// The enhancement chain over a whole file, in sweeps of blocks: statistics first, then the sweep
// that writes. Each sweep runs the stages from a fresh state over the same input, so every sweep
// sees exactly the signal the writing sweep will process.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <system_error>

#include "core/Project/PackageLock.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/UUID.h"
#include "platform/dsp/Biquad.h"
#include "platform/dsp/VectorMath.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/AudioFileWriter.h"
#include "render/Audio/AudioEnhancer.h"
#include "render/Audio/BlockEnvelope.h"
#include "render/Audio/EnhancementStages.h"
#include "render/Audio/SpectralDenoiser.h"
#include "render/Audio/VoiceIsolator.h"

namespace vx {

namespace {

using Error = AudioEnhancer::EnhanceError;
namespace fs = std::filesystem;

// Frames per block through the chain (and per write).
constexpr std::int64_t kBlockFrames = 65536;
// A recording of at most this many samples (all channels; 32 MB of floats, about 5.8 minutes of
// mono 48 kHz) is kept decoded between sweeps; a longer one is decoded again for each.
constexpr std::int64_t kCachedSamples = std::int64_t{8} << 20;
constexpr std::int64_t kBitRate = 192'000;

std::unexpected<Error> unreadable(const MediaError& e) { return std::unexpected(Error(Error::Kind::unreadable, e.message())); }

// The decoded recording, sweep after sweep.
class Source {
 public:
  static std::expected<Source, Error> open(const fs::path& path) {
    auto reader = AudioFileReader::open(path);
    if (!reader) return unreadable(reader.error());
    Source source;
    source.path_ = path;
    source.rate_ = (*reader)->sampleRate();
    source.channels_ = (*reader)->channels();
    source.reader_ = std::move(*reader);
    return source;
  }

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  std::int64_t frames() const { return frames_; }

  // Hands every block to `each`, in order.
  template <typename Each>
  std::expected<void, Error> sweep(const std::atomic<bool>* cancelled, Each&& each) {
    if (cacheComplete_) {
      PlanarAudio block;
      for (std::int64_t at = 0; at < frames_; at += kBlockFrames) {
        if (cancelled && cancelled->load()) return std::unexpected(Error(Error::Kind::cancelled));
        const std::int64_t n = std::min(kBlockFrames, frames_ - at);
        // The stages may take the block's storage, so it is made anew each time.
        block.assign(static_cast<std::size_t>(channels_), {});
        for (std::size_t c = 0; c < block.size(); ++c) block[c].assign(cache_[c].begin() + at, cache_[c].begin() + at + n);
        if (auto done = each(block); !done) return done;
      }
      return {};
    }
    if (!reader_) {
      auto reader = AudioFileReader::open(path_);
      if (!reader) return unreadable(reader.error());
      reader_ = std::move(*reader);
    }
    const bool first = !counted_;
    bool caching = first;
    if (first) cache_.assign(static_cast<std::size_t>(channels_), {});
    std::int64_t total = 0;
    PlanarAudio block;
    for (;;) {
      if (cancelled && cancelled->load()) return std::unexpected(Error(Error::Kind::cancelled));
      auto got = reader_->read(block, kBlockFrames);
      if (!got) return unreadable(got.error());
      if (*got == 0) break;
      total += *got;
      if (caching && total * channels_ <= kCachedSamples) {
        for (std::size_t c = 0; c < block.size(); ++c) cache_[c].insert(cache_[c].end(), block[c].begin(), block[c].end());
      } else if (caching) {
        caching = false;
        cache_ = {};
      }
      if (auto done = each(block); !done) return done;
    }
    reader_.reset();
    if (first) {
      frames_ = total;
      counted_ = true;
      cacheComplete_ = caching;
    }
    return {};
  }

 private:
  fs::path path_;
  std::unique_ptr<AudioFileReader> reader_;
  int rate_ = 0, channels_ = 0;
  std::int64_t frames_ = 0;
  bool counted_ = false, cacheComplete_ = false;
  PlanarAudio cache_;
};

enum class NoiseMode { none, spectral, isolation };

// What the stages need, as the statistics sweeps find it.
struct Plan {
  double rate = 48000;
  int channels = 1;
  std::int64_t frames = 0;
  double highPassHz = 0;
  NoiseMode noise = NoiseMode::none;
  float strength = 0;
  float dryAmount = 0;  // isolation path: share of the spectral result blended back in
  std::vector<std::vector<float>> profiles;  // per channel, spectral path or dry blend
  std::optional<std::vector<float>> pauseGains;
  std::optional<std::vector<float>> presence;
  bool clarity = false;
  std::optional<std::vector<float>> levelGains;
  std::optional<float> ceiling;
};

enum class Until { highPassed, denoised, equalised, limited };

// The stages, from a fresh state, for one sweep.
class Pipeline {
 public:
  Pipeline(const Plan& plan, Until until) : plan_(plan), until_(until) {
    const auto channels = static_cast<std::size_t>(plan.channels);
    if (plan.highPassHz > 0) {
      for (std::size_t c = 0; c < channels; ++c) {
        highPass_.emplace_back(dsp::BiquadCoefficients::highPass(plan.highPassHz, plan.rate));
      }
    }
    if (until_ == Until::highPassed) return;
    const auto geometry = SpectralDenoiser::Geometry::of(plan.frames, plan.rate);
    const bool spectral = plan.noise == NoiseMode::spectral || (plan.noise == NoiseMode::isolation && plan.dryAmount > 0.001f);
    if (spectral) {
      const float strength = plan.noise == NoiseMode::spectral ? plan.strength : 1.0f;
      for (std::size_t c = 0; c < channels; ++c) {
        denoisers_.push_back(std::make_unique<SpectralDenoiser::Stream>(
            geometry, c < plan.profiles.size() ? plan.profiles[c] : std::vector<float>{}, plan.rate, strength));
      }
    }
    if (plan.noise == NoiseMode::isolation) {
      auto stream = VoiceIsolator::Stream::make(static_cast<int>(plan.rate), plan.channels, 1.0);
      if (stream) isolator_ = std::move(*stream);
      else failed_ = true;
    }
    if (until_ == Until::denoised) return;
    if (plan.clarity) {
      const auto filters = EnhancementStages::clarityFilters(plan.rate);
      for (std::size_t c = 0; c < channels; ++c) {
        cut_.emplace_back(filters.cut);
        boost_.emplace_back(filters.boost);
      }
    }
    if (until_ == Until::limited && plan.ceiling) limiter_.emplace(plan.rate, plan.channels, *plan.ceiling);
  }

  // Whether voice isolation could not run; the caller then takes the spectral path.
  bool isolationFailed() const { return failed_; }

  // Processes `block` (changed in place) and replaces `out` with the frames that are ready.
  void push(PlanarAudio& block, PlanarAudio& out) { run(&block, out); }
  void finish(PlanarAudio& out) { run(nullptr, out); }

 private:
  void run(PlanarAudio* block, PlanarAudio& out) {
    out.assign(static_cast<std::size_t>(plan_.channels), {});
    if (block) {
      for (std::size_t c = 0; c < highPass_.size(); ++c) highPass_[c].process((*block)[c]);
    }
    if (until_ == Until::highPassed) {
      if (block) out = std::move(*block);
      return;
    }
    PlanarAudio reduced = denoise(block);
    if (failed_) return;
    const auto frames = static_cast<std::int64_t>(reduced[0].size());
    if (plan_.pauseGains) BlockEnvelope::apply(reduced, position_, *plan_.pauseGains, EnhancementStages::pauseBlock(plan_.rate));
    if (until_ != Until::denoised) {
      for (std::size_t c = 0; c < cut_.size(); ++c) {
        cut_[c].process(reduced[c]);
        boost_[c].process(reduced[c]);
      }
      if (until_ == Until::limited && plan_.levelGains) {
        BlockEnvelope::apply(reduced, position_, *plan_.levelGains, EnhancementStages::levelBlock(plan_.rate));
      }
    }
    position_ += frames;
    if (limiter_) {
      if (block) limiter_->push(reduced, out);
      else {
        limiter_->push(reduced, out);
        limiter_->finish(out);
      }
      return;
    }
    out = std::move(reduced);
  }

  PlanarAudio denoise(PlanarAudio* block) {
    const auto channels = static_cast<std::size_t>(plan_.channels);
    PlanarAudio spectral(channels);
    if (!denoisers_.empty()) {
      for (std::size_t c = 0; c < channels; ++c) {
        if (block) denoisers_[c]->push((*block)[c], spectral[c]);
        else denoisers_[c]->finish(spectral[c]);
      }
    }
    if (plan_.noise == NoiseMode::none) return block ? std::move(*block) : PlanarAudio(channels);
    if (plan_.noise == NoiseMode::spectral) return spectral;
    // Isolation: the isolated signal, with the spectral result blended back where the voice is.
    PlanarAudio isolated(channels);
    auto rendered = block ? isolator_->push(*block, isolated) : isolator_->finish(isolated);
    if (!rendered) {
      failed_ = true;
      return PlanarAudio(channels);
    }
    if (denoisers_.empty()) return isolated;
    for (std::size_t c = 0; c < channels; ++c) {
      wetPending_.resize(channels);
      dryPending_.resize(channels);
      wetPending_[c].insert(wetPending_[c].end(), isolated[c].begin(), isolated[c].end());
      dryPending_[c].insert(dryPending_[c].end(), spectral[c].begin(), spectral[c].end());
    }
    const std::size_t ready = std::min(wetPending_[0].size(), dryPending_[0].size());
    PlanarAudio mixed(channels);
    const std::int64_t blockLength = EnhancementStages::pauseBlock(plan_.rate);
    for (std::size_t c = 0; c < channels; ++c) {
      mixed[c].assign(wetPending_[c].begin(), wetPending_[c].begin() + static_cast<std::ptrdiff_t>(ready));
      if (plan_.presence) {
        for (std::size_t i = 0; i < ready; ++i) {
          const float v = BlockEnvelope::gainAt(*plan_.presence, blockLength, position_ + static_cast<std::int64_t>(i));
          mixed[c][i] += dryPending_[c][i] * v * plan_.dryAmount;
        }
      }
      wetPending_[c].erase(wetPending_[c].begin(), wetPending_[c].begin() + static_cast<std::ptrdiff_t>(ready));
      dryPending_[c].erase(dryPending_[c].begin(), dryPending_[c].begin() + static_cast<std::ptrdiff_t>(ready));
    }
    return mixed;
  }

  const Plan& plan_;
  Until until_;
  std::vector<dsp::BiquadFilter> highPass_, cut_, boost_;
  std::vector<std::unique_ptr<SpectralDenoiser::Stream>> denoisers_;
  std::unique_ptr<VoiceIsolator::Stream> isolator_;
  PlanarAudio wetPending_, dryPending_;
  std::optional<EnhancementStages::Limiter> limiter_;
  std::int64_t position_ = 0;
  bool failed_ = false;
};

// Runs `pipeline` over the source and hands its output blocks to `each`.
template <typename Each>
std::expected<void, Error> sweepThrough(Source& source, Pipeline& pipeline, const std::atomic<bool>* cancelled, Each&& each) {
  PlanarAudio out;
  auto swept = source.sweep(cancelled, [&](PlanarAudio& block) -> std::expected<void, Error> {
    pipeline.push(block, out);
    return each(out);
  });
  if (!swept) return swept;
  pipeline.finish(out);
  return each(out);
}

float peakOf(const PlanarAudio& block) {
  float peak = 0;
  for (const auto& channel : block) peak = std::max(peak, dsp::maxMagnitude(channel));
  return peak;
}

// Finds the statistics the writing sweep needs; the first sweep also counts the frames.
std::expected<Plan, Error> plan(Source& source, const AudioEnhancer::Settings& settings, float& peakBefore,
                                float& noiseFloor, const std::atomic<bool>* cancelled) {
  Plan p;
  p.rate = source.rate();
  p.channels = source.channels();
  p.highPassHz = settings.highPassHz;
  p.clarity = settings.voiceClarity;
  const float n = static_cast<float>(settings.noiseReduction);
  const bool reduces = settings.noiseReduction > 0.001;
  bool isolation = reduces && settings.usesVoiceIsolation && VoiceIsolator::isAvailable() &&
                   VoiceIsolator::supportsRate(source.rate());
  if (isolation && n < 0.75f) p.dryAmount = (0.75f - n) * 0.45f / 0.75f + 0.15f;

  // Sweep 1: frame count, peak, noise floor and the frame energies of the noise profile. The
  // profile's frame layout depends on the length, which only this sweep finds: the energies are
  // gathered per frame and the layout checked once the length is known.
  {
    BlockEnvelope::Accumulator floor(p.channels, EnhancementStages::noiseFloorBlock(p.rate));
    Pipeline filtered(p, Until::highPassed);
    auto swept = source.sweep(cancelled, [&](PlanarAudio& block) -> std::expected<void, Error> {
      peakBefore = std::max(peakBefore, peakOf(block));
      PlanarAudio out;
      filtered.push(block, out);
      floor.add(out);
      return {};
    });
    if (!swept) return std::unexpected(swept.error());
    noiseFloor = EnhancementStages::noiseFloor(floor.finish());
  }
  p.frames = source.frames();
  if (p.frames == 0 || p.channels == 0) return std::unexpected(Error(Error::Kind::empty));
  if (!reduces) return p;

  // Sweeps 2 and 3: the noise profile of each channel (energies, then the quiet frames' spectra).
  const auto geometry = SpectralDenoiser::Geometry::of(p.frames, p.rate);
  const bool needsProfile = !isolation || p.dryAmount > 0.001f;
  if (needsProfile && geometry.processes()) {
    std::vector<std::unique_ptr<SpectralDenoiser::Profiler>> profilers;
    for (int c = 0; c < p.channels; ++c) profilers.push_back(std::make_unique<SpectralDenoiser::Profiler>(geometry));
    Pipeline energies(p, Until::highPassed);
    auto swept = sweepThrough(source, energies, cancelled, [&](PlanarAudio& out) -> std::expected<void, Error> {
      for (std::size_t c = 0; c < out.size(); ++c) profilers[c]->pushEnergy(out[c]);
      return {};
    });
    if (!swept) return std::unexpected(swept.error());
    bool spectra = false;
    for (auto& profiler : profilers) {
      profiler->finishEnergy();
      spectra = spectra || profiler->needsSpectra();
    }
    if (spectra) {
      Pipeline quiet(p, Until::highPassed);
      swept = sweepThrough(source, quiet, cancelled, [&](PlanarAudio& out) -> std::expected<void, Error> {
        for (std::size_t c = 0; c < out.size(); ++c) profilers[c]->pushSpectra(out[c]);
        return {};
      });
      if (!swept) return std::unexpected(swept.error());
    }
    for (auto& profiler : profilers) p.profiles.push_back(profiler->finishSpectra());
  }

  // Sweep 4: pauses (spectral path) or the voice presence of the isolated signal (isolation path).
  p.noise = isolation ? NoiseMode::isolation : NoiseMode::spectral;
  p.strength = n;
  if (isolation) {
    // The presence comes from the isolated signal alone, before any blend.
    Plan wetOnly = p;
    wetOnly.dryAmount = 0;
    Pipeline wet(wetOnly, Until::denoised);
    BlockEnvelope::Accumulator envelope(p.channels, EnhancementStages::pauseBlock(p.rate), true);
    auto swept = sweepThrough(source, wet, cancelled, [&](PlanarAudio& out) -> std::expected<void, Error> {
      if (!wet.isolationFailed()) envelope.add(out);
      return {};
    });
    if (!swept) return std::unexpected(swept.error());
    if (wet.isolationFailed()) {
      AudioEnhancer::Settings spectral = settings;
      spectral.usesVoiceIsolation = false;
      return plan(source, spectral, peakBefore, noiseFloor, cancelled);
    }
    if (p.dryAmount > 0.001f) p.presence = EnhancementStages::voicePresence(envelope.finish());
  } else {
    Pipeline reduced(p, Until::denoised);
    BlockEnvelope::Accumulator envelope(p.channels, EnhancementStages::pauseBlock(p.rate));
    auto swept = sweepThrough(source, reduced, cancelled, [&](PlanarAudio& out) -> std::expected<void, Error> {
      envelope.add(out);
      return {};
    });
    if (!swept) return std::unexpected(swept.error());
    p.pauseGains = EnhancementStages::pauseGains(envelope.finish(), settings.noiseReduction * 12 + 6);
  }
  return p;
}

void removeQuietly(const fs::path& path) { (void)AtomicFile::remove(path); }

}  // namespace

std::expected<AudioEnhancer::Report, AudioEnhancer::EnhanceError> AudioEnhancer::enhance(
    const fs::path& source, const fs::path& destination, const Settings& settings, const std::atomic<bool>* cancelled) {
  auto input = Source::open(source);
  if (!input) return std::unexpected(input.error());
  if (input->channels() <= 0) return std::unexpected(Error(Error::Kind::empty));
  float peakBefore = 0, noise = 0;
  auto chain = plan(*input, settings, peakBefore, noise, cancelled);
  if (!chain) return std::unexpected(chain.error());
  Plan& p = *chain;

  // Sweep 5: the speech level after everything before the levelling.
  float gain = 1;
  if (settings.normalize) {
    Pipeline equalised(p, Until::equalised);
    BlockEnvelope::Accumulator envelope(p.channels, EnhancementStages::levelBlock(p.rate));
    auto swept = sweepThrough(*input, equalised, cancelled, [&](PlanarAudio& out) -> std::expected<void, Error> {
      envelope.add(out);
      return {};
    });
    if (!swept) return std::unexpected(swept.error());
    if (auto level = EnhancementStages::levelPlan(envelope.finish(), settings.targetSpeechDB, settings.maximumGainDB,
                                                  settings.voiceClarity)) {
      gain = level->base;
      p.levelGains = std::move(level->gains);
    }
    p.ceiling = static_cast<float>(std::pow(10.0, settings.ceilingDB / 20));
  }

  // The writing sweep, into a temporary file beside the destination, named as a save names its new
  // file: a run killed part way leaves one in the project's assets, and opening the project sweeps
  // such files away. The package is held meanwhile, so that no opening sweeps this one.
  const PackageLock writing = PackageLock::shared(destination.parent_path().parent_path());
  std::string digits = UUID::random().uuidString();
  std::erase(digits, '-');
  digits.resize(16);
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const fs::path temporary =
      destination.parent_path() / ("." + destination.filename().string() + "." + digits);
  auto writer = AudioFileWriter::create(temporary, AudioSettings{p.rate > 0 ? static_cast<int>(p.rate) : 48000, p.channels, kBitRate});
  if (!writer) {
    removeQuietly(temporary);
    return std::unexpected(Error(Error::Kind::unwritable, writer.error().message()));
  }
  float peakAfter = 0;
  Pipeline full(p, Until::limited);
  auto written = sweepThrough(*input, full, cancelled, [&](PlanarAudio& out) -> std::expected<void, Error> {
    if (out.empty() || out[0].empty()) return {};
    peakAfter = std::max(peakAfter, peakOf(out));
    if (auto appended = (*writer)->append(out); !appended) {
      return std::unexpected(Error(Error::Kind::unwritable, appended.error().message()));
    }
    return {};
  });
  if (written) {
    if (auto finished = (*writer)->finish(); !finished) {
      written = std::unexpected(Error(Error::Kind::unwritable, finished.error().message()));
    }
  }
  writer->reset();
  if (written) {
    if (auto replaced = AtomicFile::replace(temporary, destination); !replaced) {
      written = std::unexpected(Error(Error::Kind::unwritable, replaced.error().message()));
    }
  }
  if (!written) {
    removeQuietly(temporary);
    return std::unexpected(written.error());
  }
  return Report{BlockEnvelope::decibels(noise), BlockEnvelope::decibels(peakBefore), BlockEnvelope::decibels(peakAfter),
                BlockEnvelope::decibels(gain)};
}

}  // namespace vx
