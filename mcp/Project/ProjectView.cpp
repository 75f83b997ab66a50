#include "mcp/Project/ProjectView.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/Project/DemoProject.h"
#include "mcp/Project/ProjectJSON.h"

namespace vx::ProjectView {
namespace {

// The lists the view leaves out or cuts, emptied or cut before encoding.
DemoProject withoutBulk(const DemoProject& project) {
  DemoProject light = ProjectJSON::withoutRecordedBulk(project, eventCap);
  light.cameraFaces = {};
  if (light.transcript) light.transcript->envelope = {};
  return light;
}

// The view of a document whose bulk is already left out, without its "duration".
std::expected<JSONValue, MCPToolError> viewOf(const DemoProject& light) {
  auto document = ProjectJSON::encode(light);
  if (!document) return std::unexpected(MCPToolError{MCPErrorCode::failed, std::move(document.error())});
  if (!document->asObject()) return JSONValue();

  JSONValue view = ProjectJSON::without(*document, {"cameraFaces"});
  if (const JSONValue* metadata = view["metadata"]; metadata && metadata->asObject()) {
    view = ProjectJSON::with(
        view, "metadata",
        ProjectJSON::without(*metadata, {"cursorSamples", "rawCursorSamples", "micLevels"}));
  }
  if (const JSONValue* transcript = view["transcript"]; transcript && transcript->asObject()) {
    view = ProjectJSON::with(view, "transcript", ProjectJSON::without(*transcript, {"envelope"}));
  }
  return view;
}

// One field of the document: its key, whether two documents hold the same value in it, and how to
// set it back to a new document's value so that encoding it costs nothing. The document writes
// each field from its own value alone, so a field that two documents share is written alike.
struct Field {
  std::string_view key;
  bool (*same)(const DemoProject&, const DemoProject&);
  void (*clear)(DemoProject&);
};

const DemoProject& fresh() {
  static const DemoProject project;
  return project;
}

template <auto member>
constexpr Field field(std::string_view key) {
  return {key, [](const DemoProject& a, const DemoProject& b) { return a.*member == b.*member; },
          [](DemoProject& project) { project.*member = fresh().*member; }};
}

constexpr std::array<Field, 37> kFields = {
    field<&DemoProject::version>("version"),
    field<&DemoProject::id>("id"),
    field<&DemoProject::name>("name"),
    field<&DemoProject::createdAt>("createdAt"),
    field<&DemoProject::modifiedAt>("modifiedAt"),
    field<&DemoProject::mode>("mode"),
    field<&DemoProject::sourceSize>("sourceSize"),
    field<&DemoProject::canvas>("canvas"),
    field<&DemoProject::timeline>("timeline"),
    field<&DemoProject::assetDurations>("assetDurations"),
    field<&DemoProject::metadata>("metadata"),
    field<&DemoProject::layout>("layout"),
    field<&DemoProject::intro>("intro"),
    field<&DemoProject::outro>("outro"),
    field<&DemoProject::background>("background"),
    field<&DemoProject::screen>("screen"),
    field<&DemoProject::cursor>("cursor"),
    field<&DemoProject::camera>("camera"),
    field<&DemoProject::cameraAsset>("cameraAsset"),
    field<&DemoProject::cameraOffset>("cameraOffset"),
    field<&DemoProject::layoutCues>("layoutCues"),
    field<&DemoProject::cameraMoves>("cameraMoves"),
    field<&DemoProject::cameraFaces>("cameraFaces"),
    field<&DemoProject::transcript>("transcript"),
    field<&DemoProject::sourceCrop>("sourceCrop"),
    field<&DemoProject::zoomEvents>("zoomEvents"),
    field<&DemoProject::overlays>("overlays"),
    field<&DemoProject::captions>("captions"),
    field<&DemoProject::cameraDirectorStyle>("cameraDirectorStyle"),
    field<&DemoProject::screenSceneChanges>("screenSceneChanges"),
    field<&DemoProject::audioTracks>("audioTracks"),
    field<&DemoProject::silences>("silences"),
    field<&DemoProject::voiceover>("voiceover"),
    field<&DemoProject::export_>("export"),
    field<&DemoProject::redactions>("redactions"),
    field<&DemoProject::redactionSettings>("redactionSettings"),
    field<&DemoProject::redactionScan>("redactionScan"),
};

constexpr bool namesEveryField() {
  if (kFields.size() != DemoProject::fieldNames.size()) return false;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].key != DemoProject::fieldNames[i]) return false;
  }
  return true;
}
static_assert(namesEveryField(), "every field of the document, in the document's key order");

}  // namespace

std::expected<JSONValue, MCPToolError> make(const DemoProject& project) {
  auto view = viewOf(withoutBulk(project));
  if (!view || !view->asObject()) return view;
  return ProjectJSON::with(*view, "duration", project.duration());
}

std::expected<JSONValue, MCPToolError> makeFrom(const DemoProject& project, const DemoProject& earlier,
                                                const JSONValue& earlierView) {
  const JSONValue::Object* kept = earlierView.asObject();
  if (!kept) return make(project);
  // Only the fields that differ are written; the others stay as a new document has them.
  DemoProject changed = withoutBulk(project);
  std::array<bool, kFields.size()> differs{};
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    differs[i] = !kFields[i].same(project, earlier);
    if (!differs[i]) kFields[i].clear(changed);
  }
  auto written = viewOf(changed);
  if (!written) return written;
  const JSONValue::Object* members = written->asObject();
  if (!members) return make(project);

  JSONValue::Object view = *kept;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (!differs[i]) continue;
    if (auto found = members->find(kFields[i].key); found != members->end()) {
      view.insert_or_assign(found->first, found->second);
    } else if (auto old = view.find(kFields[i].key); old != view.end()) {
      view.erase(old);
    }
  }
  view.insert_or_assign(std::string("duration"), JSONValue(project.duration()));
  return JSONValue(std::move(view));
}

}  // namespace vx::ProjectView
