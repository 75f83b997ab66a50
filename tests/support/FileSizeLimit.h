#pragma once
// A limit on how far this process's files may grow: a write past it fails as on a full disk.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace vx::testing {

// What `work` gives while no file of this process may grow past `bytes`: a write past it fails
// (SIGXFSZ is ignored meanwhile) as on a full disk.
template <class Work>
auto withFileSizeLimit(rlim_t bytes, Work work) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = bytes;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto result = work();
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);
  return result;
}

}  // namespace vx::testing
