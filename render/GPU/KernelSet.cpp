#include "render/GPU/KernelSet.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/gpu/GPUContext.h"
#include "render/GPU/DispatchRule.h"
#include "render/GPU/OverlayRow.h"
#include "render/GPU/ShaderSources.h"
#include "render/GPU/SurroundPlanes.h"

namespace vx {

namespace {
// The regionEffect kernel's pass selector (location 0 in its source).
constexpr int kPassLocation = 0;
constexpr int kSinglePass = 0, kAcross = 1, kDown = 2, kCopy = 3, kCopySwapped = 4;
// The origin of the area a pass runs over (locations 1 and 2 in the shared source).
constexpr int kAreaXLocation = 1, kAreaYLocation = 2;
// The rows of the Y'CbCr conversion, and the units of the chroma planes.
constexpr int kToRedLocation = 3;
constexpr int kCbUnit = 3, kCrUnit = 4;

// The composite's rectangles of one dispatch (`parts` in its source), where their groups start and
// how many there are across each (`partStart`, `partAcross`), and the kept surround's unit.
constexpr int kPartsLocation = 16;
constexpr int kPartStartLocation = 48, kPartAcrossLocation = 57;
constexpr int kKeptUnit = 5;
// A composite over at most this share of the picture (the area under the pointer) runs the frame's
// whole program in one dispatch: on a software rasteriser a dispatch costs more than the cheaper
// programs of the interior and the surround save on so few pixels.
constexpr double kSmallAreaShare = 1.0 / 16;
// A dispatch over several rectangles runs its groups in rows of this many.
constexpr int kPartGroupsPerRow = 1024;

// The composite's background colours in linear light (`bgLight` in its source).
constexpr int kBackgroundLightLocation = 12;

float linearLight(float c) {
  return c <= 0.04045f ? c / 12.92f : static_cast<float>(std::pow((c + 0.055) / 1.055, 2.4));
}

void setBackgroundLight(const gpu::GPUProgram& program, const CompositeUniforms& u) {
  int location = kBackgroundLightLocation;
  for (const Float4& c : {u.bgColor0, u.bgColor1, u.bgColor2, u.bgColor3}) {
    program.setVec4(location++, {linearLight(c.x), linearLight(c.y), linearLight(c.z), 1});
  }
}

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

// A thread for each `block` of pixels of `area`, the program in use; `oneGroup`: the first work
// group alone (a helper compiling the program, whose pixels nobody sees).
void dispatchBlocks(const gpu::GPUProgram& program, const PixelArea& area, const PixelArea& block,
                    bool oneGroup) {
  program.setInt(kAreaXLocation, area.x);
  program.setInt(kAreaYLocation, area.y);
  const int bw = std::max(block.width, 1), bh = std::max(block.height, 1);
  const auto g = DispatchRule::groups((area.width + bw - 1) / bw, (area.height + bh - 1) / bh, program.localSizeX(),
                                      program.localSizeX() * program.localSizeY());
  if (oneGroup) return program.dispatch(1, 1);
  program.dispatch(g.groupsX, g.groupsY);
}

// The interior's middle alone: its sides beside the rounded corners, a few pixels wide, are drawn
// by the pass around it. On a software rasteriser each dispatch costs more than those pixels cost
// the whole kernel.
PassBounds::PictureInterior middleOnly(PassBounds::PictureInterior interior) {
  interior.left = {};
  interior.right = {};
  return interior;
}

// The interior's cross on the block grid: each part shrunk to the whole blocks inside it, the
// sides reaching the middle's new edges (pixels the middle held) so that the cross stays whole.
// Beyond this share of the interior drawn again by the program, the CPU does not draw it first.
constexpr double kMostRedrawnShare = 0.5;

// The canvas pixels whose composite may read a texel of `texels` (the sharpening reads from the
// texel before a pixel's cell to two after it, the motion blur's taps up to half its vector either
// side of the pixel's point): where the picture's point for them falls, as the kernel maps canvas
// points to it, run backwards; to the canvas's edge where the texels reach the picture's, beyond
// which the kernel holds every point on the edge.
PixelArea canvasReading(const CompositeUniforms& u, const PixelArea& texels, int texelsAcross, int texelsDown,
                        int width, int height) {
  const double zoom = std::max(static_cast<double>(u.zoomScale), 0.0001);
  const bool blurs = u.blurStrength > 0.001f && u.blurTaps > 1;
  const auto axis = [&](double first, double end, int count, double cropOrigin, double cropSize,
                        double centre, double origin, double size, int canvas, double blur) {
    const double reach = 2.5 + (blurs ? std::abs(blur) * 0.5 / zoom * cropSize * count : 0.0);
    const auto toCanvas = [&](double texel) {
      const double s = ((texel / count) - cropOrigin) / cropSize;
      return origin + ((s - centre) * zoom + 0.5) * size;
    };
    double a = toCanvas(first - reach), b = toCanvas(end + reach);
    if (first - reach <= 0) a = 0;
    if (end + reach >= count) b = canvas;
    return std::pair{a, b};
  };
  const auto [x0, x1] = axis(texels.x, texels.x + texels.width, texelsAcross, u.cropOrigin.x, u.cropSize.x,
                             u.zoomCenter.x, u.contentOrigin.x, u.contentSize.x, width, u.blurVector.x);
  const auto [y0, y1] = axis(texels.y, texels.y + texels.height, texelsDown, u.cropOrigin.y, u.cropSize.y,
                             u.zoomCenter.y, u.contentOrigin.y, u.contentSize.y, height, u.blurVector.y);
  return PassBounds::covering(x0, y0, x1, y1, width, height);
}

// Whether the pointer's passes and the layers stay away from the pixels the program draws again
// over the interior, and one of them reaches its middle: the CPU can then draw them there with it.
bool pointerOverMiddle(const PointerOverInterior& over, const PassBounds::PictureInterior& interior,
                       std::span<const PixelArea> redrawn, const PixelArea& block, int width, int height) {
  std::vector<PixelArea> areas;
  for (const CursorUniforms& pass : over.passes) areas.push_back(PassBounds::cursor(pass, width, height));
  for (const LayerPixels::Layer& layer : over.layers)
    areas.push_back(PassBounds::blit(layer.u, width, height));
  bool reaches = false;
  for (const PixelArea& shown : areas) {
    const PixelArea area = KernelSet::toBlocks(shown, block, width, height);
    if (area.isEmpty()) continue;
    reaches = reaches || !intersected(area, interior.middle).isEmpty();
    for (const PixelArea& other : redrawn) {
      if (!intersected(area, other).isEmpty()) return false;
    }
  }
  return reaches;
}

PassBounds::PictureInterior interiorInBlocks(const PassBounds::PictureInterior& interior, const PixelArea& block) {
  PassBounds::PictureInterior shrunk;
  shrunk.middle = shrunkToBlocks(interior.middle, block);
  if (shrunk.middle.isEmpty()) return {};
  const PixelArea& m = shrunk.middle;
  if (!interior.left.isEmpty()) {
    const PixelArea& l = interior.left;
    shrunk.left = shrunkToBlocks({l.x, l.y, m.x - l.x, l.height}, block);
  }
  if (!interior.right.isEmpty()) {
    const PixelArea& r = interior.right;
    const int middleRight = m.x + m.width, end = r.x + r.width;
    shrunk.right = shrunkToBlocks({middleRight, r.y, end - middleRight, r.height}, block);
  }
  return shrunk;
}
}  // namespace

void KernelSet::bindOutputPlanes(const gpu::GPUProgram& program, const OutputPlanes& planes) {
  program.bindImage(kLumaPlaneUnit, planes.luma, gpu::ImageAccess::write);
  program.bindImage(kCbPlaneUnit, planes.cb, gpu::ImageAccess::write);
  program.bindImage(kCrPlaneUnit, planes.cr, gpu::ImageAccess::write);
}

bool KernelSet::storeCPUPlanes(const OutputPlanes& dest, const PixelArea& blocks,
                               const InteriorPlanes::Planes& planes) {
  if (dest.memory) return dest.memory->store(blocks, planes);
  const int half = blocks.width / 2;
  return dest.luma.upload(blocks.x, blocks.y, blocks.width, blocks.height, planes.luma) &&
         dest.cb.upload(blocks.x / 2, blocks.y / 2, half, blocks.height / 2, planes.cb) &&
         dest.cr.upload(blocks.x / 2, blocks.y / 2, half, blocks.height / 2, planes.cr);
}

bool KernelSet::drawCPUPlanes(const OutputPlanes& dest, const PixelArea& blocks, InteriorPlanes::Planes& own,
                              const DrawPlanes& draw) {
  if (dest.memory) {
    const std::optional<InteriorPlanes::Window> into = dest.memory->window(blocks);
    return into && draw(*into);
  }
  return draw(own.resize(blocks.width, blocks.height)) && storeCPUPlanes(dest, blocks, own);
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

bool KernelSet::hasMade(const CompositeVariant& variant) const {
  return specialised_.contains("composite.comp\n" + variant.defines());
}

std::string KernelSet::programKey(const gpu::GPUProgram& program) const {
  for (const auto& [key, held] : specialised_) {
    if (&held == &program) return key;
  }
  for (const auto& [name, held] : {std::pair{"composite", &composite_}, std::pair{"cursorOverlay", &cursor_},
                                   std::pair{"cameraOverlay", &camera_}, std::pair{"blitLayer", &blit_},
                                   std::pair{"regionEffect", &region_}}) {
    if (held == &program) return std::string(name) + ".comp\n";
  }
  if (planes_ && &*planes_ == &program) return "planesToPicture.comp\n";
  for (int i = 0; i < 2; ++i) {
    if (toPlanes_[i] && &*toPlanes_[i] == &program) return fmt::format("pictureToPlanes.comp\n{}", i);
  }
  return {};
}

void KernelSet::shareCompiles(ProgramClaims* claims, ProgramClaims::Role role) const {
  if (claims_ && claims_ != claims) claims_->leave(this);
  claims_ = claims;
  claimsRole_ = role;
}

bool KernelSet::claimsDispatch(const gpu::GPUProgram& program) const {
  if (!claims_) return true;
  return &program != &left_ && claims_->runs(programKey(program), claimsRole_, this);
}

void KernelSet::dispatched(const gpu::GPUProgram& program) const {
  if (claims_) claims_->compiled(programKey(program));
  if (!ran_.insert(&program).second) return;
  std::string key = programKey(program);
  ranKeys_.insert(key);
  firstRuns_.push_back(std::move(key));
}

std::vector<std::string> KernelSet::programsFirstRunSince(std::uint64_t count) const {
  if (count >= firstRuns_.size()) return {};
  return {firstRuns_.begin() + static_cast<std::ptrdiff_t>(count), firstRuns_.end()};
}

void KernelSet::run(const gpu::GPUProgram& program, std::span<const std::byte> record, const PixelArea& area,
                    const PixelArea& block) const {
  if (area.isEmpty() || !claimsDispatch(program)) return;
  program.use(record);
  dispatchBlocks(program, area, block, helps());
  dispatched(program);
}

void KernelSet::runCompositeArea(const gpu::GPUProgram& program, const CompositeUniforms& u, const PixelArea& area,
                                 const PixelArea& block) const {
  if (area.isEmpty() || !claimsDispatch(program)) return;
  program.use(recordBytes(u));
  setBackgroundLight(program, u);
  dispatchBlocks(program, area, block, helps());
  dispatched(program);
}

const gpu::GPUProgram& KernelSet::specialised(const gpu::GPUProgram& general, std::string_view kernelFile,
                                              const std::string& defines) const {
  if (!context_) return general;
  std::string key = std::string(kernelFile) + '\n' + defines;
  if (auto found = specialised_.find(key); found != specialised_.end()) {
    return found->second.isValid() ? found->second : general;
  }
  // A helper compiles none of the programs it leaves to others, not even their source: it runs
  // no dispatch of them.
  if (claims_ && claimsRole_ == ProgramClaims::Role::helps && !claims_->runs(key, claimsRole_, this))
    return left_;
  auto compiled = gpu::GPUProgram::compile(
      *context_, ShaderSources::program(kernelFile, kExecutionWidth, kMaxThreads / kExecutionWidth, defines));
  gpu::GPUProgram& held = specialised_[std::move(key)];
  if (compiled) held = std::move(*compiled);
  return held.isValid() ? held : general;
}

void KernelSet::keepSpecialisedWithinCap() const {
  if (specialised_.size() < kMaxSpecialisedPrograms) return;
  // Their addresses may be taken by the programs made next.
  for (const auto& [key, program] : specialised_) {
    ran_.erase(&program);
    ranKeys_.erase(key);
  }
  specialised_.clear();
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

void KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen,
                          const gpu::GPUTexture& background, const gpu::GPUTexture& dest, BandCache* bands,
                          const PixelBuffer* screenPixels) const {
  composite(u, screen, background, dest, PixelArea::whole(dest.width(), dest.height()), bands, screenPixels);
}

void KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen,
                          const gpu::GPUTexture& background, const gpu::GPUTexture& dest,
                          const PixelArea& within, BandCache* bands, const PixelBuffer* screenPixels) const {
  keepSpecialisedWithinCap();
  // Pixels of another size than the texture's are not what it holds.
  if (screenPixels && (screenPixels->width != screen.width() || screenPixels->height != screen.height()))
    screenPixels = nullptr;
  compositePasses(
      u, CompositeVariant::of(u, screen.width(), screen.height()), background, dest, within, bands,
      [&](const gpu::GPUProgram& program) { program.bindSampled(0, screen); }, screenPixels);
}

bool KernelSet::composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest, BandCache* bands) const {
  return composite(u, screen, background, dest, PixelArea::whole(dest.width(), dest.height()), bands);
}

bool KernelSet::composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                          const gpu::GPUTexture& dest, const PixelArea& within, BandCache* bands) const {
  keepSpecialisedWithinCap();
  std::optional<CompositeVariant> variant = CompositeVariant::of(u, screen.luma.width(), screen.luma.height());
  if (!variant) return false;
  variant->planes = true;
  // The programs that read the planes, made (or found) before anything is drawn.
  if (!hasPrograms(*variant, u, dest.width(), dest.height())) return false;
  compositePasses(u, variant, background, dest, within, bands,
                  [&](const gpu::GPUProgram& program) { bindPlanes(program, screen); });
  return true;
}

bool KernelSet::hasPrograms(const CompositeVariant& variant, const CompositeUniforms& u, int width,
                            int height) const {
  if (&compositeProgram(variant) == &composite_) return false;
  const PassBounds::PictureInterior interior = middleOnly(PassBounds::pictureInterior(u, width, height));
  return interior.isEmpty() || &compositeProgram(variant.recordingOnly(u, interior.bounds())) != &composite_;
}

template <class BindScreen>
bool KernelSet::compositeToPlanes(const CompositeUniforms& u, std::optional<CompositeVariant> variant,
                                  const gpu::GPUTexture& background, const OutputPlanes& dest,
                                  BandCache* bands, const BindScreen& bindScreen,
                                  const PixelBuffer* screenPixels, std::span<const PixelArea> changed,
                                  PointerOverInterior* pointer,
                                  const std::function<void()>& readsChanged) const {
  keepSpecialisedWithinCap();
  if (!variant) return false;
  variant->output = outputFor(dest.format);
  const int width = dest.luma.width(), height = dest.luma.height();
  // The general program writes a BGRA picture only: every pass needs a program of its own.
  if (&compositeProgram(variant) == &composite_) return false;
  compositePlanesPasses(
      u, *variant, width, height, blockOf(dest.format), background, bands,
      [&](const gpu::GPUProgram& program, bool readsRecording, std::span<const PixelArea> areas) {
        if (readsRecording) bindScreen(program, areas);
        program.bindSampled(2, background);
        bindOutputPlanes(program, dest);
      },
      dest, screenPixels, changed, pointer, readsChanged);
  return true;
}

bool KernelSet::composite(const CompositeUniforms& u, const gpu::GPUTexture& screen,
                          const gpu::GPUTexture& background, const OutputPlanes& dest, BandCache* bands,
                          const PixelBuffer* screenPixels, std::span<const PixelArea> changed,
                          PointerOverInterior* pointer, const ChangedTexture& withChanges,
                          const ScreenReading& readsScreen) const {
  // Pixels of another size than the texture's are not what it holds.
  if (screenPixels && (screenPixels->width != screen.width() || screenPixels->height != screen.height()))
    screenPixels = nullptr;
  const gpu::GPUTexture* sampled = &screen;
  std::function<void()> readsChanged;
  if (withChanges) {
    readsChanged = [&] {
      if (const gpu::GPUTexture* made = withChanges()) sampled = made;
    };
    // Without the pixels every pass reads the texture, changes and all.
    if (!screenPixels) readsChanged();
  }
  return compositeToPlanes(
      u, CompositeVariant::of(u, screen.width(), screen.height()), background, dest, bands,
      [&](const gpu::GPUProgram& program, std::span<const PixelArea> areas) {
        if (sampled == &screen && readsScreen) {
          for (const PixelArea& area : areas)
            readsScreen(PassBounds::recordingTexels(u, area, screen.width(), screen.height()));
        }
        program.bindSampled(0, *sampled);
      },
      screenPixels, changed, pointer, readsChanged);
}

bool KernelSet::composite(const CompositeUniforms& u, const ScreenPlanes& screen, const gpu::GPUTexture& background,
                          const OutputPlanes& dest, BandCache* bands) const {
  std::optional<CompositeVariant> variant = CompositeVariant::of(u, screen.luma.width(), screen.luma.height());
  if (variant) variant->planes = true;
  return compositeToPlanes(
      u, variant, background, dest, bands,
      [&](const gpu::GPUProgram& program, std::span<const PixelArea>) { bindPlanes(program, screen); });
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
  if (dest.memory) dest.memory->drawnOnGPU(blocks);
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

void KernelSet::runComposite(const gpu::GPUProgram& program, const CompositeUniforms& u,
                             std::span<const PixelArea> parts) const {
  int groups = 0;
  std::array<int, 4 * kMaxParts> bounds{};
  std::array<int, kMaxParts + 1> starts;
  starts.fill(std::numeric_limits<int>::max());
  std::array<int, kMaxParts> across{};
  const int groupHeight = program.localSizeY();
  std::size_t i = 0;
  for (std::size_t used = 0; i < parts.size() && used < kMaxParts; ++i) {
    const PixelArea& part = parts[i];
    if (part.isEmpty()) continue;
    const auto g = DispatchRule::groups(part.width, part.height, program.localSizeX(),
                                        program.localSizeX() * groupHeight);
    starts[used] = groups;
    across[used] = g.groupsX;
    groups += g.groupsX * g.groupsY;
    std::copy_n(std::array{part.x, part.y, part.width, part.height}.begin(), 4, bounds.begin() + 4 * used++);
  }
  if (groups == 0 || !claimsDispatch(program)) return;
  starts[kMaxParts] = groups;
  program.use(recordBytes(u));
  setBackgroundLight(program, u);
  for (std::size_t k = 0; k < bounds.size(); ++k)
    program.setInt(kPartsLocation + static_cast<int>(k), bounds[k]);
  for (std::size_t k = 0; k < starts.size(); ++k)
    program.setInt(kPartStartLocation + static_cast<int>(k), starts[k]);
  for (std::size_t k = 0; k < across.size(); ++k)
    program.setInt(kPartAcrossLocation + static_cast<int>(k), across[k]);
  const int row = std::min(groups, kPartGroupsPerRow);
  if (helps()) {
    program.dispatch(1, 1);
  } else {
    program.dispatch(row, (groups + row - 1) / row);
  }
  dispatched(program);
  // More rectangles than one dispatch takes: the rest in another.
  if (i < parts.size()) runComposite(program, u, parts.subspan(i));
}

template <class Bind>
void KernelSet::compositePasses(const CompositeUniforms& u, const std::optional<CompositeVariant>& variant,
                                const gpu::GPUTexture& background, const gpu::GPUTexture& dest,
                                const PixelArea& within, BandCache* bands, const Bind& bindScreen,
                                const PixelBuffer* screenPixels) const {
  const int width = dest.width(), height = dest.height();
  const PixelArea whole = PixelArea::whole(width, height);
  const PixelArea shown = intersected(within, whole);
  if (shown.isEmpty()) return;
  const auto pass = [&](const gpu::GPUProgram& program, std::span<const PixelArea> parts) {
    bindScreen(program);
    program.bindImage(1, dest, gpu::ImageAccess::write);
    program.bindSampled(2, background);
    std::vector<PixelArea> clipped(parts.begin(), parts.end());
    for (PixelArea& part : clipped) part = intersected(part, shown);
    runComposite(program, u, clipped);
  };
  const PassBounds::PictureInterior interior =
      variant ? middleOnly(PassBounds::pictureInterior(u, width, height)) : PassBounds::PictureInterior{};
  const PixelArea reach = PassBounds::recordingReach(u, width, height);
  const bool small = static_cast<double>(shown.width) * shown.height <= kSmallAreaShare * width * height;
  if (small || interior.isEmpty() || !PassBounds::contains(reach, interior.bounds())) {
    pass(compositeProgram(variant), std::span(&whole, 1));
    return;
  }
  // The CPU draws the interior on the 2 × 2 grid, its sides beside the rounded corners too (it has
  // no dispatch to save), and the program the band around it.
  if (screenPixels && shown == whole) {
    const PassBounds::PictureInterior onGrid =
        interiorInBlocks(PassBounds::pictureInterior(u, width, height), PixelArea{0, 0, 2, 2});
    if (!onGrid.isEmpty() && PassBounds::contains(reach, onGrid.bounds()) &&
        interiorPictureOnCPU(u, variant->recordingOnly(u, onGrid.bounds()), onGrid, *screenPixels, dest)) {
      pass(compositeProgram(variant), PassBounds::aroundInterior(reach, onGrid));
      compositeSurround(u, *variant, reach, background, dest, shown, bands, true);
      return;
    }
  }
  // Every pass around the interior is one dispatch over its rectangles: on a software rasteriser
  // a dispatch waits for the slowest of its threads, which on a busy machine costs more than the
  // pixels of a thin band.
  // The interior first: its passes run whole work groups past their edges, into pixels the passes
  // after them draw again.
  const gpu::GPUProgram& inside = compositeProgram(variant->recordingOnly(u, interior.bounds()));
  if (&inside == &composite_) {
    // No program of the frame's paths (a set from sources of its own, or one that did not
    // compile): the general program over everything.
    pass(composite_, std::span(&whole, 1));
    return;
  }
  for (const PixelArea& part : interior.parts()) {
    const PixelArea clipped = intersected(part, shown);
    if (clipped.isEmpty()) continue;
    bindScreen(inside);
    inside.bindImage(1, dest, gpu::ImageAccess::write);
    // The loupe over the interior may show the background beside the picture.
    inside.bindSampled(2, background);
    runCompositeArea(inside, u, clipped);
  }
  const gpu::GPUProgram& edges = compositeProgram(variant);
  if (variant->loupe) {
    // The glass may lie anywhere and shows the recording: the whole kernel around the interior.
    pass(edges, PassBounds::aroundInterior(whole, interior));
    return;
  }
  pass(edges, PassBounds::aroundInterior(reach, interior));
  compositeSurround(u, *variant, reach, background, dest, shown, bands);
}

void KernelSet::compositeSurround(const CompositeUniforms& u, const CompositeVariant& variant,
                                  const PixelArea& reach, const gpu::GPUTexture& background,
                                  const gpu::GPUTexture& dest, const PixelArea& within, BandCache* bands,
                                  bool onCPU) const {
  const int width = dest.width(), height = dest.height();
  const auto parts = PassBounds::around(PixelArea::whole(width, height), reach);
  std::array<PixelArea, 4> shownParts{};
  for (std::size_t i = 0; i < parts.size(); ++i) shownParts[i] = intersected(parts[i], within);
  if (std::all_of(shownParts.begin(), shownParts.end(), [](const PixelArea& part) { return part.isEmpty(); })) return;
  // The mesh, which no frame keeps, from the CPU's rows; a part that fails is drawn by the program.
  if (onCPU && SurroundPlanes::drawsPicture(u, variant)) {
    bool drawn = true;
    for (const PixelArea& part : shownParts) {
      if (part.isEmpty()) continue;
      const std::size_t bytesPerRow = static_cast<std::size_t>(part.width) * 4;
      interiorPicture_.resize(bytesPerRow * static_cast<std::size_t>(part.height));
      drawn = drawn &&
              SurroundPlanes::draw(u, part,
                                   InteriorPlanes::PictureWindow{interiorPicture_.data(), bytesPerRow}) &&
              dest.upload(part.x, part.y, part.width, part.height, interiorPicture_,
                          static_cast<int>(bytesPerRow));
    }
    if (drawn) return;
  }
  const gpu::GPUProgram& program = compositeProgram(variant.withoutRecording());
  const auto draw = [&](const gpu::GPUTexture& target, std::span<const PixelArea> over) {
    program.bindImage(1, target, gpu::ImageAccess::write);
    program.bindSampled(2, background);
    runComposite(program, u, over);
  };
  if (bands && context_ && BandCache::keeps(u)) {
    const gpu::GPUProgram& copier = specialised(composite_, "composite.comp", "#define COPIES_KEPT true\n");
    // The kept picture holds the whole surround, whatever part of it this composite draws.
    const gpu::GPUTexture* kept =
        &copier == &composite_
            ? nullptr
            : bands->picture(*context_, BandCache::key(u, width, height),
                             [&](const gpu::GPUTexture& target) { draw(target, parts); });
    if (kept) {
      copier.bindSampled(kKeptUnit, *kept);
      copier.bindImage(1, dest, gpu::ImageAccess::write);
      runComposite(copier, u, shownParts);
      return;
    }
  }
  draw(dest, shownParts);
}

template <class Bind>
void KernelSet::compositePlanesPasses(const CompositeUniforms& u, const CompositeVariant& variant, int width,
                                      int height, const PixelArea& block, const gpu::GPUTexture& background,
                                      BandCache* bands, const Bind& bind, const OutputPlanes& dest,
                                      const PixelBuffer* screenPixels, std::span<const PixelArea> changed,
                                      PointerOverInterior* pointer,
                                      const std::function<void()>& readsChanged) const {
  // Where the pixels in memory hold the changed texels and the texture does not, the passes that
  // read one sample the texture with them, made when the first such pass comes.
  const bool pixelsHoldChanges = screenPixels && readsChanged && !changed.empty();
  bool samplesChanges = false;
  const auto readingChanged = [&](std::span<const PixelArea> parts) {
    if (!pixelsHoldChanges || samplesChanges) return;
    for (const PixelArea& texels : changed) {
      const PixelArea reading =
          canvasReading(u, texels, screenPixels->width, screenPixels->height, width, height);
      for (const PixelArea& part : parts) {
        if (intersected(reading, toBlocks(part, block, width, height)).isEmpty()) continue;
        readsChanged();
        samplesChanges = true;
        return;
      }
    }
  };
  if (pointer) {
    pointer->drawn = false;
    pointer->within = {};
  }
  const gpu::GPUProgram& edges = compositeProgram(variant);
  const int bw = std::max(block.width, 1), bh = std::max(block.height, 1);
  // The interior one rectangle a dispatch (as for the picture), the other passes one dispatch over
  // all their rectangles, counted in blocks. (The interior's parts as one dispatch were measured:
  // finding a thread's part cost the interior more than the dispatches it saved.)
  const auto interiorPass = [&](const gpu::GPUProgram& program, std::span<const PixelArea> areas) {
    std::vector<PixelArea> drawn;
    for (const PixelArea& area : areas) drawn.push_back(toBlocks(area, block, width, height));
    bind(program, true, drawn);
    for (const PixelArea& area : areas) {
      const PixelArea blocks = toBlocks(area, block, width, height);
      if (blocks.isEmpty()) continue;
      if (dest.memory) dest.memory->drawnOnGPU(blocks);
      setPlanesAreaEnd(program, blocks);
      runCompositeArea(program, u, blocks, block);
    }
  };
  const auto pass = [&](const gpu::GPUProgram& program, std::span<const PixelArea> areas,
                        bool readsRecording = true) {
    std::vector<PixelArea> drawn, inBlocks;
    for (const PixelArea& area : areas) {
      const PixelArea blocks = toBlocks(area, block, width, height);
      if (blocks.isEmpty()) continue;
      drawn.push_back(blocks);
      inBlocks.push_back({blocks.x / bw, blocks.y / bh, (blocks.width + bw - 1) / bw, (blocks.height + bh - 1) / bh});
    }
    bind(program, readsRecording, drawn);
    for (const PixelArea& blocks : drawn) {
      if (dest.memory) dest.memory->drawnOnGPU(blocks);
    }
    runComposite(program, u, inBlocks);
  };
  const PixelArea whole = PixelArea::whole(width, height);
  // A thread that writes planes draws a whole block: the interior shrinks to the block grid and
  // the recording's reach grows to it, the pixels between them drawn by the whole kernel.
  // The CPU draws the 4:2:2 10-bit planes in pairs of rows, as it does 4:2:0 ones: where it may draw
  // them, the interior keeps to the 2 × 2 grid (also a 2 × 1 one), the pass around it taking the
  // row between.
  const bool tenBitOnCPU = screenPixels && dest.memory && dest.format == PlanarPicture::Format::yuv422p10;
  const PassBounds::PictureInterior inBlocks = interiorInBlocks(PassBounds::pictureInterior(u, width, height),
                                                                tenBitOnCPU ? PixelArea{0, 0, 2, 2} : block);
  PassBounds::PictureInterior interior = middleOnly(inBlocks);
  const PixelArea reach = toBlocks(PassBounds::recordingReach(u, width, height), block, width, height);
  if (interior.isEmpty() || !PassBounds::contains(reach, interior.bounds())) {
    readingChanged(std::span(&whole, 1));
    pass(edges, std::span(&whole, 1));
    return;
  }
  // The CPU, which has no dispatch to save, draws the interior's sides beside the rounded corners
  // too, where the whole kernel would draw them.
  if (screenPixels && dest.format == PlanarPicture::Format::yuv420p8 &&
      PassBounds::contains(reach, inBlocks.bounds()) &&
      InteriorPlanes::draws(variant.recordingOnly(u, inBlocks.bounds()))) {
    interior = inBlocks;
  }
  CompositeVariant insideVariant = variant.recordingOnly(u, interior.bounds());
  // The interior's pixels that read a texel the region effects changed, which the CPU's pixels
  // do not hold: the program draws them over what the CPU drew. Where they are most of the
  // interior (a highlight dims the whole picture) the program draws all of it.
  std::vector<PixelArea> redrawn;
  double redrawnPixels = 0, interiorPixels = 0;
  for (const PixelArea& part : interior.parts()) interiorPixels += static_cast<double>(part.width) * part.height;
  if (screenPixels && !pixelsHoldChanges) {
    for (const PixelArea& texels : changed) {
      const PixelArea reading = canvasReading(u, texels, screenPixels->width, screenPixels->height, width, height);
      for (const PixelArea& part : interior.parts()) {
        const PixelArea both = intersected(reading, part);
        if (both.isEmpty()) continue;
        redrawn.push_back(both);
        redrawnPixels += static_cast<double>(both.width) * both.height;
      }
    }
  }
  const bool drawsPointer = pointer && pointerOverMiddle(*pointer, interior, redrawn, block, width, height);
  const bool onCPU =
      screenPixels && redrawnPixels < kMostRedrawnShare * interiorPixels &&
      interiorOnCPU(u, insideVariant, interior, *screenPixels, dest, drawsPointer ? pointer : nullptr);
  if (pointer) {
    pointer->drawn = onCPU && drawsPointer;
    pointer->within = pointer->drawn ? interior.middle : PixelArea{};
  }
  if (!onCPU) {
    interior = middleOnly(interior);
    insideVariant = variant.recordingOnly(u, interior.bounds());
    readingChanged(std::span(&whole, 1));
  }
  // The interior's own program is made only when it draws something: on a software rasteriser
  // each program is a compile the frame waits for, and the CPU draws most interiors there.
  if (!onCPU || !redrawn.empty()) {
    const gpu::GPUProgram& inside = compositeProgram(insideVariant);
    if (&inside != &composite_) {
      interiorPass(
          inside, onCPU ? std::span<const PixelArea>(redrawn) : std::span<const PixelArea>(interior.parts()));
    } else if (onCPU) {
      pass(edges, redrawn);
    } else {
      pass(edges, std::span(&whole, 1));
      return;
    }
  }
  if (variant.loupe) {
    // The glass may lie anywhere and shows the recording: the whole kernel around the interior.
    readingChanged(std::span(&whole, 1));
    pass(edges, PassBounds::aroundInterior(whole, interior));
    return;
  }
  const auto aroundInterior = PassBounds::aroundInterior(reach, interior);
  // The CPU that drew the interior draws the band around it too, unless the band reads a texel
  // its pixels lack.
  bool edgeFromPixels = onCPU;
  for (const PixelArea& texels : pixelsHoldChanges || !onCPU ? std::span<const PixelArea>{} : changed) {
    const PixelArea reading =
        canvasReading(u, texels, screenPixels->width, screenPixels->height, width, height);
    for (const PixelArea& part : aroundInterior)
      edgeFromPixels = edgeFromPixels && intersected(reading, toBlocks(part, block, width, height)).isEmpty();
  }
  if (!edgeFromPixels || !edgeOnCPU(u, variant, aroundInterior, reach, *screenPixels, dest, pointer)) {
    readingChanged(aroundInterior);
    pass(edges, aroundInterior);
  }
  const auto surround = PassBounds::around(whole, reach);
  if (bands && context_ && BandCache::keeps(u)) {
    // The kept surround is a BGRA picture, drawn as the picture's composite draws it; its pixels
    // turned into planes are those the surround's own pass would write.
    const gpu::GPUProgram& copier =
        specialised(composite_, "composite.comp",
                    fmt::format("#define COPIES_KEPT true\n{}", CompositeVariant::outputDefines(variant.output)));
    const gpu::GPUTexture* kept = nullptr;
    if (&copier != &composite_) {
      CompositeVariant picture = variant;
      picture.output = CompositeVariant::Output::picture;
      const gpu::GPUProgram& drawer = compositeProgram(picture.withoutRecording());
      const auto parts = PassBounds::around(whole, PassBounds::recordingReach(u, width, height));
      kept = bands->picture(*context_, BandCache::key(u, width, height), [&](const gpu::GPUTexture& target) {
        drawer.bindImage(1, target, gpu::ImageAccess::write);
        drawer.bindSampled(2, background);
        runComposite(drawer, u, parts);
      });
    }
    if (kept) {
      copier.bindSampled(kKeptUnit, *kept);
      pass(copier, surround, false);
      return;
    }
  }
  // The picture's pixels come with a frame on a software rasteriser, where the CPU also draws the
  // surround that cannot be kept.
  if (screenPixels && surroundOnCPU(u, variant, surround, dest)) return;
  const gpu::GPUProgram& without = compositeProgram(variant.withoutRecording());
  pass(&without == &composite_ ? edges : without, surround, &without == &composite_);
}

bool KernelSet::surroundOnCPU(const CompositeUniforms& u, const CompositeVariant& variant,
                              std::span<const PixelArea> surround, const OutputPlanes& dest) const {
  const int width = dest.luma.width(), height = dest.luma.height();
  const PixelArea block = blockOf(dest.format);
  if (dest.format == PlanarPicture::Format::yuv422p10) {
    // Straight into the frame's planes in memory, row by row.
    if (!dest.memory || !SurroundPlanes::draws422p10(u, variant)) return false;
    std::vector<std::pair<PixelArea, InteriorPlanes::Window10>> parts;
    for (const PixelArea& part : surround) {
      const PixelArea blocks = toBlocks(part, block, width, height);
      if (blocks.isEmpty()) continue;
      auto window = dest.memory->window10(blocks);
      if (!window) return false;
      parts.emplace_back(blocks, *window);
    }
    for (const auto& [blocks, window] : parts) {
      if (!SurroundPlanes::draw(u, blocks, window)) return false;
    }
    return true;
  }
  if (dest.format != PlanarPicture::Format::yuv420p8 || !SurroundPlanes::draws(u, variant)) return false;
  for (const PixelArea& part : surround) {
    const PixelArea blocks = toBlocks(part, block, width, height);
    if (blocks.isEmpty()) continue;
    // A part uploaded already is drawn again by the program.
    if (!drawCPUPlanes(dest, blocks, surroundPlanes_, [&](const InteriorPlanes::Window& into) {
          return SurroundPlanes::draw(u, blocks, into);
        }))
      return false;
  }
  return true;
}

bool KernelSet::interiorPictureOnCPU(const CompositeUniforms& u, const CompositeVariant& inside,
                                     const PassBounds::PictureInterior& interior,
                                     const PixelBuffer& screenPixels, const gpu::GPUTexture& dest) const {
  if (!InteriorPlanes::drawsPicture(inside)) return false;
  std::vector<PixelArea> parts;
  for (const PixelArea& part : interior.parts()) {
    if (!part.isEmpty()) parts.push_back(part);
  }
  if (parts.empty()) return false;
  for (const PixelArea& part : parts) {
    const std::size_t bytesPerRow = static_cast<std::size_t>(part.width) * 4;
    interiorPicture_.resize(bytesPerRow * static_cast<std::size_t>(part.height));
    const InteriorPlanes::PictureWindow into{interiorPicture_.data(), bytesPerRow};
    if (!InteriorPlanes::draw(u, inside, screenPixels, part, into, interiorScratch_)) return false;
    if (!dest.upload(part.x, part.y, part.width, part.height, interiorPicture_,
                     static_cast<int>(bytesPerRow)))
      return false;
  }
  return true;
}

bool KernelSet::interiorOnCPU(const CompositeUniforms& u, const CompositeVariant& inside,
                              const PassBounds::PictureInterior& interior, const PixelBuffer& screenPixels,
                              const OutputPlanes& dest, const PointerOverInterior* over) const {
  const bool tenBit = dest.format == PlanarPicture::Format::yuv422p10;
  if (tenBit ? !dest.memory || !InteriorPlanes::draws422p10(inside)
             : dest.format != PlanarPicture::Format::yuv420p8 || !InteriorPlanes::draws(inside))
    return false;
  const int width = dest.luma.width(), height = dest.luma.height();
  const PixelArea block = blockOf(dest.format);
  const std::span<const CursorUniforms> pointer = over ? over->passes : std::span<const CursorUniforms>{};
  const std::span<const LayerPixels::Layer> layers =
      over ? over->layers : std::span<const LayerPixels::Layer>{};
  const std::vector<const LayerPixels::Resampled*> resampled = keptLayers_.resampled(layers, width, height);
  const OverlayRow overlay(pointer, resampled, width, height);
  const InteriorPlanes::RowOverlay drawOver = [&](int x, int y, int n, std::uint8_t* red, std::uint8_t* green,
                                                  std::uint8_t* blue) {
    overlay.draw(x, y, n, red, green, blue);
  };
  const InteriorPlanes::RowOverlay& over420 = overlay.isEmpty() ? InteriorPlanes::RowOverlay{} : drawOver;
  std::vector<PixelArea> parts;
  for (const PixelArea& part : interior.parts()) {
    const PixelArea blocks = toBlocks(part, block, width, height);
    if (!blocks.isEmpty()) parts.push_back(blocks);
  }
  if (parts.empty()) return false;
  if (tenBit) {
    // Straight into the frame's planes in memory, each part on the 2 × 2 grid; nothing is kept.
    keptInterior_.forget();
    std::vector<InteriorPlanes::Window10> windows;
    for (const PixelArea& blocks : parts) {
      auto window = dest.memory->window10(blocks);
      if (!window) return false;
      windows.push_back(*window);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!InteriorPlanes::draw(u, inside, screenPixels, parts[i], windows[i], interiorScratch_, over420))
        return false;
    }
    return true;
  }
  // Under a moving camera every pixel changes from one frame to the next: nothing is kept.
  const bool keeps = !inside.motionBlur;
  std::optional<std::vector<PixelArea>> changed;
  if (keeps) {
    changed = keptInterior_.begin(u, inside, parts, screenPixels);
  } else {
    keptInterior_.forget();
  }
  std::vector<PixelArea> overlaid;
  for (const CursorUniforms& pass : pointer) overlaid.push_back(PassBounds::cursor(pass, width, height));
  for (const LayerPixels::Resampled* layer : resampled) overlaid.push_back(layer->area);
  // On a kept frame: what reads a changed texel, and where the pointer and the layers went over
  // the kept frame or go over this one.
  std::optional<std::vector<PixelArea>> redrawn;
  if (changed) {
    redrawn.emplace();
    for (const PixelArea& texels : *changed)
      redrawn->push_back(canvasReading(u, texels, screenPixels.width, screenPixels.height, width, height));
    for (const PixelArea& area : keptInterior_.overlaidBefore()) redrawn->push_back(area);
    for (const PixelArea& area : overlaid) redrawn->push_back(area);
    for (PixelArea& area : *redrawn) area = toBlocks(area, block, width, height);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PixelArea& blocks = parts[i];
    // A part uploaded already is drawn again by the program.
    if (!keeps) {
      // Nothing of it is wanted past this frame: it goes where the frame's planes are.
      if (!drawCPUPlanes(dest, blocks, interiorPlanes_, [&](const InteriorPlanes::Window& into) {
            return InteriorPlanes::draw(u, inside, screenPixels, blocks, into, interiorScratch_, over420);
          }))
        return false;
      continue;
    }
    InteriorPlanes::Planes& planes = keptInterior_.planes(i);
    if (!drawInteriorPart(u, inside, screenPixels, blocks, redrawn ? &*redrawn : nullptr, over420, planes) ||
        !storeCPUPlanes(dest, blocks, planes)) {
      keptInterior_.forget();
      return false;
    }
  }
  if (keeps) keptInterior_.keep(overlaid);
  return true;
}

bool KernelSet::drawInteriorPart(const CompositeUniforms& u, const CompositeVariant& inside,
                                 const PixelBuffer& screenPixels, const PixelArea& part,
                                 const std::vector<PixelArea>* redrawnAreas,
                                 const InteriorPlanes::RowOverlay& over, InteriorPlanes::Planes& planes) const {
  if (!redrawnAreas)
    return InteriorPlanes::draw(u, inside, screenPixels, part, planes, interiorScratch_, over);
  std::vector<PixelArea> redrawn;
  double pixels = 0;
  for (const PixelArea& area : *redrawnAreas) {
    // Both on the block grid: so is what they share.
    const PixelArea within = intersected(area, part);
    if (within.isEmpty()) continue;
    redrawn.push_back(within);
    pixels += static_cast<double>(within.width) * within.height;
  }
  // Past half the part, drawing it whole costs less than drawing its pieces.
  if (pixels * 2 >= static_cast<double>(part.width) * part.height)
    return InteriorPlanes::draw(u, inside, screenPixels, part, planes, interiorScratch_, over);
  // The kept part's planes, of its size already; each area redrawn goes straight into them.
  const InteriorPlanes::Window kept = planes.resize(part.width, part.height);
  for (const PixelArea& area : redrawn) {
    if (!InteriorPlanes::draw(u, inside, screenPixels, area, kept.from(area.x - part.x, area.y - part.y),
                              interiorScratch_, over))
      return false;
  }
  return true;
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
  keepSpecialisedWithinCap();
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
  runRegion(input.format() == gpu::PixelFormat::bgra8Sampled ? kCopySwapped : kCopy, RegionUniforms{}, input, output,
            input, area);
}

}  // namespace vx
