#include "render/Export/PlanarConversion.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/GPUContext.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/ShaderSources.h"

namespace vx {

namespace {

constexpr int kGroup = 8;
// Pictures kept for reuse: as many as the writer holds at once and one more.
constexpr std::size_t kMaxIdlePictures = 4;

// BT.709: luma weights, and the chroma scales that take B − Y' and R − Y' to ±0.5.
constexpr double kR = 0.2126, kG = 0.7152, kB = 0.0722;
constexpr double kCb = 1.8556, kCr = 1.5748;

// Limited range on a scale of `levels` steps: luma from 16/256 of it over 219/256, chroma
// 224/256 about the middle.
struct Scale {
  double lumaFloor, lumaSpan, chromaMiddle, chromaSpan, top;
};
constexpr Scale k8Bit{16, 219, 128, 224, 255};
constexpr Scale k10Bit{64, 876, 512, 896, 1023};

std::array<double, 3> codes(std::uint8_t r, std::uint8_t g, std::uint8_t b, const Scale& s) {
  const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
  const double y = kR * rf + kG * gf + kB * bf;
  return {s.lumaFloor + s.lumaSpan * y, s.chromaMiddle + s.chromaSpan * (bf - y) / kCb,
          s.chromaMiddle + s.chromaSpan * (rf - y) / kCr};
}

long stored(double value, double top) { return std::clamp(std::lround(value), 0L, static_cast<long>(top)); }

CompositeVariant::Output outputOf(PlanarPicture::Format format) {
  return format == PlanarPicture::Format::yuv422p10 ? CompositeVariant::Output::planes422p10
                                                    : CompositeVariant::Output::planes420;
}

gpu::PixelFormat texelFormat(PlanarPicture::Format format) {
  return format == PlanarPicture::Format::yuv422p10 ? gpu::PixelFormat::r16 : gpu::PixelFormat::r8;
}

}  // namespace

std::array<std::uint8_t, 3> PlanarConversion::reference(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto c = codes(r, g, b, k8Bit);
  return {static_cast<std::uint8_t>(stored(c[0], k8Bit.top)),
          static_cast<std::uint8_t>(stored(c[1], k8Bit.top)),
          static_cast<std::uint8_t>(stored(c[2], k8Bit.top))};
}

std::array<std::uint16_t, 3> PlanarConversion::reference10(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const auto c = codes(r, g, b, k10Bit);
  return {static_cast<std::uint16_t>(stored(c[0], k10Bit.top)),
          static_cast<std::uint16_t>(stored(c[1], k10Bit.top)),
          static_cast<std::uint16_t>(stored(c[2], k10Bit.top))};
}

std::expected<PlanarConversion, RenderError> PlanarConversion::make(gpu::GPUContext& context,
                                                                    PlanarPicture::Format format) {
  return PlanarConversion(context, format);
}

std::expected<const gpu::GPUProgram*, RenderError> PlanarConversion::program() {
  if (!program_) {
    auto compiled = gpu::GPUProgram::compile(
        *context_, ShaderSources::program("pictureToPlanes.comp", kGroup, kGroup,
                                          CompositeVariant::outputDefines(outputOf(format_))));
    if (!compiled) return std::unexpected(RenderError::shaderCompilation(compiled.error().message()));
    program_ = std::move(*compiled);
  }
  return &*program_;
}

std::expected<OutputPlanes, RenderError> PlanarConversion::planes(int width, int height) {
  if (!context_->makeCurrent()) return std::unexpected(RenderError::noGPUDevice());
  const int chromaWidth = PlanarPicture::chromaWidth(format_, width);
  const int chromaHeight = PlanarPicture::chromaHeight(format_, height);
  const int sides[3][2] = {{width, height}, {chromaWidth, chromaHeight}, {chromaWidth, chromaHeight}};
  for (int i = 0; i < 3; ++i) {
    auto& plane = planes_[static_cast<std::size_t>(i)];
    if (plane && plane->width() == sides[i][0] && plane->height() == sides[i][1]) continue;
    auto made = gpu::GPUTexture::make2D(*context_, sides[i][0], sides[i][1], texelFormat(format_));
    if (!made) return std::unexpected(RenderError::textureCreation());
    plane = std::move(*made);
  }
  return OutputPlanes{format_, *planes_[0], *planes_[1], *planes_[2]};
}

std::expected<std::shared_ptr<PlanarPicture>, RenderError> PlanarConversion::convert(
    const gpu::GPUTexture& picture) {
  if (auto drawn = draw(picture); !drawn) return std::unexpected(drawn.error());
  return readPlanes();
}

std::expected<void, RenderError> PlanarConversion::draw(const gpu::GPUTexture& picture) {
  if (!picture.isValid() || picture.format() != gpu::PixelFormat::bgra8)
    return std::unexpected(RenderError::textureCreation());
  const int width = picture.width(), height = picture.height();
  auto target = planes(width, height);
  if (!target) return std::unexpected(target.error());
  auto compiled = program();
  if (!compiled) return std::unexpected(compiled.error());
  const gpu::GPUProgram& pass = **compiled;
  context_->takeErrors();
  pass.use({});
  pass.bindImage(0, picture, gpu::ImageAccess::read);
  KernelSet::bindOutputPlanes(pass, *target);
  KernelSet::setPlanesAreaEnd(pass, PixelArea::whole(width, height));
  const PixelArea block = KernelSet::blockOf(format_);
  const int blocksX = (width + block.width - 1) / block.width,
            blocksY = (height + block.height - 1) / block.height;
  pass.dispatch((blocksX + kGroup - 1) / kGroup, (blocksY + kGroup - 1) / kGroup);
  if (context_->takeErrors()) return std::unexpected(RenderError::readBack());
  return {};
}

std::shared_ptr<PlanarPicture> PlanarConversion::picture(int width, int height) {
  return recycledPicture(width, height);
}

void PlanarConversion::sharePicturesWith(PlanarConversion& other) {
  if (shelf_ == other.shelf_) return;
  {
    std::lock_guard lock(other.shelf_->mutex);
    ++other.shelf_->sharers;
  }
  shelf_ = other.shelf_;
}

std::shared_ptr<PlanarPicture> PlanarConversion::recycledPicture(int width, int height) {
  std::unique_ptr<PlanarPicture> picture;
  {
    std::lock_guard lock(shelf_->mutex);
    while (!shelf_->idle.empty() && !picture) {
      picture = std::move(shelf_->idle.back());
      shelf_->idle.pop_back();
      // A picture of another size is let go.
      if (picture->width != width || picture->height != height) picture.reset();
    }
  }
  if (!picture) picture = std::make_unique<PlanarPicture>(PlanarPicture::make(format_, width, height));
  std::weak_ptr<Shelf> shelf = shelf_;
  return std::shared_ptr<PlanarPicture>(picture.release(), [shelf](PlanarPicture* returned) {
    std::unique_ptr<PlanarPicture> owned(returned);
    if (auto home = shelf.lock()) {
      std::lock_guard lock(home->mutex);
      if (home->idle.size() < kMaxIdlePictures * home->sharers) home->idle.push_back(std::move(owned));
    }
  });
}

std::expected<std::shared_ptr<PlanarPicture>, RenderError> PlanarConversion::readPlanes() {
  if (!planes_[0]) return std::unexpected(RenderError::readBack());
  auto out = recycledPicture(planes_[0]->width(), planes_[0]->height());
  for (std::size_t i = 0; i < 3; ++i) {
    // Tightly packed rows, as the planes' textures hold them.
    if (!planes_[i]->readBack(out->planes[i])) return std::unexpected(RenderError::readBack());
  }
  return out;
}

}  // namespace vx
