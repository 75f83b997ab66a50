#include "appmodel/BrokenPipe.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vx {
namespace {

// Writes to a pipe nobody reads in a child process; its exit status says how the write ended
// (2: the signal's default still applied and the child died of it).
int writeToAClosedPipe(bool ignore) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (ignore && !ignoreBrokenPipeSignal()) ::_exit(3);
    int fds[2];
    if (::pipe(fds) != 0) ::_exit(4);
    ::close(fds[0]);
    const ssize_t written = ::write(fds[1], "x", 1);
    ::_exit(written < 0 && errno == EPIPE ? 0 : 5);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGPIPE ? 2 : 6;
  return WEXITSTATUS(status);
}

TEST(BrokenPipeTest, AWriteToAGoneReaderFailsInsteadOfEndingTheProcess) {
  EXPECT_EQ(writeToAClosedPipe(false), 2);
  EXPECT_EQ(writeToAClosedPipe(true), 0);
}

}  // namespace
}  // namespace vx
