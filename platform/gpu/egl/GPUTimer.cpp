#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu/GPUTimer.h"

#include <GL/glcorearb.h>

#include "platform/gpu/GPUContext.h"
#include "platform/gpu/egl/ContextCore.h"

namespace vx::gpu {

GPUTimer::GPUTimer(GPUContext& context) : core_(context.core()) {
  if (core_->makeCurrent()) glCreateQueries(GL_TIME_ELAPSED, 1, &query_);
}

GPUTimer::~GPUTimer() {
  if (query_) {
    const GLuint query = query_;
    core_->dispose([query] { glDeleteQueries(1, &query); });
  }
}

void GPUTimer::begin() {
  if (query_ && core_->makeCurrent()) glBeginQuery(GL_TIME_ELAPSED, query_);
}

void GPUTimer::end() {
  if (query_ && core_->makeCurrent()) {
    glEndQuery(GL_TIME_ELAPSED);
    measured_ = true;
  }
}

std::optional<std::uint64_t> GPUTimer::nanoseconds() const {
  if (!measured_ || !core_->makeCurrent()) return std::nullopt;
  GLuint64 value = 0;
  glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &value);
  return value;
}

}  // namespace vx::gpu
