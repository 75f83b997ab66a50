#include "render/GPU/KernelSet.h"

#include <algorithm>

#include <fmt/format.h>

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
// The rows of the Y'CbCr conversion, and the units of the chroma planes.
constexpr int kToRedLocation = 3;
constexpr int kCbUnit = 3, kCrUnit = 4;

void bindPlanes(const gpu::GPUProgram& program, const ScreenPlanes& screen) {
  program.bindSampled(0, screen.luma);
  program.bindSampled(kCbUnit, screen.cb);
  program.bindSampled(kCrUnit, screen.cr);
  for (int i = 0; i < 3; ++i) program.setVec4(kToRedLocation + i, screen.conversion[static_cast<std::size_t>(i)]);
}

// The image units of the encoder's planes in every kernel that writes them.
constexpr int kLumaPlaneUnit = 5, kCbPlaneUnit = 6, kCrPlaneUnit = 7;
// The end of the picture to planes pass's area.
constexpr int kAreaRightLocation = 6, kAreaBottomLocation = 7;

CompositeVariant::Output outputFor(PlanarPicture::Format format) {
  return format == PlanarPicture::Format::yuv422p10 ? CompositeVariant::Output::planes422p10
                                                    : CompositeVariant::Output::planes420;
}

PixelArea intersected(const PixelArea& a, const PixelArea& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The whole blocks inside `area`.
PixelArea shrunkToBlocks(const PixelArea& area, const PixelArea& block) {
  if (area.isEmpty()) return {};
  const int bw = std::max(block.width, 1), bh = std::max(block.height, 1);
  const int x0 = (area.x + bw - 1) / bw * bw, y0 = (area.y + bh - 1) / bh * bh;
  const int x1 = (area.x + area.width) / bw * bw, y1 = (area.y + area.height) / bh * bh;
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

void KernelSet::bindOutputPlanes(const gpu::GPUProgram& program, const OutputPlanes& planes) {
  program.bindImage(kLumaPlaneUnit, planes.luma, gpu::ImageAccess::write);
  program.bindImage(kCbPlaneUnit, planes.cb, gpu::ImageAccess::write);
  program.bindImage(kCrPlaneUnit, planes.cr, gpu::ImageAccess::write);
}

void KernelSet::setPlanesAreaEnd(const gpu::GPUProgram& program, const PixelArea& area) {
  program.setInt(kAreaRightLocation, area.x + area.width);
  program.setInt(kAreaBottomLocation, area.y + area.height);
}

PixelArea KernelSet::blockOf(PlanarPicture::Format format) {
  return format == PlanarPicture::Format::yuv422p10 ? PixelArea{0, 0, 2, 1} : PixelArea{0, 0, 2, 2};
}

PixelArea KernelSet::toBlocks(const PixelArea& area, const PixelArea& block, int width, int height) {
  const PixelArea inside = intersected(area, PixelArea::whole(width, height));
  if (inside.isEmpty()) return {};
  const int bw = std::max(block.width, 1), bh = std::max(block.height, 1);
  const int x0 = inside.x / bw * bw, y0 = inside.y / bh * bh;
  const int x1 = std::min((inside.x + inside.width + bw - 1) / bw * bw, width);
  const int y1 = std::min((inside.y + inside.height + bh - 1) / bh * bh, height);
  return {x0, y0, x1 - x0, y1 - y0};
}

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
  if (!sources) set.context_ = &context;
  set.device_ = &context;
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

void KernelSet::run(const gpu::GPUProgram& program, std::span<const std::byte> record, const PixelArea& area,
                    const PixelArea& block) const {
  if (area.isEmpty()) return;
  program.use(record);
  program.setInt(kAreaXLocation, area.x);
  program.setInt(kAreaYLocation, area.y);
  const int bw = std::max(block.width, 1), bh = std::max(block.height, 1);
  const auto g = DispatchRule::groups((area.width + bw - 1) / bw, (area.height + bh - 1) / bh, program.localSizeX(),
                                      program.localSizeX() * program.localSizeY());
  program.dispatch(g.groupsX, g.groupsY);
}

const gpu::GPUProgram& KernelSet::specialised(const gpu::GPUProgram& general, std::string_view kernelFile,
                                              const std::string& defines) const {
  if (!context_) return general;
  std::string key = std::string(kernelFile) + '\n' + defines;
  if (auto found = specialised_.find(key); found != specialised_.end()) {
    return found->second.isValid() ? found->second : general;
  }
  if (specialised_.size() >= kMaxSpecialisedPrograms) specialised_.clear();
  auto compiled = gpu::GPUProgram::compile(
      *context_, ShaderSources::program(kernelFile, kExecutionWidth, kMaxThreads / kExecutionWidth, defines));
  gpu::GPUProgram& held = specialised_[std::move(key)];
  if (compiled) held = std::move(*compiled);
  return held.isValid() ? held : general;
}

const gpu::GPUProgram& KernelSet::compositeProgram(const std::optional<CompositeVariant>& variant) const {
  if (!variant) return composite_;
  return specialised(composite_, "composite.comp", variant->defines());
}

void KernelSet::selectPass(const gpu::GPUProgram& program, int pass) const {
  // A program made for one pass has no selector.
  if (&program == &region_) program.setInt(kPassLocation, pass);
}

const gpu::GPUProgram& KernelSet::regionProgram(int pass, std::int32_t mode) const {
  return specialised(region_, "regionEffect.comp", fmt::format("#define REGION_PASS {}\n#define REGION_MODE {}\n", pass, mode));
}

void KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest) const {
  composite(u, screen, background, dest, PixelArea::whole(dest.width(), dest.height()));
}

void KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest, const PixelArea& within) const {
  compositePasses(u, CompositeVariant::of(u, screen.width(), screen.height()), dest.width(), dest.height(),
                  {0, 0, 1, 1}, within, [&](const gpu::GPUProgram& program) {
                    program.bindSampled(0, screen);
                    program.bindImage(1, dest, gpu::ImageAccess::write);
                    program.bindSampled(2, background);
                  });
}

bool KernelSet::composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest) const {
  return composite(u, screen, background, dest, PixelArea::whole(dest.width(), dest.height()));
}

bool KernelSet::composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest, const PixelArea& within) const {
  std::optional<CompositeVariant> variant = CompositeVariant::of(u, screen.luma.width(), screen.luma.height());
  if (!variant) return false;
  variant->planes = true;
  // Both programs the passes may run, made (or found) before anything is drawn.
  if (!hasPrograms(*variant)) return false;
  compositePasses(u, variant, dest.width(), dest.height(), {0, 0, 1, 1}, within, [&](const gpu::GPUProgram& program) {
    bindPlanes(program, screen);
    program.bindImage(1, dest, gpu::ImageAccess::write);
    program.bindSampled(2, background);
  });
  return true;
}

bool KernelSet::hasPrograms(const CompositeVariant& variant) const {
  CompositeVariant inside = variant;
  inside.pictureOnly = true;
  return &compositeProgram(variant) != &composite_ && &compositeProgram(inside) != &composite_;
}

template <class BindScreen>
bool KernelSet::compositeToPlanes(const CompositeUniforms& u, std::optional<CompositeVariant> variant,
                                  const gpu::GPUTexture& background, const OutputPlanes& dest,
                                  const BindScreen& bindScreen) const {
  if (!variant) return false;
  variant->output = outputFor(dest.format);
  if (!hasPrograms(*variant)) return false;
  const int width = dest.luma.width(), height = dest.luma.height();
  compositePasses(u, variant, width, height, blockOf(dest.format), PixelArea::whole(width, height),
                  [&](const gpu::GPUProgram& program) {
                    bindScreen(program);
                    program.bindSampled(2, background);
                    bindOutputPlanes(program, dest);
                  });
  return true;
}

bool KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen, const gpu::GPUTexture& background,
                          const OutputPlanes& dest) const {
  return compositeToPlanes(u, CompositeVariant::of(u, screen.width(), screen.height()), background, dest,
                           [&](const gpu::GPUProgram& program) { program.bindSampled(0, screen); });
}

bool KernelSet::composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                          const OutputPlanes& dest) const {
  std::optional<CompositeVariant> variant = CompositeVariant::of(u, screen.luma.width(), screen.luma.height());
  if (variant) variant->planes = true;
  return compositeToPlanes(u, variant, background, dest,
                           [&](const gpu::GPUProgram& program) { bindPlanes(program, screen); });
}

bool KernelSet::toPlanes(const gpu::GPUTexture& picture, const OutputPlanes& dest, const PixelArea& area) const {
  if (!device_) return false;
  // From the embedded source even for a set of other sources: it is the output's own pass.
  auto& program = toPlanes_[dest.format == PlanarPicture::Format::yuv422p10 ? 1 : 0];
  if (!program) {
    auto compiled = gpu::GPUProgram::compile(
        *device_, ShaderSources::program("pictureToPlanes.comp", kExecutionWidth, kMaxThreads / kExecutionWidth,
                                         CompositeVariant::outputDefines(outputFor(dest.format))));
    program = compiled ? std::move(*compiled) : gpu::GPUProgram();
  }
  if (!program->isValid()) return false;
  const PixelArea block = blockOf(dest.format);
  const PixelArea blocks = toBlocks(area, block, picture.width(), picture.height());
  if (blocks.isEmpty()) return true;
  program->use({});
  program->bindImage(0, picture, gpu::ImageAccess::read);
  bindOutputPlanes(*program, dest);
  setPlanesAreaEnd(*program, blocks);
  run(*program, {}, blocks, block);
  return true;
}

bool KernelSet::convertPlanes(const ScreenPlanes& screen, const gpu::GPUTexture& dest) const {
  // Made the first time it is needed: most frames read their planes in the composite.
  if (!context_) return false;
  if (!planes_) {
    auto compiled = gpu::GPUProgram::compile(
        *context_, ShaderSources::program("planesToPicture.comp", kExecutionWidth, kMaxThreads / kExecutionWidth));
    planes_ = compiled ? std::move(*compiled) : gpu::GPUProgram();
  }
  if (!planes_->isValid()) return false;
  bindPlanes(*planes_, screen);
  planes_->bindImage(1, dest, gpu::ImageAccess::write);
  run(*planes_, {}, PixelArea::whole(dest.width(), dest.height()));
  return true;
}

template <class Bind>
void KernelSet::compositePasses(const CompositeUniforms& u, const std::optional<CompositeVariant>& variant, int width,
                                int height, const PixelArea& block, const PixelArea& within, const Bind& bind) const {
  const auto pass = [&](const gpu::GPUProgram& program, const PixelArea& area) {
    const PixelArea clipped = intersected(area, within);
    if (clipped.isEmpty()) return;
    bind(program);
    run(program, recordBytes(u), clipped, block);
  };
  // A thread that writes planes draws a whole block, so the interior ends on the block grid (its
  // pixels beyond that go to the bands, which draw any pixel right).
  const PixelArea interior =
      variant ? shrunkToBlocks(PassBounds::pictureInterior(u, width, height), block) : PixelArea{};
  if (interior.isEmpty()) {
    pass(compositeProgram(variant), PixelArea::whole(width, height));
    return;
  }
  // The picture alone where it covers everything, the whole kernel on the bands around it.
  CompositeVariant inside = *variant;
  inside.pictureOnly = true;
  pass(compositeProgram(inside), interior);
  const gpu::GPUProgram& around = compositeProgram(variant);
  const int right = interior.x + interior.width, bottom = interior.y + interior.height;
  pass(around, {0, 0, width, interior.y});
  pass(around, {0, bottom, width, height - bottom});
  pass(around, {0, interior.y, interior.x, interior.height});
  pass(around, {right, interior.y, width - right, interior.height});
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

void KernelSet::runRegion(int pass, const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& output,
                          const gpu::GPUTexture& across, const PixelArea& area) const {
  const gpu::GPUProgram& program = regionProgram(pass, u.mode);
  selectPass(program, pass);
  program.bindImage(0, input, gpu::ImageAccess::read);
  program.bindImage(1, output, gpu::ImageAccess::write);
  program.bindImage(2, across, gpu::ImageAccess::read);
  run(program, recordBytes(u), area);
}

void KernelSet::region(const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& output,
                       const PixelArea& area) const {
  runRegion(kSinglePass, u, input, output, input, area);
}

void KernelSet::regionBlur(const RegionUniforms& u, const gpu::GPUTexture& input, const gpu::GPUTexture& scratch,
                           const gpu::GPUTexture& output, const PixelArea& area) const {
  runRegion(kAcross, u, input, scratch, input, PassBounds::regionAcross(u, input.width(), input.height()));
  runRegion(kDown, u, input, output, scratch, area);
}

void KernelSet::copy(const gpu::GPUTexture& input, const gpu::GPUTexture& output, const PixelArea& area) const {
  runRegion(kCopy, RegionUniforms{}, input, output, input, area);
}

}  // namespace vx
