#pragma once
// The EGL display and context behind a GPUContext, shared by the objects made in it. Kept inside
// the backend: it names EGL.

#include <EGL/egl.h>
#include <GL/glcorearb.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::gpu {

class ContextCore {
 public:
  ContextCore(EGLDisplay display, EGLContext context) : display_(display), context_(context), owner_(std::this_thread::get_id()) {}
  ~ContextCore();

  bool isOwningThread() const { return std::this_thread::get_id() == owner_; }
  // Current on the owning thread, with deferred deletions done; false elsewhere.
  bool makeCurrent();
  // Runs `release` (GL deletions) now when on the owning thread, else at the next makeCurrent().
  void dispose(std::function<void()> release);

  GLuint sampler();
  GLuint uniformBuffer();

 private:
  EGLDisplay display_;
  EGLContext context_;
  std::thread::id owner_;
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  GLuint sampler_ = 0;
  GLuint uniforms_ = 0;
};

}  // namespace vx::gpu
