// The manifest and segment records of the segment writer and their file form.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "capture/ReferenceDate.h"
#include "capture/SegmentWriter.h"
#include "core/Util/AtomicFile.h"

namespace vx {

std::string SegmentWriter::segmentFileName(std::int64_t index) {
  return fmt::format("segment-{:03}.mov", index);
}

SegmentWriter::Segment SegmentWriter::Segment::decode(const JSONReader& r) {
  Segment s;
  s.index = r.required<std::int64_t>("index");
  s.fileName = r.required<std::string>("fileName");
  s.start = r.required<double>("start");
  s.duration = r.required<double>("duration");
  return s;
}

void SegmentWriter::Segment::encode(JSONWriter& w) const {
  w.set("index", index);
  w.set("fileName", fileName);
  w.set("start", start);
  w.set("duration", duration);
}

SegmentWriter::Manifest SegmentWriter::Manifest::decode(const JSONReader& r) {
  Manifest m;
  m.recordingID = r.required<UUID>("recordingID");
  const double created = r.required<double>("createdAt");
  if (!r.failed()) {
    if (auto date = ReferenceDate::fromSeconds(created)) {
      m.createdAt = *date;
    } else {
      r["createdAt"].failDataCorrupted("Date out of range.");
    }
  }
  m.width = r.required<std::int64_t>("width");
  m.height = r.required<std::int64_t>("height");
  m.fps = r.required<std::int64_t>("fps");
  m.segments = r.required<std::vector<Segment>>("segments");
  m.isComplete = r.required<bool>("isComplete");
  return m;
}

void SegmentWriter::Manifest::encode(JSONWriter& w) const {
  w.set("recordingID", recordingID);
  w.set("createdAt", ReferenceDate::seconds(createdAt));
  w.set("width", width);
  w.set("height", height);
  w.set("fps", fps);
  w.set("segments", segments);
  w.set("isComplete", isComplete);
}

std::string SegmentWriter::Manifest::toJSON() const {
  // Built in field order; the shared writer would sort the keys.
  nlohmann::ordered_json json;
  json["recordingID"] = recordingID.uuidString();
  json["createdAt"] = ReferenceDate::seconds(createdAt);
  json["width"] = width;
  json["height"] = height;
  json["fps"] = fps;
  json["segments"] = nlohmann::ordered_json::array();
  for (const Segment& s : segments) {
    nlohmann::ordered_json entry;
    entry["index"] = s.index;
    entry["fileName"] = s.fileName;
    entry["start"] = s.start;
    entry["duration"] = s.duration;
    json["segments"].push_back(std::move(entry));
  }
  json["isComplete"] = isComplete;
  // Replacing bad UTF-8 keeps the dump from throwing; the only text fields are ours.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<SegmentWriter::Manifest, DecodingError> SegmentWriter::Manifest::fromJSON(
    std::string_view text) {
  return decodeJSON<Manifest>(text);
}

std::expected<void, std::error_code> SegmentWriter::Manifest::save(const std::filesystem::path& path) const {
  return AtomicFile::write(path, toJSON(), AtomicFile::kOwnerOnly);
}

std::optional<SegmentWriter::Manifest> SegmentWriter::Manifest::load(const std::filesystem::path& path) {
  auto text = AtomicFile::read(path);
  if (!text) return std::nullopt;
  auto manifest = fromJSON(*text);
  if (!manifest) return std::nullopt;
  return std::move(*manifest);
}

}  // namespace vx
