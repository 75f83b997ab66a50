// The programs of one frame shared out among the renderers drawing it: each program is compiled by
// the first to take it, the one that draws waits for a helper compiling one rather than compiling
// it again, and the n-th helper leaves the first n programs to those before it.

#include "render/GPU/ProgramClaims.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace vx {
namespace {

using Role = ProgramClaims::Role;

const int drawer = 0, firstHelper = 1, secondHelper = 2;

// Which of `programs`, met in that order, a helper runs.
std::vector<bool> helperRuns(ProgramClaims& claims, const void* who,
                             const std::vector<std::string>& programs) {
  std::vector<bool> runs;
  for (const std::string& program : programs) runs.push_back(claims.runs(program, Role::helps, who));
  return runs;
}

TEST(ProgramClaims, EachHelperLeavesTheProgramsBeforeItsOwnAndThoseTakenByAnother) {
  ProgramClaims claims;
  const std::vector<std::string> programs = {"interior", "edges", "surround", "camera"};
  // The first helper leaves the first program to the one that draws; the second leaves the first two.
  EXPECT_EQ(helperRuns(claims, &firstHelper, programs), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(helperRuns(claims, &secondHelper, programs), (std::vector<bool>{false, false, false, false}));
  // A program's dispatches one after another, and a later dispatch of a program it took, run.
  EXPECT_TRUE(claims.runs("edges", Role::helps, &firstHelper));
  EXPECT_TRUE(claims.runs("edges", Role::helps, &firstHelper));
  EXPECT_EQ(claims.taken(), 3u);
  // The one that draws takes the first program and runs the helper's once they are compiled.
  claims.leave(&firstHelper);
  for (const std::string& program : programs) EXPECT_TRUE(claims.runs(program, Role::draws, &drawer));
  EXPECT_EQ(claims.taken(), 4u);
}

TEST(ProgramClaims, TheOneThatDrawsWaitsForAHelperCompilingAProgramAndNoLonger) {
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves ? "the helper left the frame" : "the helper compiled the program");
    ProgramClaims claims;
    ASSERT_FALSE(claims.runs("interior", Role::helps, &firstHelper));
    ASSERT_TRUE(claims.runs("edges", Role::helps, &firstHelper));
    EXPECT_TRUE(claims.runs("interior", Role::draws, &drawer));
    auto edges = std::async(std::launch::async, [&] { return claims.runs("edges", Role::draws, &drawer); });
    EXPECT_EQ(edges.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    if (leaves) {
      claims.leave(&firstHelper);
    } else {
      claims.compiled("edges");
    }
    EXPECT_TRUE(edges.get());
    // A program nobody took is the drawer's at once.
    EXPECT_TRUE(claims.runs("camera", Role::draws, &drawer));
  }
}

}  // namespace
}  // namespace vx
