#pragma once
// A write to a socket or pipe whose reader has gone must fail with EPIPE, not end the application:
// the application's main ignores SIGPIPE before it starts anything.

namespace vx {

// Sets SIGPIPE to be ignored for the whole process (children started later get it back at its
// default through DetachedSpawn). Returns whether the disposition was set.
bool ignoreBrokenPipeSignal();

}  // namespace vx
