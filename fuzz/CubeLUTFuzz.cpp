// .cube files as the camera looks import them: any text fails with a parse error or gives a table
// whose every value is finite, so the lookup always blends to a finite colour.
#include <cmath>

#include "core/Project/CubeLUT.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  auto table = CubeLUT::parse(fuzz::text(data, size));
  if (!table) return 0;
  fuzz::require(table->values.size() == static_cast<std::size_t>(3 * table->size * table->size * table->size),
                "a table holds size³ rows");
  for (const float value : table->values) fuzz::require(std::isfinite(value), "every table value is finite");
  for (const float level : {0.0f, 0.37f, 1.0f}) {
    const CubeLUT::Color out = table->apply({level, 1 - level, level});
    fuzz::require(std::isfinite(out.r) && std::isfinite(out.g) && std::isfinite(out.b), "a lookup is finite");
  }
  return 0;
}
