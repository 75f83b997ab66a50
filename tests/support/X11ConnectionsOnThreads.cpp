// The X libraries keep the authority file's name in a buffer they make, unguarded, at a process's
// first connection: two threads connecting first at once make one each, and the leak checker then
// fails the whole program for the one that is lost. The test programs whose tests connect from
// several threads prepare it before their first test, as the application does before Qt starts.

#include <gtest/gtest.h>

#include "platform/display/x11/X11Desktop.h"

namespace vx::x11_connections_on_threads {

class Prepared final : public ::testing::Environment {
 public:
  void SetUp() override { prepareX11ConnectionsOnThreads(); }
};

// The test framework owns and runs it.
[[maybe_unused]] ::testing::Environment* const kPrepared = ::testing::AddGlobalTestEnvironment(new Prepared);

}  // namespace vx::x11_connections_on_threads
