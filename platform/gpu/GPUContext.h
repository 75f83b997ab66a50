#pragma once
// A headless OpenGL 4.5 core context, owned by the one thread that made it. Every GL object of the
// layer belongs to one context; an object dropped on another thread is deleted by the owner the
// next time it makes the context current, so no GL call is ever made off the owning thread. A
// context made to share with another lets a second thread use the first one's textures and fences
// through a context of its own (uploads and read-backs beside the drawing).

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "platform/gpu/GPUError.h"

namespace vx::gpu {

class GPUContext;

// What the objects of a context share with it; outlives the context while objects remain.
class ContextCore;

class GPUContext {
 public:
  // Which display a context is made on. On a software rasteriser (llvmpipe) the contexts of one
  // display share its shader threads, which take the dispatches of all of them in the order they
  // came: the contexts whose work a person waits for are made apart from those of long jobs, so
  // that their dispatches never queue behind a long job's (nor run on threads made at its priority).
  enum class Display { common, apart };
  // A context on a surfaceless display (the device platform when that is missing), current on the
  // calling thread, which owns it from now on. `apart` takes the device platform's display first.
  static std::expected<std::unique_ptr<GPUContext>, GPUError> create(Display display = Display::common);
  // A context current on the calling thread (its owner from now on) that shares textures and
  // fences with `with`: on this thread they are used as if they were its own. Work of one context
  // is seen by the other once a fence after it has signalled. `with` may be in use on its own
  // thread meanwhile.
  static std::expected<std::unique_ptr<GPUContext>, GPUError> createShared(const GPUContext& with);
  // For the backend: a context around a core it has made.
  static std::unique_ptr<GPUContext> adopt(std::shared_ptr<ContextCore> core);
  ~GPUContext();
  GPUContext(const GPUContext&) = delete;
  GPUContext& operator=(const GPUContext&) = delete;

  // Makes the context current on the owning thread and deletes objects dropped elsewhere. False
  // on any other thread: the caller must not touch the GPU then.
  bool makeCurrent();
  bool isOwningThread() const;

  // Whether a program one context compiled is found by another (Mesa keeps what it compiles in
  // its shader cache on disk, unless told not to): several contexts may then compile a frame's
  // programs between them, each once.
  static bool sharesCompiledPrograms();

  // The renderer's name and version strings ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string rendererName() const;

  // Whether the driver refused a call since the last check (clears the record).
  bool takeErrors();

  // Hands queued work to the GPU without waiting.
  void flush();
  // Waits until every command so far has finished.
  std::expected<void, GPUError> finish();

  const std::shared_ptr<ContextCore>& core() const { return core_; }

 private:
  explicit GPUContext(std::shared_ptr<ContextCore> core);
  std::shared_ptr<ContextCore> core_;
};

}  // namespace vx::gpu
