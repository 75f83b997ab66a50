#pragma once

#include <cstdlib>
#include <string>

namespace vx::testing {

// Runs a shell command whose failure the caller has no use for: a cleanup, a default that may stay
// as it was, a filler that ends when the disk is full.
inline void runRegardless(const std::string& command) {
  if (std::system(command.c_str()) != 0) return;
}

}  // namespace vx::test
