// The manifest and segment records of the segment writer and their file form.
#include <fmt/format.h>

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
  // Nothing in the manifest can fail to encode in this layout (a number that is not finite is
  // written as null); bad UTF-8 is replaced, and the only text fields are ours.
  return encodeJSON(*this, JSONLayout::fieldOrder).value_or(std::string());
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
