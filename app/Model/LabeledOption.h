#pragma once
// One choice of an inspector menu or segmented control, as its view state lists it.

#include <string>
#include <vector>

#include "core/Util/EnumTable.h"

namespace vx {

template <class T>
struct LabeledOption {
  T value;
  std::string label;
  bool operator==(const LabeledOption&) const = default;
};

// Every case of a tabled enumeration in declaration order, labelled with its display name.
template <TabledEnum E>
std::vector<LabeledOption<E>> enumOptions() {
  std::vector<LabeledOption<E>> out;
  for (E value : allCases<E>()) out.push_back({value, std::string(displayName(value))});
  return out;
}

}  // namespace vx
