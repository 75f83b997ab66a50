#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu/GPUTexture.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "platform/gpu/GPUContext.h"
#include "platform/gpu/egl/ContextCore.h"

namespace vx::gpu {

namespace {

struct GLFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
};

GLFormat glFormat(PixelFormat format) {
  switch (format) {
    case PixelFormat::bgra8:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case PixelFormat::bgra8Sampled:
      // Copied in and out as they are: the driver converts BGRA to its RGBA texels pixel by
      // pixel (on llvmpipe a 1080p picture takes 3.4 ms that way, 0.9 ms as a copy).
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case PixelFormat::r8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case PixelFormat::r16:
      return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
    case PixelFormat::r16f:
      return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case PixelFormat::r32f:
      return {GL_R32F, GL_RED, GL_FLOAT};
    case PixelFormat::rgba32f:
      return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
  }
  return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
}

// GL reports allocation failures through its error flag; a fresh error is taken as the failure.
bool glFailed() {
  bool failed = false;
  while (glGetError() != GL_NO_ERROR) failed = true;
  return failed;
}

// The memory `rows` rows `bytesPerRow` apart take, the last one only as long as `width` texels.
std::size_t rowsBytes(std::size_t rows, int width, int bytesPerRow, int pixel) {
  return static_cast<std::size_t>(bytesPerRow) * (rows - 1) + static_cast<std::size_t>(width) * static_cast<std::size_t>(pixel);
}

}  // namespace

int bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::bgra8:
    case PixelFormat::bgra8Sampled:
      return 4;
    case PixelFormat::r8:
      return 1;
    case PixelFormat::r16:
      return 2;
    case PixelFormat::r16f:
      return 2;
    case PixelFormat::r32f:
      return 4;
    case PixelFormat::rgba32f:
      return 16;
  }
  return 4;
}

GPUTexture::GPUTexture(std::shared_ptr<ContextCore> core, unsigned name, int width, int height, int depth,
                       PixelFormat format)
    : core_(std::move(core)), name_(name), width_(width), height_(height), depth_(depth), format_(format) {}

std::expected<GPUTexture, GPUError> GPUTexture::make2D(GPUContext& context, int width, int height, PixelFormat format) {
  if (!context.makeCurrent()) return std::unexpected(GPUError(GPUError::Kind::textureCreation, "wrong thread"));
  width = std::max(width, 1);
  height = std::max(height, 1);
  glFailed();
  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &name);
  glTextureStorage2D(name, 1, glFormat(format).internal, width, height);
  if (format == PixelFormat::bgra8Sampled) {
    const std::array<GLint, 4> swapped{GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
    glTextureParameteriv(name, GL_TEXTURE_SWIZZLE_RGBA, swapped.data());
  }
  if (name == 0 || glFailed()) {
    if (name) glDeleteTextures(1, &name);
    return std::unexpected(GPUError(GPUError::Kind::textureCreation, fmt::format("{}×{}", width, height)));
  }
  return GPUTexture(context.core(), name, width, height, 1, format);
}

std::expected<GPUTexture, GPUError> GPUTexture::make3D(GPUContext& context, int width, int height, int depth,
                                                       PixelFormat format) {
  if (!context.makeCurrent()) return std::unexpected(GPUError(GPUError::Kind::textureCreation, "wrong thread"));
  width = std::max(width, 1);
  height = std::max(height, 1);
  depth = std::max(depth, 1);
  glFailed();
  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_3D, 1, &name);
  glTextureStorage3D(name, 1, glFormat(format).internal, width, height, depth);
  if (name == 0 || glFailed()) {
    if (name) glDeleteTextures(1, &name);
    return std::unexpected(GPUError(GPUError::Kind::textureCreation, fmt::format("{}×{}×{}", width, height, depth)));
  }
  return GPUTexture(context.core(), name, width, height, depth, format);
}

GPUTexture::GPUTexture(GPUTexture&& other) noexcept { *this = std::move(other); }

GPUTexture& GPUTexture::operator=(GPUTexture&& other) noexcept {
  if (this != &other) {
    release();
    core_ = std::move(other.core_);
    name_ = std::exchange(other.name_, 0);
    width_ = other.width_;
    height_ = other.height_;
    depth_ = other.depth_;
    format_ = other.format_;
  }
  return *this;
}

GPUTexture::~GPUTexture() { release(); }

void GPUTexture::release() {
  if (name_ && core_) {
    const GLuint name = name_;
    core_->dispose([name] { glDeleteTextures(1, &name); });
  }
  name_ = 0;
  core_.reset();
}

std::expected<void, GPUError> GPUTexture::upload(std::span<const std::uint8_t> bytes, int bytesPerRow) {
  const int pixel = bytesPerPixel(format_);
  if (bytesPerRow <= 0) bytesPerRow = width_ * pixel;
  const std::size_t needed =
      rowsBytes(static_cast<std::size_t>(height_) * static_cast<std::size_t>(depth_), width_, bytesPerRow, pixel);
  if (!isValid() || bytesPerRow < width_ * pixel || bytesPerRow % pixel != 0 || bytes.size() < needed) {
    return std::unexpected(GPUError(GPUError::Kind::textureCreation, "the pixels do not fit the texture"));
  }
  if (!core_->makeCurrentForObject())
    return std::unexpected(GPUError(GPUError::Kind::textureCreation, "wrong thread"));
  glFailed();
  // Straight from the caller's memory, which GL has copied when the call returns: a staging
  // buffer would only add a copy (and, made per frame, an allocation) on the renderer's thread.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, bytesPerRow / pixel);
  const GLFormat f = glFormat(format_);
  if (depth_ > 1 || format_ == PixelFormat::rgba32f) {
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, height_);
    glTextureSubImage3D(name_, 0, 0, 0, 0, width_, height_, depth_, f.format, f.type, bytes.data());
  } else {
    glTextureSubImage2D(name_, 0, 0, 0, width_, height_, f.format, f.type, bytes.data());
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  if (glFailed()) return std::unexpected(GPUError(GPUError::Kind::textureCreation, "upload refused"));
  return {};
}

std::expected<void, GPUError> GPUTexture::upload(int x, int y, int width, int height,
                                                std::span<const std::uint8_t> bytes, int bytesPerRow) const {
  const int pixel = bytesPerPixel(format_);
  if (bytesPerRow <= 0) bytesPerRow = width * pixel;
  if (!holds(x, y, width, height, bytesPerRow, bytes.size()))
    return std::unexpected(GPUError(GPUError::Kind::textureCreation, "the pixels do not fit the texture"));
  if (!core_->makeCurrentForObject())
    return std::unexpected(GPUError(GPUError::Kind::textureCreation, "wrong thread"));
  glFailed();
  // Image stores of earlier dispatches into the texture land before these texels replace theirs.
  glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, bytesPerRow / pixel);
  const GLFormat f = glFormat(format_);
  glTextureSubImage2D(name_, 0, x, y, width, height, f.format, f.type, bytes.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (glFailed()) return std::unexpected(GPUError(GPUError::Kind::textureCreation, "upload refused"));
  return {};
}

std::size_t GPUTexture::byteSize() const {
  return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * static_cast<std::size_t>(depth_) *
         static_cast<std::size_t>(bytesPerPixel(format_));
}

bool GPUTexture::holds(int x, int y, int width, int height, int bytesPerRow, std::size_t bytes) const {
  const int pixel = bytesPerPixel(format_);
  if (!isValid() || depth_ > 1 || x < 0 || y < 0 || width <= 0 || height <= 0 || x > width_ - width ||
      y > height_ - height || bytesPerRow < width * pixel || bytesPerRow % pixel != 0)
    return false;
  return bytes >= rowsBytes(static_cast<std::size_t>(height), width, bytesPerRow, pixel);
}

std::expected<std::vector<std::uint8_t>, GPUError> GPUTexture::readBack() const {
  std::vector<std::uint8_t> bytes(isValid() ? byteSize() : 0);
  if (auto read = readBack(bytes); !read) return std::unexpected(read.error());
  return bytes;
}

std::expected<void, GPUError> GPUTexture::readBack(std::span<std::uint8_t> bytes) const {
  if (!isValid()) return std::unexpected(GPUError(GPUError::Kind::readBack, "no texture"));
  if (!core_->makeCurrentForObject())
    return std::unexpected(GPUError(GPUError::Kind::readBack, "wrong thread"));
  const std::size_t size = byteSize();
  if (bytes.size() < size) return std::unexpected(GPUError(GPUError::Kind::readBack, "too little memory"));
  glFailed();
  glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const GLFormat f = glFormat(format_);
  glGetTextureImage(name_, 0, f.format, f.type, static_cast<GLsizei>(size), bytes.data());
  if (glFailed()) return std::unexpected(GPUError(GPUError::Kind::readBack, "the driver refused"));
  if (glGetGraphicsResetStatus() != GL_NO_ERROR) return std::unexpected(GPUError(GPUError::Kind::readBack, "context lost"));
  return {};
}

std::expected<void, GPUError> GPUTexture::readBack(int x, int y, int width, int height,
                                                   std::span<std::uint8_t> into, int bytesPerRow) const {
  const int pixel = bytesPerPixel(format_);
  if (bytesPerRow <= 0) bytesPerRow = width * pixel;
  if (!holds(x, y, width, height, bytesPerRow, into.size()))
    return std::unexpected(GPUError(GPUError::Kind::readBack, "the rectangle does not fit"));
  const std::size_t needed = rowsBytes(static_cast<std::size_t>(height), width, bytesPerRow, pixel);
  if (!core_->makeCurrentForObject())
    return std::unexpected(GPUError(GPUError::Kind::readBack, "wrong thread"));
  glFailed();
  glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, bytesPerRow / pixel);
  const GLFormat f = glFormat(format_);
  glGetTextureSubImage(name_, 0, x, y, 0, width, height, 1, f.format, f.type, static_cast<GLsizei>(needed),
                       into.data());
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (glFailed()) return std::unexpected(GPUError(GPUError::Kind::readBack, "the driver refused"));
  if (glGetGraphicsResetStatus() != GL_NO_ERROR)
    return std::unexpected(GPUError(GPUError::Kind::readBack, "context lost"));
  return {};
}

}  // namespace vx::gpu
