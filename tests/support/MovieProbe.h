#pragma once
// Reads movies back for tests with the ffprobe and ffmpeg tools, independent of the code under test.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx::testing {

inline std::string runCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct ProbedStream {
  std::string type, codec, profile, tag;
  int width = 0, height = 0, sampleRate = 0, channels = 0;
  double start = 0, duration = 0;
  long packets = 0;
  std::string primaries, transfer, space, range;
};

struct ProbedMovie {
  double duration = 0;
  std::vector<ProbedStream> streams;

  const ProbedStream* first(const std::string& type) const {
    for (const auto& s : streams)
      if (s.type == type) return &s;
    return nullptr;
  }
  const ProbedStream* video() const { return first("video"); }
  const ProbedStream* audio() const { return first("audio"); }
};

inline double number(const nlohmann::json& j, const char* key) {
  if (!j.contains(key)) return 0;
  const auto& v = j[key];
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return std::stod(v.get<std::string>());
  return 0;
}

inline std::string text(const nlohmann::json& j, const char* key) {
  return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Streams with their packet counts; nothing when ffprobe cannot read the file.
inline std::optional<ProbedMovie> probeMovie(const std::filesystem::path& path) {
  const std::string out = runCommand("ffprobe -v error -count_packets -show_format -show_streams -of json " +
                                     quoted(path) + " 2>/dev/null");
  const auto json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded() || !json.contains("format")) return std::nullopt;
  ProbedMovie movie;
  movie.duration = number(json["format"], "duration");
  for (const auto& s : json.value("streams", nlohmann::json::array())) {
    ProbedStream p;
    p.type = text(s, "codec_type");
    p.codec = text(s, "codec_name");
    p.profile = text(s, "profile");
    p.tag = text(s, "codec_tag_string");
    p.width = static_cast<int>(number(s, "width"));
    p.height = static_cast<int>(number(s, "height"));
    p.sampleRate = static_cast<int>(number(s, "sample_rate"));
    p.channels = static_cast<int>(number(s, "channels"));
    p.start = number(s, "start_time");
    p.duration = number(s, "duration");
    p.packets = static_cast<long>(number(s, "nb_read_packets"));
    p.primaries = text(s, "color_primaries");
    p.transfer = text(s, "color_transfer");
    p.space = text(s, "color_space");
    p.range = text(s, "color_range");
    movie.streams.push_back(p);
  }
  return movie;
}

// Presentation times of the packets of the first stream of `type` ("v" or "a"), in file order.
inline std::vector<double> packetTimes(const std::filesystem::path& path, const std::string& type) {
  const std::string out =
      runCommand("ffprobe -v error -select_streams " + type + ":0 -show_entries packet=pts_time -of json " +
                 quoted(path) + " 2>/dev/null");
  std::vector<double> times;
  const auto json = nlohmann::json::parse(out, nullptr, false);
  if (json.is_discarded()) return times;
  for (const auto& p : json.value("packets", nlohmann::json::array())) times.push_back(number(p, "pts_time"));
  return times;
}

// The mean grey level (0…255) of the video frame shown at `at` seconds.
inline std::optional<double> meanLuma(const std::filesystem::path& path, double at) {
  const std::string out = runCommand("ffmpeg -v error -ss " + std::to_string(at) + " -i " + quoted(path) +
                                     " -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
  if (out.empty()) return std::nullopt;
  double sum = 0;
  for (unsigned char c : out) sum += c;
  return sum / static_cast<double>(out.size());
}

// The loudest sample (0…1) of the audio between `from` and `to` seconds, decoded to mono.
inline std::optional<double> peakLevel(const std::filesystem::path& path, double from, double to) {
  const std::string out =
      runCommand("ffmpeg -v error -i " + quoted(path) + " -vn -af atrim=start=" + std::to_string(from) +
                 ":end=" + std::to_string(to) + " -ac 1 -f f32le - 2>/dev/null");
  if (out.size() < sizeof(float)) return std::nullopt;
  double peak = 0;
  for (std::size_t i = 0; i + sizeof(float) <= out.size(); i += sizeof(float)) {
    float v;
    std::memcpy(&v, out.data() + i, sizeof v);
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
  }
  return peak;
}

}  // namespace vx::testing
