#pragma once
// How many processors this process may run on: the cores of its affinity mask, which `taskset`
// and container limits narrow, unlike the machine's count. At least 1.

namespace vx {

unsigned usableCores();

}  // namespace vx
