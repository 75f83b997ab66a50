#include "render/GPU/KernelSet.h"

#include "platform/gpu/GPUContext.h"
#include "render/GPU/DispatchRule.h"
#include "render/GPU/ShaderSources.h"

namespace vx {

namespace {
// The regionEffect kernel's pass selector (location 0 in its source).
constexpr int kPassLocation = 0;
constexpr int kSinglePass = 0, kAcross = 1, kDown = 2, kCopy = 3;
// The origin of the area a pass runs over (locations 1 and 2 in the shared source).
constexpr int kAreaXLocation = 1, kAreaYLocation = 2;
}  // namespace

std::expected<KernelSet, RenderError> KernelSet::compile(gpu::GPUContext& context, const SourceLookup& sources) {
  KernelSet set;
  const std::pair<const char*, gpu::GPUProgram*> kernels[] = {{"composite", &set.composite_},
                                                              {"cursorOverlay", &set.cursor_},
                                                              {"cameraOverlay", &set.camera_},
                                                              {"blitLayer", &set.blit_},
                                                              {"regionEffect", &set.region_}};
  for (const auto& [name, program] : kernels) {
    const std::string file = std::string(name) + ".comp";
    std::string source = sources ? sources(file) : ShaderSources::program(file, kExecutionWidth, kMaxThreads / kExecutionWidth);
    if (source.empty()) return std::unexpected(RenderError::missingFunction(name));
    auto compiled = gpu::GPUProgram::compile(context, source);
    if (!compiled) return std::unexpected(RenderError::shaderCompilation(compiled.error().detail()));
    *program = std::move(*compiled);
  }
  return set;
}

const gpu::GPUProgram* KernelSet::program(std::string_view kernel) const {
  if (kernel == "composite") return &composite_;
  if (kernel == "cursorOverlay") return &cursor_;
  if (kernel == "cameraOverlay") return &camera_;
  if (kernel == "blitLayer") return &blit_;
  if (kernel == "regionEffect") return &region_;
  return nullptr;
}

void KernelSet::run(const gpu::GPUProgram& program, std::span<const std::byte> record, const PixelArea& area) const {
  if (area.isEmpty()) return;
  program.use(record);
  program.setInt(kAreaXLocation, area.x);
  program.setInt(kAreaYLocation, area.y);
  const auto g = DispatchRule::groups(area.width, area.height, program.localSizeX(),
                                      program.localSizeX() * program.localSizeY());
  program.dispatch(g.groupsX, g.groupsY);
}

void KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest) const {
  composite_.bindSampled(0, screen);
  composite_.bindImage(1, dest, gpu::ImageAccess::write);
  composite_.bindSampled(2, background);
  run(composite_, recordBytes(u), PixelArea::whole(dest.width(), dest.height()));
}

void KernelSet::cursor(const CursorUniforms& u, const gpu::GPUTexture& dest, const PixelArea& area) const {
  cursor_.bindImage(0, dest, gpu::ImageAccess::readWrite);
  run(cursor_, recordBytes(u), area);
}

void KernelSet::camera(const CameraUniforms& u, const gpu::GPUTexture& camera, const gpu::GPUTexture& matte,
                       const gpu::GPUTexture& lut, const gpu::GPUTexture& dest, const PixelArea& area) const {
  camera_.bindSampled(0, camera);
  camera_.bindImage(1, dest, gpu::ImageAccess::readWrite);
  camera_.bindSampled(2, matte);
  camera_.bindSampled(3, lut);
  run(camera_, recordBytes(u), area);
}

void KernelSet::blit(const BlitUniforms& u, const gpu::GPUTexture& layer, const gpu::GPUTexture& dest,
                     const PixelArea& area) const {
  blit_.bindSampled(0, layer);
  blit_.bindImage(1, dest, gpu::ImageAccess::readWrite);
  run(blit_, recordBytes(u), area);
}

void KernelSet::region(const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& output,
                       const PixelArea& area) const {
  region_.setInt(kPassLocation, kSinglePass);
  region_.bindImage(0, input, gpu::ImageAccess::read);
  region_.bindImage(1, output, gpu::ImageAccess::write);
  region_.bindImage(2, input, gpu::ImageAccess::read);
  run(region_, recordBytes(u), area);
}

void KernelSet::regionBlur(const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& scratch,
                           const gpu::GPUTexture& output, const PixelArea& area) const {
  region_.setInt(kPassLocation, kAcross);
  region_.bindImage(0, input, gpu::ImageAccess::read);
  region_.bindImage(1, scratch, gpu::ImageAccess::write);
  region_.bindImage(2, input, gpu::ImageAccess::read);
  run(region_, recordBytes(u), PassBounds::regionAcross(u, input.width(), input.height()));
  region_.setInt(kPassLocation, kDown);
  region_.bindImage(0, input, gpu::ImageAccess::read);
  region_.bindImage(1, output, gpu::ImageAccess::write);
  region_.bindImage(2, scratch, gpu::ImageAccess::read);
  run(region_, recordBytes(u), area);
}

void KernelSet::copy(const gpu::GPUTexture& input, const gpu::GPUTexture& output, const PixelArea& area) const {
  region_.setInt(kPassLocation, kCopy);
  region_.bindImage(0, input, gpu::ImageAccess::read);
  region_.bindImage(1, output, gpu::ImageAccess::write);
  region_.bindImage(2, input, gpu::ImageAccess::read);
  run(region_, recordBytes(RegionUniforms{}), area);
}

}  // namespace vx
