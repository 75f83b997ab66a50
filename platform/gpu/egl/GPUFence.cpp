#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu/GPUFence.h"

#include <GL/glcorearb.h>

#include <utility>

#include "platform/gpu/GPUContext.h"
#include "platform/gpu/egl/ContextCore.h"

namespace vx::gpu {

namespace {
// A frame that has not finished in this long has hung the GPU (llvmpipe draws 4K in well under it).
constexpr GLuint64 kWaitNanoseconds = 20'000'000'000ULL;
}  // namespace

GPUFence GPUFence::insert(GPUContext& context) {
  GPUFence fence;
  if (!context.makeCurrent()) return fence;
  fence.core_ = context.core();
  fence.sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  return fence;
}

GPUFence::GPUFence(GPUFence&& other) noexcept { *this = std::move(other); }

GPUFence& GPUFence::operator=(GPUFence&& other) noexcept {
  if (this != &other) {
    this->~GPUFence();
    core_ = std::move(other.core_);
    sync_ = std::exchange(other.sync_, nullptr);
  }
  return *this;
}

GPUFence::~GPUFence() {
  if (sync_ && core_) {
    auto* sync = static_cast<GLsync>(sync_);
    core_->dispose([sync] { glDeleteSync(sync); });
  }
  sync_ = nullptr;
  core_.reset();
}

bool GPUFence::isSignalled() const {
  if (!sync_ || !core_ || !core_->makeCurrentForObject()) return false;
  GLint status = GL_UNSIGNALED;
  glGetSynciv(static_cast<GLsync>(sync_), GL_SYNC_STATUS, 1, nullptr, &status);
  return status == GL_SIGNALED;
}

std::expected<void, GPUError> GPUFence::wait() const {
  if (!sync_ || !core_) return std::unexpected(GPUError(GPUError::Kind::gpuFailed, "no fence"));
  if (!core_->makeCurrentForObject())
    return std::unexpected(GPUError(GPUError::Kind::gpuFailed, "wrong thread"));
  const GLenum result = glClientWaitSync(static_cast<GLsync>(sync_), GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
  if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED) return {};
  return std::unexpected(GPUError(GPUError::Kind::gpuFailed, result == GL_TIMEOUT_EXPIRED ? "timed out" : "wait failed"));
}

}  // namespace vx::gpu
