#include "mcp/UI/UIRect.h"

#include <cmath>

namespace vx {

JSONValue UIRect::json() const {
  return JSONValue::object({{"x", std::round(x)},
                            {"y", std::round(y)},
                            {"width", std::round(width)},
                            {"height", std::round(height)}});
}

}  // namespace vx
