// project.json as the package reads it: any bytes either fail with a decoding error or give a
// document that writes and reads back to the same document.
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  auto project = ProjectPackage::decode(fuzz::text(data, size));
  if (!project) return 0;
  auto written = ProjectPackage::encode(*project);
  if (!written) return 0;  // a value the writer refuses (NaN) is reported, not written
  auto again = ProjectPackage::decode(*written);
  fuzz::require(again.has_value(), "a written project.json reads back");
  auto rewritten = ProjectPackage::encode(*again);
  fuzz::require(rewritten && *rewritten == *written, "a document read back writes the same bytes");
  return 0;
}
