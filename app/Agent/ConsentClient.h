#pragma once
// One client's stored answer on agent access: its declared name, the program that started its
// bridge, and whether it was allowed.

#include <string>

namespace vx {

struct ConsentClient {
  std::string name;
  std::string program;
  bool allowed = false;
  bool operator==(const ConsentClient&) const = default;
};

}  // namespace vx
