#include "platform/dispatch/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vx::ThreadPriority {

namespace {

constexpr int kLowestPriority = 19;  // the highest nice value Linux gives

id_t callingThreadID() { return static_cast<id_t>(gettid()); }

}  // namespace

int callingThreadNice() {
  // getpriority() may rightly return -1, so only errno tells a failure apart.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, callingThreadID());
  return errno == 0 ? nice : 0;
}

void lowerCallingThread(int steps) {
  if (steps <= 0) return;
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, callingThreadID());
  if (errno != 0 || current >= kLowestPriority) return;
  // A refusal is ignored: the work still runs, only at the priority it had.
  (void)setpriority(PRIO_PROCESS, callingThreadID(), std::min(current + steps, kLowestPriority));
}

}  // namespace vx::ThreadPriority
