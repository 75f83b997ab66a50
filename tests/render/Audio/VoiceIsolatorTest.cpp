#include "render/Audio/VoiceIsolator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/Audio/SpectralDenoiser.h"
#include "support/AudioFixtures.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

using testing::noise;
using testing::speech;

// Signal-to-noise ratio of `cleaned` against the known `clean` speech, in dB.
double snr(const std::vector<float>& clean, const std::vector<float>& cleaned, std::size_t from) {
  double signal = 0, error = 0;
  for (std::size_t i = from; i < clean.size() && i < cleaned.size(); ++i) {
    signal += static_cast<double>(clean[i]) * clean[i];
    const double e = cleaned[i] - clean[i];
    error += e * e;
  }
  return 10 * std::log10(signal / std::max(error, 1e-12));
}

// The lag (in frames, 0…maxLag) at which `out` best matches `in`.
std::int64_t bestLag(const std::vector<float>& in, const std::vector<float>& out, std::int64_t maxLag) {
  std::int64_t best = 0;
  double bestValue = -1e300;
  for (std::int64_t lag = 0; lag <= maxLag; ++lag) {
    double s = 0;
    for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < out.size() && i < in.size(); ++i) {
      s += static_cast<double>(in[i]) * out[i + static_cast<std::size_t>(lag)];
    }
    if (s > bestValue) {
      bestValue = s;
      best = lag;
    }
  }
  return best;
}

TEST(VoiceIsolator, KeepsTheLengthAndLinesUpWithTheInput) {
  const testing::ScratchFolder scratch("isolator");
  const std::filesystem::path& folder = scratch.path();
  std::vector<float> voice = speech(folder, "Open the settings and press the blue button to start recording", 48'000);
  ASSERT_GT(voice.size(), 48'000u);
  const auto hiss = noise(voice.size(), 0.01f);
  for (std::size_t i = 0; i < voice.size(); ++i) voice[i] += hiss[i];
  for (std::size_t frames : {voice.size(), std::size_t{1}, std::size_t{4095}}) {
    PlanarAudio input{std::vector<float>(voice.begin(), voice.begin() + static_cast<std::ptrdiff_t>(frames))};
    auto out = VoiceIsolator::isolate(input, 48'000, 1.0);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 1u);
    EXPECT_EQ((*out)[0].size(), frames);
  }
  for (int rate : {8'000, 16'000, 32'000, 48'000}) {
    auto atRate = testing::speech(folder, "Open the settings and press the blue button", rate);
    const auto hum = noise(atRate.size(), 0.01f);
    for (std::size_t i = 0; i < atRate.size(); ++i) atRate[i] += hum[i];
    auto out = VoiceIsolator::isolate({atRate}, rate, 1.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(bestLag(atRate, (*out)[0], rate / 20), 0) << rate;
  }
  // A dry mix is the input itself.
  auto dry = VoiceIsolator::isolate({voice}, 48'000, -1);
  ASSERT_TRUE(dry);
  EXPECT_EQ((*dry)[0], voice);
}

TEST(VoiceIsolator, RefusesRatesTheSuppressorDoesNotRun) {
  auto out = VoiceIsolator::isolate({std::vector<float>(44'100, 0.f)}, 44'100, 1.0);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().kind, VoiceIsolator::Failure::Kind::unavailable);
}

// The chain prefers the suppressor only where it cleans noisy speech better than the spectral
// denoiser does; this measures both on the same espeak-ng speech with steady noise.
TEST(VoiceIsolator, IsOfferedOnlyWhereItBeatsTheSpectralDenoiser) {
  const testing::ScratchFolder scratch("isolator-snr");
  const std::filesystem::path& folder = scratch.path();
  const std::vector<float> voice =
      speech(folder, "Here we open the project, pick the microphone track and turn on noise reduction. "
                     "Then we export the movie and check how the voice sounds.", 48'000);
  ASSERT_GT(voice.size(), 5u * 48'000);
  std::vector<float> clean(48'000, 0.f);  // a second of room before the voice
  clean.insert(clean.end(), voice.begin(), voice.end());
  for (float& v : clean) v *= 0.5f;
  const auto hiss = noise(clean.size(), 0.02f);
  std::vector<float> noisy(clean.size());
  for (std::size_t i = 0; i < clean.size(); ++i) noisy[i] = clean[i] + hiss[i];

  auto isolated = VoiceIsolator::isolate({noisy}, 48'000, 1.0);
  ASSERT_TRUE(isolated);
  std::vector<float> spectral = noisy;
  SpectralDenoiser::process(spectral, 48'000, 1.0f);
  const double before = snr(clean, noisy, 48'000);
  const double suppressor = snr(clean, (*isolated)[0], 48'000);
  const double denoiser = snr(clean, spectral, 48'000);
  std::printf("SNR of noisy speech: %.2f dB; WebRTC noise suppression: %.2f dB; spectral denoiser: %.2f dB\n",
              before, suppressor, denoiser);
  EXPECT_GT(denoiser, before);
  EXPECT_EQ(VoiceIsolator::isAvailable(), suppressor > denoiser);
}

}  // namespace
}  // namespace vx
