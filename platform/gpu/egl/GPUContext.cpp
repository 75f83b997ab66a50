#define GL_GLEXT_PROTOTYPES 1
#define EGL_EGLEXT_PROTOTYPES 1
#include "platform/gpu/GPUContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <strings.h>

#include <array>
#include <cstdlib>
#include <fmt/format.h>

#include "platform/gpu/egl/ContextCore.h"

namespace vx::gpu {

namespace {

// The record of the largest kernel is 304 bytes; the block is sized with room to spare.
constexpr GLsizeiptr kUniformBlockBytes = 1024;

EGLDisplay surfacelessDisplay() {
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  return EGL_NO_DISPLAY;
}

EGLDisplay deviceDisplay() {
  auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  if (!queryDevices) return EGL_NO_DISPLAY;
  std::array<EGLDeviceEXT, 8> devices{};
  EGLint count = 0;
  if (!queryDevices(static_cast<EGLint>(devices.size()), devices.data(), &count)) return EGL_NO_DISPLAY;
  for (EGLint i = 0; i < count; ++i) {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<std::size_t>(i)], nullptr);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  }
  return EGL_NO_DISPLAY;
}

// Mesa's reading of a switch in the environment: "1", "true", "y" or "yes", in any case.
bool switchedOn(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return false;
  for (const char* on : {"1", "true", "y", "yes"}) {
    if (strcasecmp(value, on) == 0) return true;
  }
  return false;
}

// The context last made current on this thread: objects of its share group may be used here.
thread_local std::weak_ptr<ContextCore> currentOnThread;

}  // namespace

ContextCore::~ContextCore() {
  if (isOwningThread() && makeCurrent()) {
    if (sampler_) glDeleteSamplers(1, &sampler_);
    if (uniforms_) glDeleteBuffers(1, &uniforms_);
  }
  if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

bool ContextCore::makeCurrent() {
  if (!isOwningThread()) return false;
  if (eglGetCurrentContext() != context_ &&
      !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    return false;
  }
  currentOnThread = weak_from_this();
  std::vector<std::function<void()>> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(pending_);
  }
  for (auto& release : pending) release();
  return true;
}

bool ContextCore::makeCurrentForObject() {
  if (isOwningThread()) return makeCurrent();
  const auto here = currentOnThread.lock();
  return here && here->group_ == group_ && here->makeCurrent();
}

void ContextCore::dispose(std::function<void()> release) {
  if (isOwningThread() && makeCurrent()) {
    release();
    return;
  }
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(release));
}

GLuint ContextCore::sampler() {
  if (!sampler_) {
    glCreateSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  }
  return sampler_;
}

GLuint ContextCore::uniformBuffer() {
  if (!uniforms_) {
    glCreateBuffers(1, &uniforms_);
    glNamedBufferData(uniforms_, kUniformBlockBytes, nullptr, GL_STREAM_DRAW);
  }
  return uniforms_;
}

namespace {

std::expected<std::unique_ptr<GPUContext>, GPUError> makeContext(EGLDisplay display, EGLContext share,
                                                                 std::shared_ptr<const void> group) {
  if (!eglBindAPI(EGL_OPENGL_API)) return std::unexpected(GPUError(GPUError::Kind::noDevice, "no OpenGL API"));
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               4,
                               EGL_CONTEXT_MINOR_VERSION,
                               5,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, attributes);
  if (context == EGL_NO_CONTEXT) {
    return std::unexpected(GPUError(GPUError::Kind::noDevice, fmt::format("EGL error 0x{:x}", eglGetError())));
  }
  auto core = std::make_shared<ContextCore>(display, context, std::move(group));
  if (!core->makeCurrent()) return std::unexpected(GPUError(GPUError::Kind::noDevice, "the context would not start"));
  return GPUContext::adopt(std::move(core));
}

}  // namespace

std::unique_ptr<GPUContext> GPUContext::adopt(std::shared_ptr<ContextCore> core) {
  return std::unique_ptr<GPUContext>(new GPUContext(std::move(core)));
}

std::expected<std::unique_ptr<GPUContext>, GPUError> GPUContext::create(Display choice) {
  EGLDisplay display = choice == Display::apart ? deviceDisplay() : surfacelessDisplay();
  if (display == EGL_NO_DISPLAY) display = choice == Display::apart ? surfacelessDisplay() : deviceDisplay();
  if (display == EGL_NO_DISPLAY) return std::unexpected(GPUError(GPUError::Kind::noDevice, "no EGL display"));
  return makeContext(display, EGL_NO_CONTEXT, nullptr);
}

std::expected<std::unique_ptr<GPUContext>, GPUError> GPUContext::createShared(const GPUContext& with) {
  return makeContext(with.core_->display(), with.core_->context(), with.core_->group());
}

bool GPUContext::sharesCompiledPrograms() {
  return !switchedOn("MESA_SHADER_CACHE_DISABLE") && !switchedOn("MESA_GLSL_CACHE_DISABLE");
}

GPUContext::GPUContext(std::shared_ptr<ContextCore> core) : core_(std::move(core)) {}
GPUContext::~GPUContext() = default;

bool GPUContext::makeCurrent() { return core_->makeCurrent(); }
bool GPUContext::isOwningThread() const { return core_->isOwningThread(); }

std::string GPUContext::rendererName() const {
  if (!core_->makeCurrent()) return {};
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

bool GPUContext::takeErrors() {
  if (!core_->makeCurrent()) return true;
  bool failed = false;
  while (glGetError() != GL_NO_ERROR) failed = true;
  return failed;
}

void GPUContext::flush() {
  if (core_->makeCurrent()) glFlush();
}

std::expected<void, GPUError> GPUContext::finish() {
  if (!core_->makeCurrent()) return std::unexpected(GPUError(GPUError::Kind::gpuFailed, "wrong thread"));
  glFinish();
  if (glGetGraphicsResetStatus() != GL_NO_ERROR) return std::unexpected(GPUError(GPUError::Kind::gpuFailed, "context lost"));
  return {};
}

}  // namespace vx::gpu
