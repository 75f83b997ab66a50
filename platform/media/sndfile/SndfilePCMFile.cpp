#include <sndfile.h>

#include <fmt/format.h>

#include "platform/media/PCMFile.h"

namespace vx {

std::expected<void, MediaError> writeFloatCAF(int fd, std::span<const float> samples, int sampleRate,
                                              int channels) {
  if (sampleRate <= 0 || channels <= 0 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    return std::unexpected(MediaError(MediaError::Kind::invalidState, "unusable audio format"));
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!file) {
    return std::unexpected(
        MediaError(MediaError::Kind::fileFailed, fmt::format("could not write the sound ({})", sf_strerror(nullptr))));
  }
  const auto frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
  const sf_count_t written = sf_writef_float(file, samples.data(), frames);
  const std::string failure = written == frames ? "" : sf_strerror(file);
  if (const int rc = sf_close(file); rc != 0 && failure.empty()) {
    return std::unexpected(MediaError(MediaError::Kind::writeFailed,
                                      fmt::format("could not finish the sound ({})", sf_error_number(rc))));
  }
  if (!failure.empty()) {
    return std::unexpected(MediaError(MediaError::Kind::writeFailed, fmt::format("could not write the sound ({})", failure)));
  }
  return {};
}

}  // namespace vx
