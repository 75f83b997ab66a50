#include <fcntl.h>
#include <fmt/format.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/audiofile/PCMFile.h"
#include "platform/audiofile/sndfile/SndfileModule.h"
#include "platform/module/Modules.h"

namespace vx {
namespace {

std::string named(const std::filesystem::path& path) { return path.filename().string(); }

class SndfileWriter final : public PCMFileWriter {
 public:
  SndfileWriter(SNDFILE* file, std::string name, int channels) : file_(file), name_(std::move(name)), channels_(channels) {}
  ~SndfileWriter() override {
    if (file_) sf_close(file_);
  }

  std::expected<void, AudioFileError> write(std::span<const float> samples) override {
    if (!file_) return std::unexpected(AudioFileError(fmt::format("{} is already closed", name_)));
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels_));
    if (sf_writef_float(file_, samples.data(), frames) != frames) {
      return std::unexpected(
          AudioFileError(fmt::format("{} was not written ({})", name_, sf_strerror(file_))));
    }
    return {};
  }

  std::expected<void, AudioFileError> close() override {
    if (!file_) return {};
    sf_write_sync(file_);
    const int rc = sf_close(file_);
    file_ = nullptr;
    if (rc != 0)
      return std::unexpected(
          AudioFileError(fmt::format("{} was not finished ({})", name_, sf_error_number(rc))));
    return {};
  }

 private:
  SNDFILE* file_;
  std::string name_;
  int channels_;
};

class SndfileReader final : public PCMFileReader {
 public:
  SndfileReader(SNDFILE* file, SF_INFO info, std::string name) : file_(file), info_(info), name_(std::move(name)) {}
  ~SndfileReader() override { sf_close(file_); }
  int sampleRate() const override { return info_.samplerate; }
  int channels() const override { return info_.channels; }
  std::int64_t frames() const override { return info_.frames; }
  std::expected<std::size_t, AudioFileError> read(std::span<float> samples) override {
    const sf_count_t want = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(info_.channels));
    const sf_count_t got = sf_readf_float(file_, samples.data(), want);
    if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
      return std::unexpected(AudioFileError(fmt::format("{} was not read ({})", name_, sf_strerror(file_))));
    }
    return static_cast<std::size_t>(got);
  }

 private:
  SNDFILE* file_;
  SF_INFO info_;
  std::string name_;
};

// A CAF writer on `fd`, which the writer closes when `closesFile` says so; the caller closes it
// when this fails.
std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> openCAFWriter(int fd, int closesFile,
                                                                            std::string name, int sampleRate,
                                                                            int channels) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_CAF | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, closesFile);
  if (!file)
    return std::unexpected(
        AudioFileError(fmt::format("{} was not created ({})", name, sf_strerror(nullptr))));
  return std::make_unique<SndfileWriter>(file, std::move(name), channels);
}

}  // namespace

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> sndfile::createWriter(
    const std::filesystem::path& path, int sampleRate, int channels, PCMFileWriter::Creation creation) {
  if (sampleRate <= 0 || channels <= 0) {
    return std::unexpected(AudioFileError(fmt::format("{} was not created (no audio format)", named(path))));
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW |
                    (creation == PCMFileWriter::Creation::exclusiveOwnerOnly ? O_EXCL : O_TRUNC);
  const mode_t mode = creation == PCMFileWriter::Creation::exclusiveOwnerOnly ? 0600 : 0666;
  const int fd = ::open(path.c_str(), flags, mode);
  if (fd < 0) {
    return std::unexpected(
        AudioFileError(fmt::format("{} was not created ({})", named(path), std::strerror(errno))));
  }
  auto writer = openCAFWriter(fd, SF_TRUE, named(path), sampleRate, channels);
  if (!writer) ::close(fd);
  return writer;
}

std::expected<std::unique_ptr<PCMFileWriter>, AudioFileError> sndfile::createWriterOn(int fd,
                                                                                      std::string_view name,
                                                                                      int sampleRate,
                                                                                      int channels) {
  if (sampleRate <= 0 || channels <= 0) {
    return std::unexpected(AudioFileError(fmt::format("{} was not created (no audio format)", name)));
  }
  return openCAFWriter(fd, SF_FALSE, std::string(name), sampleRate, channels);
}

std::expected<std::unique_ptr<PCMFileReader>, AudioFileError> sndfile::openReader(
    const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    return std::unexpected(
        AudioFileError(fmt::format("{} did not open ({})", named(path), sf_strerror(nullptr))));
  }
  if (info.channels <= 0) {
    sf_close(file);
    return std::unexpected(AudioFileError(fmt::format("{} holds no audio", named(path))));
  }
  return std::make_unique<SndfileReader>(file, info, named(path));
}

namespace {

constexpr SndfileModule kModule{.createWriter = sndfile::createWriter,
                                .createWriterOn = sndfile::createWriterOn,
                                .openReader = sndfile::openReader};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::SndfileModule* vexmaraSndfileModule() { return &vx::kModule; }
