// edit_project's merge patch over a full document: any patch text fails with invalid_patch or gives
// a document that the package writes.
#include "core/Project/ProjectPackage.h"
#include "fuzz/FuzzInput.h"
#include "mcp/JSONValue.h"
#include "mcp/Project/ProjectPatch.h"
#include "tests/core/Project/DemoProjectFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  static const DemoProject document = testing::fullDocument();
  auto patch = JSONValue::parse(fuzz::text(data, size));
  if (!patch) return 0;
  auto patched = ProjectPatch::apply(*patch, document);
  if (!patched) {
    fuzz::require(patched.error().code == MCPErrorCode::invalidPatch, "a refused patch is invalid_patch");
    return 0;
  }
  fuzz::require(ProjectPackage::encode(patched->project).has_value(), "a patched document can be saved");
  return 0;
}
