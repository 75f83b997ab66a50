#pragma once
// The programs of one frame shared out among renderers that draw it at once, each on a thread and
// context of its own. A software rasteriser (llvmpipe) compiles a program for the textures bound
// the first time a dispatch runs it, on the dispatching thread, and keeps it in the driver's
// shader cache on disk, where a context that asks later finds it in milliseconds rather than the
// tenth of a second or more a compile takes. The renderer whose picture is wanted runs every
// dispatch; helpers draw the same frame for nothing and run only the dispatches of programs no one
// has taken, leaving the rest: each program is compiled once, several at a time. Where the one
// that draws comes to a program a helper is compiling, it waits for that rather than compiling it
// too. All meet the programs in the same order, so the n-th helper to come leaves the first n it
// meets to those before it: the one that draws compiles the first, rather than waiting for a
// helper that reached it a moment sooner. Programs are named by their source
// (KernelSet::programKey), the same in every renderer.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vx {

class ProgramClaims {
 public:
  enum class Role { draws, helps };

  // Whether `who`, in `role`, runs this dispatch of `program`. The one that draws runs every
  // dispatch, once no helper is still compiling the program; a helper runs the dispatches of the
  // programs it took, and takes one that no one has unless it is among those it leaves.
  bool runs(const std::string& program, Role role, const void* who);
  // `who` ran its first dispatch of `program`: those waiting for it go on.
  void compiled(const std::string& program);
  // `who` is done with the frame (drawn, or failed): no one waits for a program it took any longer.
  void leave(const void* who);

  // Programs taken so far, by any of them (tests).
  std::size_t taken() const;

 private:
  struct Claim {
    std::string program;
    const void* who = nullptr;
    bool compiled = false;
  };
  struct Helper {
    const void* who = nullptr;
    // Programs it met so far, and how many of the first it leaves.
    std::size_t met = 0;
    std::size_t leaves = 0;
    std::string last;
  };
  Claim* find(const std::string& program);
  Helper& helper(const void* who);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Claim> claims_;
  std::vector<Helper> helpers_;
};

}  // namespace vx
