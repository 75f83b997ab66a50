#pragma once
// A point in the GPU's command stream: work queued before it is done once it has signalled. It
// may be waited for on another thread whose context shares with the one it was inserted in.

#include <expected>
#include <memory>

#include "platform/gpu/GPUError.h"

namespace vx::gpu {

class ContextCore;
class GPUContext;

class GPUFence {
 public:
  // Inserts a fence after everything queued so far and flushes.
  static GPUFence insert(GPUContext& context);

  GPUFence() = default;
  GPUFence(GPUFence&& other) noexcept;
  GPUFence& operator=(GPUFence&& other) noexcept;
  ~GPUFence();

  bool isSignalled() const;
  // Blocks until signalled; an error when the GPU does not get there.
  std::expected<void, GPUError> wait() const;

 private:
  std::shared_ptr<ContextCore> core_;
  void* sync_ = nullptr;
};

}  // namespace vx::gpu
