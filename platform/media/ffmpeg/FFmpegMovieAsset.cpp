#include "platform/media/ffmpeg/FFmpegModule.h"
#include "platform/media/MovieAsset.h"

#include <algorithm>
#include <optional>

#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx {

namespace {
// Where the samples of `stream` stop being whole in the file, in the stream's ticks: a movie cut
// while it was written (in fragments) lists samples whose bytes never reached the disk.
std::optional<std::int64_t> cutAt(AVFormatContext* input, AVStream* stream) {
  const std::int64_t size = input->pb ? avio_size(input->pb) : -1;
  if (size <= 0) return std::nullopt;
  const int count = avformat_index_get_entries_count(stream);
  for (int i = 0; i < count; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (entry && entry->pos + entry->size > size) return entry->timestamp;
  }
  return std::nullopt;
}

// The samples of `stream` listed in the file's index whose bytes are all there.
std::int64_t wholeSamples(AVFormatContext* input, AVStream* stream) {
  const std::int64_t size = input->pb ? avio_size(input->pb) : -1;
  const int count = avformat_index_get_entries_count(stream);
  std::int64_t whole = 0;
  for (int i = 0; i < count; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (entry && (size <= 0 || entry->pos + entry->size <= size)) ++whole;
  }
  return whole;
}
}  // namespace

std::expected<MovieInfo, MediaError> ffmpeg::readMovieInfo(const std::filesystem::path& path) {
  auto input = ffmpeg::openInput(path.string());
  if (!input) return std::unexpected(input.error());
  MovieInfo info;
  bool firstAudio = true;
  for (unsigned i = 0; i < (*input)->nb_streams; ++i) {
    AVStream* stream = (*input)->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO) {
      if (++info.videoTracks == 1) info.videoFrames = wholeSamples(input->get(), stream);
    } else if (type == AVMEDIA_TYPE_AUDIO) {
      ++info.audioTracks;
    } else {
      continue;
    }
    // The track's end on the movie's time line: where it starts (an audio track may begin late)
    // plus its length. Priming samples before zero do not count.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
      const std::int64_t start =
          stream->start_time == AV_NOPTS_VALUE ? 0 : std::max<std::int64_t>(stream->start_time, 0);
      std::int64_t ticks = start + stream->duration;
      if (const auto cut = cutAt(input->get(), stream)) ticks = std::clamp<std::int64_t>(*cut, 0, ticks);
      // Divided last, so that 900 ticks of 1/90000 s give exactly the double nearest 0.01.
      const double end =
          static_cast<double>(ticks * stream->time_base.num) / static_cast<double>(stream->time_base.den);
      info.duration = std::max(info.duration, end);
      if (type == AVMEDIA_TYPE_VIDEO) info.videoDuration = std::max(info.videoDuration, end);
      if (type == AVMEDIA_TYPE_AUDIO && firstAudio) {
        info.audioStart = static_cast<double>(start * stream->time_base.num) / stream->time_base.den;
        info.audioDuration = std::max(end - info.audioStart, 0.0);
      }
    }
    if (type == AVMEDIA_TYPE_AUDIO) firstAudio = false;
  }
  if (info.duration == 0 && (*input)->duration != AV_NOPTS_VALUE && (*input)->duration > 0) {
    info.duration = static_cast<double>((*input)->duration) / AV_TIME_BASE;
  }
  return info;
}

}  // namespace vx
