#include "render/Audio/AudioMixReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/dsp/TimeStretcher.h"
#include "platform/media/AudioFileReader.h"

namespace vx {

namespace {
constexpr std::int64_t kStretchChunk = 4096;

std::int64_t framesAt(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * AudioMixReader::sampleRate)); }

std::unexpected<AudioMixError> unreadable(const AudioSegment& segment, const std::string& detail) {
  return std::unexpected(AudioMixError(AudioMixError::Kind::unreadable,
                                       fmt::format("\"{}\": {}.", segment.source.filename().string(), detail)));
}
}  // namespace

// One segment being played: its file from the segment's start, as stereo at the mix's rate,
// stretched to the placed length when scaled.
class AudioMixReader::Piece {
 public:
  // `skip`: frames of the placed piece already behind the render's position.
  static std::expected<std::unique_ptr<Piece>, AudioMixError> open(const AudioSegment& segment, std::int64_t start,
                                                                   std::size_t track, std::int64_t skip = 0) {
    auto piece = std::unique_ptr<Piece>(new Piece());
    piece->start_ = start;
    piece->track_ = track;
    piece->sourceFrames_ = std::max<std::int64_t>(0, framesAt(segment.sourceDuration));
    piece->length_ = segment.isScaled() ? std::max<std::int64_t>(0, framesAt(segment.duration)) : piece->sourceFrames_;
    auto reader = AudioFileReader::open(segment.source, {sampleRate, 0});
    if (reader && (*reader)->channels() > channels) reader = AudioFileReader::open(segment.source, {sampleRate, channels});
    if (!reader) return unreadable(segment, reader.error().message());
    // A piece at its own speed starts reading where the render starts; a scaled one is read up to
    // it, since its stretcher needs what comes before.
    const std::int64_t sought = segment.isScaled() ? 0 : std::clamp<std::int64_t>(skip, 0, piece->sourceFrames_);
    const double from = segment.sourceStart + static_cast<double>(sought) / sampleRate;
    if (from > 0) {
      if (auto moved = (*reader)->seek(from); !moved) return unreadable(segment, moved.error().message());
    }
    piece->consumed_ = sought;
    piece->skipped_ = sought;
    piece->reader_ = std::move(*reader);
    if (segment.isScaled()) {
      const double speed = segment.sourceDuration / segment.duration;
      piece->stretcher_ = dsp::TimeStretcher::make(sampleRate, channels, speed, piece->sourceFrames_);
      if (!piece->stretcher_) return unreadable(segment, "its speed cannot be changed");
    }
    piece->segment_ = &segment;
    return piece;
  }

  std::int64_t start() const { return start_; }
  // Frames of the piece passed over by seeking when it was opened.
  std::int64_t skipped() const { return skipped_; }
  std::int64_t end() const { return start_ + length_; }
  std::size_t track() const { return track_; }

  // The next `frames` frames of the piece, as stereo; silence past the file's end.
  std::expected<void, AudioMixError> read(std::int64_t frames, PlanarAudio& out) {
    out.assign(channels, std::vector<float>(static_cast<std::size_t>(frames), 0.f));
    std::int64_t got = 0;
    while (got < frames) {
      PlanarAudio block;
      if (stretcher_) {
        stretcher_->pull(block, frames - got);
        if (block[0].empty()) {
          if (stretcher_->finished()) break;
          PlanarAudio input;
          auto read = source(kStretchChunk, input);
          if (!read) return read;
          stretcher_->push(input, input[0].empty() || consumed_ >= sourceFrames_);
          continue;
        }
      } else {
        auto read = source(frames - got, block);
        if (!read) return read;
        if (block[0].empty()) break;
      }
      for (int c = 0; c < channels; ++c) {
        std::copy(block[static_cast<std::size_t>(c)].begin(), block[static_cast<std::size_t>(c)].end(),
                  out[static_cast<std::size_t>(c)].begin() + got);
      }
      got += static_cast<std::int64_t>(block[0].size());
    }
    return {};
  }

 private:
  Piece() = default;

  // Up to `frames` frames of the source span, as stereo.
  std::expected<void, AudioMixError> source(std::int64_t frames, PlanarAudio& out) {
    const std::int64_t want = std::min(frames, sourceFrames_ - consumed_);
    out.assign(channels, {});
    if (want <= 0) return {};
    PlanarAudio raw;
    auto got = reader_->read(raw, want);
    if (!got) return unreadable(*segment_, got.error().message());
    consumed_ += *got;
    if (*got == 0) {
      // The file ended early: the rest of the span is silence.
      for (auto& channel : out) channel.assign(static_cast<std::size_t>(want), 0.f);
      consumed_ += want;
      return {};
    }
    out[0] = std::move(raw[0]);
    out[1] = raw.size() > 1 ? std::move(raw[1]) : out[0];
    return {};
  }

  const AudioSegment* segment_ = nullptr;
  std::unique_ptr<AudioFileReader> reader_;
  std::unique_ptr<dsp::TimeStretcher> stretcher_;
  std::int64_t start_ = 0, length_ = 0, sourceFrames_ = 0, consumed_ = 0;
  std::int64_t skipped_ = 0;
  std::size_t track_ = 0;
};

AudioMixReader::AudioMixReader(AudioMixer::Result result, std::optional<double> duration, const std::atomic<bool>* cancelled,
                               double start)
    : result_(std::move(result)), cancelled_(cancelled) {
  total_ = std::max<std::int64_t>(0, framesAt(duration.value_or(result_.composition.duration())));
  if (std::isfinite(start) && start > 0) position_ = std::min(framesAt(start), total_);
  for (std::size_t t = 0; t < result_.composition.tracks.size(); ++t) {
    for (const AudioSegment& segment : result_.composition.tracks[t].segments) {
      pending_.push_back({framesAt(segment.at), t, &segment});
    }
  }
  std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.start < b.start; });
}

AudioMixReader::~AudioMixReader() = default;

std::expected<AudioBuffer, AudioMixError> AudioMixReader::next(std::int64_t frames) {
  AudioBuffer buffer;
  buffer.sampleRate = sampleRate;
  buffer.channels = channels;
  if (cancelled_ && cancelled_->load()) return std::unexpected(AudioMixError(AudioMixError::Kind::cancelled));
  const std::int64_t n = std::min(frames, total_ - position_);
  if (n <= 0) return buffer;
  const std::int64_t blockEnd = position_ + n;
  // Open what starts in this block; a piece that starts before the render's start is read up to it.
  while (nextPiece_ < pending_.size() && pending_[nextPiece_].start < blockEnd) {
    const Pending& p = pending_[nextPiece_++];
    if (p.start < position_ && p.start + framesAt(p.segment->duration) <= position_ &&
        p.start + framesAt(p.segment->sourceDuration) <= position_)
      continue;  // over before the render's position: never opened
    auto piece = Piece::open(*p.segment, p.start, p.track, position_ - p.start);
    if (!piece) return std::unexpected(piece.error());
    if ((*piece)->end() <= position_) continue;
    if ((*piece)->start() + (*piece)->skipped() < position_) {
      PlanarAudio skipped;
      if (auto read = (*piece)->read(position_ - (*piece)->start() - (*piece)->skipped(), skipped); !read)
        return std::unexpected(read.error());
    }
    playing_.push_back(std::move(*piece));
  }
  std::vector<float> left(static_cast<std::size_t>(n), 0.f), right(static_cast<std::size_t>(n), 0.f);
  std::vector<float> gains;
  PlanarAudio samples;
  for (auto& piece : playing_) {
    const std::int64_t from = std::max(piece->start(), position_), to = std::min(piece->end(), blockEnd);
    if (to <= from) continue;
    if (auto read = piece->read(to - from, samples); !read) return std::unexpected(read.error());
    gains.resize(static_cast<std::size_t>(to - from));
    const std::size_t track = piece->track();
    const AudioMixInputParameters* input = nullptr;
    if (result_.audioMix) {
      for (const auto& candidate : result_.audioMix->inputParameters) {
        if (candidate.trackID == result_.composition.tracks[track].trackID) input = &candidate;
      }
    }
    if (input) {
      input->fill(static_cast<double>(from) / sampleRate, 1.0 / sampleRate, gains);
    } else {
      std::fill(gains.begin(), gains.end(), 1.f);
    }
    const auto offset = static_cast<std::size_t>(from - position_);
    for (std::size_t i = 0; i < gains.size(); ++i) {
      left[offset + i] += samples[0][i] * gains[i];
      right[offset + i] += samples[1][i] * gains[i];
    }
  }
  std::erase_if(playing_, [&](const std::unique_ptr<Piece>& piece) { return piece->end() <= blockEnd; });
  buffer.samples.resize(static_cast<std::size_t>(n) * channels);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    buffer.samples[2 * i] = left[i];
    buffer.samples[2 * i + 1] = right[i];
  }
  position_ = blockEnd;
  return buffer;
}

}  // namespace vx
