#pragma once
// How many work groups cover a pass's output: one thread per pixel, groups of the kernel's
// width × (its thread limit ÷ width), rounded up so that the edge pixels are covered; the kernels
// return at once for threads past the edge.

namespace vx::DispatchRule {

struct Groups {
  int threadsX = 1;  // per group
  int threadsY = 1;
  int groupsX = 0;
  int groupsY = 0;
  bool operator==(const Groups&) const = default;
};

// `executionWidth` and `maxThreads` are the kernel's; sizes of 0 give no groups.
constexpr Groups groups(int width, int height, int executionWidth, int maxThreads) {
  const int w = executionWidth > 0 ? executionWidth : 1;
  const int hRaw = maxThreads / w;
  const int h = hRaw > 0 ? hRaw : 1;
  const auto up = [](int n, int d) { return n > 0 ? (n + d - 1) / d : 0; };
  return {w, h, up(width, w), up(height, h)};
}

}  // namespace vx::DispatchRule
