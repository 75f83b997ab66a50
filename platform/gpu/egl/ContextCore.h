#pragma once
// The EGL display and context behind a GPUContext, shared by the objects made in it. Kept inside
// the backend: it names EGL.

#include <EGL/egl.h>
#include <GL/glcorearb.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::gpu {

class ContextCore : public std::enable_shared_from_this<ContextCore> {
 public:
  // `group` none: a share group of its own.
  ContextCore(EGLDisplay display, EGLContext context, std::shared_ptr<const void> group = nullptr)
      : display_(display),
        context_(context),
        owner_(std::this_thread::get_id()),
        group_(group ? std::move(group) : std::make_shared<int>(0)) {}
  ~ContextCore();

  bool isOwningThread() const { return std::this_thread::get_id() == owner_; }
  // Current on the owning thread, with deferred deletions done; false elsewhere.
  bool makeCurrent();
  // Readies the calling thread to use an object of this context: makes this context current on
  // its owner, or on another thread the context of the same share group current there. False when
  // the thread has none.
  bool makeCurrentForObject();

  EGLDisplay display() const { return display_; }
  EGLContext context() const { return context_; }
  const std::shared_ptr<const void>& group() const { return group_; }
  // Runs `release` (GL deletions) now when on the owning thread, else at the next makeCurrent().
  void dispose(std::function<void()> release);

  GLuint sampler();
  GLuint uniformBuffer();

 private:
  EGLDisplay display_;
  EGLContext context_;
  std::thread::id owner_;
  std::shared_ptr<const void> group_;
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  GLuint sampler_ = 0;
  GLuint uniforms_ = 0;
};

}  // namespace vx::gpu
