#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu/GPUProgram.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gpu/GPUContext.h"
#include "platform/gpu/egl/ContextCore.h"

namespace vx::gpu {

namespace {

std::string shaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::string programLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

GLenum imageFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::bgra8:
    case PixelFormat::bgra8Sampled:
      return GL_RGBA8;
    case PixelFormat::r8:
      return GL_R8;
    case PixelFormat::r16:
      return GL_R16;
    case PixelFormat::r16f:
      return GL_R16F;
    case PixelFormat::r32f:
      return GL_R32F;
    case PixelFormat::rgba32f:
      return GL_RGBA32F;
  }
  return GL_RGBA8;
}

}  // namespace

GPUProgram::GPUProgram(std::shared_ptr<ContextCore> core, unsigned name, int localX, int localY)
    : core_(std::move(core)), name_(name), localX_(localX), localY_(localY) {}

std::expected<GPUProgram, GPUError> GPUProgram::compile(GPUContext& context, std::string_view source) {
  if (!context.makeCurrent()) return std::unexpected(GPUError(GPUError::Kind::shaderCompilation, "wrong thread"));
  const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
  const GLchar* text = source.data();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::string log = shaderLog(shader);
    glDeleteShader(shader);
    return std::unexpected(GPUError(GPUError::Kind::shaderCompilation, std::move(log)));
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);
  glDeleteShader(shader);
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log = programLog(program);
    glDeleteProgram(program);
    return std::unexpected(GPUError(GPUError::Kind::shaderCompilation, std::move(log)));
  }
  GLint size[3] = {1, 1, 1};
  glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, size);
  return GPUProgram(context.core(), program, size[0], size[1]);
}

GPUProgram::GPUProgram(GPUProgram&& other) noexcept { *this = std::move(other); }

GPUProgram& GPUProgram::operator=(GPUProgram&& other) noexcept {
  if (this != &other) {
    release();
    core_ = std::move(other.core_);
    name_ = std::exchange(other.name_, 0);
    localX_ = other.localX_;
    localY_ = other.localY_;
  }
  return *this;
}

GPUProgram::~GPUProgram() { release(); }

void GPUProgram::release() {
  if (name_ && core_) {
    const GLuint name = name_;
    core_->dispose([name] { glDeleteProgram(name); });
  }
  name_ = 0;
  core_.reset();
}

void GPUProgram::use(std::span<const std::byte> record) const {
  glUseProgram(name_);
  const GLuint block = core_->uniformBuffer();
  if (!record.empty()) glNamedBufferSubData(block, 0, static_cast<GLsizeiptr>(record.size()), record.data());
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, block);
}

void GPUProgram::setInt(int location, int value) const { glProgramUniform1i(name_, location, value); }

void GPUProgram::setVec4(int location, const std::array<float, 4>& value) const {
  glProgramUniform4fv(name_, location, 1, value.data());
}

void GPUProgram::bindSampled(int unit, const GPUTexture& texture) const {
  if (!core_) return;
  glBindTextureUnit(static_cast<GLuint>(unit), texture.name());
  glBindSampler(static_cast<GLuint>(unit), core_->sampler());
}

void GPUProgram::bindImage(int unit, const GPUTexture& texture, ImageAccess access) const {
  if (!core_) return;
  const GLenum mode = access == ImageAccess::read ? GL_READ_ONLY : access == ImageAccess::write ? GL_WRITE_ONLY : GL_READ_WRITE;
  glBindImageTexture(static_cast<GLuint>(unit), texture.name(), 0, GL_FALSE, 0, mode, imageFormat(texture.format()));
}

void GPUProgram::dispatch(int groupsX, int groupsY) const {
  if (groupsX <= 0 || groupsY <= 0) return;
  glDispatchCompute(static_cast<GLuint>(groupsX), static_cast<GLuint>(groupsY), 1);
  glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);
}

int GPUProgram::uniformOffset(const std::string& name) const {
  const GLuint index = glGetProgramResourceIndex(name_, GL_UNIFORM, name.c_str());
  if (index == GL_INVALID_INDEX) return -1;
  const GLenum property = GL_OFFSET;
  GLint offset = -1;
  glGetProgramResourceiv(name_, GL_UNIFORM, index, 1, &property, 1, nullptr, &offset);
  return offset;
}

}  // namespace vx::gpu
