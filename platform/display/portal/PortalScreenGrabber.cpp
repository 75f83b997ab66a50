#include "platform/display/portal/PortalScreenGrabber.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "platform/display/portal/ScreenChangeWait.h"
#include "platform/display/x11/FrameScaler.h"
#include "platform/media/pipewire/PipeWireStream.h"

namespace vx {
namespace {

// The stream's picture pixels per desktop pixel: 1 unless the monitor is scaled.
double pictureScale(const ScreenCastStreamInfo& info, const PixelBuffer& picture) {
  return info.width > 0 ? static_cast<double>(picture.width) / info.width : 1.0;
}

class PortalFrameGrabber final : public FrameGrabber {
 public:
  PortalFrameGrabber(std::unique_ptr<ScreenCastSession> session, std::unique_ptr<PipeWireStream> stream,
                     GrabSettings settings, const Clock& clock, std::chrono::nanoseconds noPictureTimeout)
      : session_(std::move(session)),
        stream_(std::move(stream)),
        settings_(std::move(settings)),
        clock_(clock),
        openedAt_(clock.now()),
        noPictureTimeout_(noPictureTimeout),
        // The stream's pictures are opaque already.
        scaler_(settings_.width, settings_.height, FrameScaler::SourceAlpha::opaque) {}

  std::expected<ScreenFrame, GrabError> grab() override {
    const auto now = clock_.now();
    // The desktop's own Stop (GNOME's screen-sharing indicator) closes the portal's session; its
    // stream may pause rather than end, or end a little before the portal says so.
    if (session_->hasClosed()) return std::unexpected(GrabError::sharingEnded());
    if (stream_->hasEnded()) {
      if (!endedAt_) endedAt_ = now;
      if (now - *endedAt_ < kClosingReach) return ScreenFrame{.status = FrameStatus::idle, .hostTime = now};
      return std::unexpected(GrabError::targetGone());
    }
    const auto picture = stream_->latestPicture();
    if (!picture) {
      // A stream that is linked but never gives a picture (KWin's virtual output sends only the
      // pointer, its buffers marked corrupted) would make a recording of nothing.
      if (now - openedAt_ >= noPictureTimeout_)
        return std::unexpected(GrabError::screenCastFailed(PipeWireError::noPictures().message()));
      return ScreenFrame{.status = FrameStatus::blank, .hostTime = now};
    }
    if (picture->sequence == lastSequence_) return ScreenFrame{.status = FrameStatus::idle, .hostTime = now};
    lastSequence_ = picture->sequence;
    const PixelBuffer& image = *picture->image;
    // The stream's own buffer when it is the frame as it stands: it is never changed while shared.
    const bool isArea = std::holds_alternative<GrabTarget::Area>(settings_.target.value);
    if (!isArea && image.width == settings_.width && image.height == settings_.height)
      return ScreenFrame{.status = FrameStatus::complete, .image = picture->image, .hostTime = now};

    // The whole picture, or the area's part of it for a crop of the monitor (an area asks the
    // portal for monitors only; wlroots' portal names even those windows in source_type).
    int x = 0, y = 0, width = image.width, height = image.height;
    // A picture a pixel or two larger than the frame (a window's odd side, which the movie takes
    // even) is cut to it rather than scaled, which would stand it on a black column.
    if (!isArea && image.width >= settings_.width && image.height >= settings_.height &&
        image.width - settings_.width <= kLeastScaled && image.height - settings_.height <= kLeastScaled) {
      width = settings_.width;
      height = settings_.height;
    }
    if (const auto* area = std::get_if<GrabTarget::Area>(&settings_.target.value)) {
      const ScreenCastStreamInfo& info = session_->stream();
      const double scale = pictureScale(info, image);
      const RectF local{(area->rect.x - info.x) * scale, (area->rect.y - info.y) * scale,
                        area->rect.width * scale, area->rect.height * scale};
      const RectF clipped =
          local.integral().intersection(RectF{0, 0, double(image.width), double(image.height)});
      if (clipped.isNull() || clipped.width < 1 || clipped.height < 1)
        return ScreenFrame{.status = FrameStatus::blank, .hostTime = now};
      x = static_cast<int>(clipped.x), y = static_cast<int>(clipped.y);
      width = static_cast<int>(clipped.width), height = static_cast<int>(clipped.height);
    }
    const std::size_t offset =
        static_cast<std::size_t>(y) * image.bytesPerRow + static_cast<std::size_t>(x) * 4;
    const std::span<const std::uint8_t> pixels(image.bytes.data() + offset, image.bytes.size() - offset);
    auto scaled = scaler_.frame(pixels, width, height, image.bytesPerRow);
    if (!scaled) return std::unexpected(GrabError::outOfMemory("no buffer for the frame"));
    return ScreenFrame{.status = FrameStatus::complete, .image = std::move(scaled), .hostTime = now};
  }

 private:
  std::unique_ptr<ScreenCastSession> session_;
  std::unique_ptr<PipeWireStream> stream_;
  GrabSettings settings_;
  const Clock& clock_;
  const std::chrono::nanoseconds openedAt_;
  const std::chrono::nanoseconds noPictureTimeout_;
  FrameScaler scaler_;
  std::uint64_t lastSequence_ = 0;
  // When the stream was first seen ended; a session the portal has not closed by kClosingReach
  // after it lost its display.
  std::optional<std::chrono::nanoseconds> endedAt_;
  static constexpr std::chrono::nanoseconds kClosingReach = std::chrono::seconds(1);
  static constexpr int kLeastScaled = 2;
};

// A started session and its stream, before frames are taken from it.
struct PortalCast {
  std::unique_ptr<ScreenCastSession> session;
  std::unique_ptr<PipeWireStream> stream;
  // Whether the pointer came beside the pictures, where it was asked for so.
  bool cursorArrived = true;
};

// Our windows' drawings placed in the monitor's pictures: none where the monitor is scaled, whose
// pictures show a window's pixels filtered.
std::vector<ScreenPatch> patchesInPictures(const std::vector<ScreenPatch>& patches,
                                           const ScreenCastStreamInfo& info,
                                           const std::optional<StreamPicture>& picture) {
  if (!picture || !picture->image || std::abs(pictureScale(info, *picture->image) - 1.0) > 1e-6) return {};
  std::vector<ScreenPatch> placed = patches;
  for (ScreenPatch& patch : placed) {
    patch.x -= info.x;
    patch.y -= info.y;
  }
  return placed;
}

// How long a window's stream is given for its first picture before it is linked anew.
constexpr std::chrono::milliseconds windowRelinkInterval{1000};

bool isChosenWindow(const GrabTarget& target) {
  return std::holds_alternative<GrabTarget::ChosenWindow>(target.value) ||
         std::holds_alternative<GrabTarget::Window>(target.value);
}

class PortalScreenGrabber final : public ScreenGrabber {
 public:
  PortalScreenGrabber(PortalGrabOptions options, const Clock& clock, std::shared_ptr<PortalPointer> pointer)
      : options_(std::move(options)), clock_(clock), pointer_(std::move(pointer)) {}

  std::expected<SizeF, GrabError> choose(const GrabTarget& target) override {
    if (!isChosenWindow(target)) return std::unexpected(GrabError::targetGone());
    chosen_.reset();
    auto cast = startCast(target, SizeSource::picture);
    if (!cast) return std::unexpected(cast.error());
    const ScreenCastStreamInfo& info = cast->session->stream();
    SizeF size{double(info.width), double(info.height)};
    // The window is what its pictures show: GNOME names the monitor's size for a window and marks
    // the window with the picture's crop, which the stream has applied.
    if (isSizedByPicture(info)) {
      const auto picture = cast->stream->latestPicture();
      if (!picture)
        return std::unexpected(GrabError::screenCastFailed(PipeWireError::noPictures().message()));
      size = SizeF{double(picture->image->width), double(picture->image->height)};
    }
    chosen_ = std::move(*cast);
    chosenIsWindow_ = true;
    return size;
  }

  std::expected<void, GrabError> chooseScreen() override {
    chosen_.reset();
    auto cast = startCast(GrabTarget::area(RectF{}));
    if (!cast) return std::unexpected(cast.error());
    chosen_ = std::move(*cast);
    chosenIsWindow_ = false;
    return {};
  }

  void forgetChoice() override { chosen_.reset(); }

  std::expected<std::unique_ptr<FrameGrabber>, GrabError> open(const GrabSettings& settings) override {
    if (settings.width <= 0 || settings.height <= 0) return std::unexpected(GrabError::targetGone());
    std::optional<PortalCast> cast = std::exchange(chosen_, std::nullopt);
    const bool takesChoice = chosenIsWindow_
                                 ? std::holds_alternative<GrabTarget::ChosenWindow>(settings.target.value)
                                 : !isChosenWindow(settings.target);
    if (!cast || !takesChoice) {
      auto started = startCast(settings.target);
      if (!started) return std::unexpected(started.error());
      cast = std::move(*started);
    } else if (settings.changedAt && !chosenIsWindow_) {
      // The monitor's stream ran while the screen changed (our countdown, which a window's stream
      // never shows): its first frame is a picture of the screen as it is now. A stream started
      // after the change knows nothing else.
      const auto patches =
          patchesInPictures(settings.changedPatches, cast->session->stream(), cast->stream->latestPicture());
      (void)ScreenChangeWait::waitForChange(*cast->stream, *settings.changedAt, clock_, patches);
    }
    return std::make_unique<PortalFrameGrabber>(std::move(cast->session), std::move(cast->stream), settings,
                                                clock_, options_.noPictureTimeout);
  }

 private:
  // Whether the stream's size is told by its pictures alone, not by the portal.
  static bool isSizedByPicture(const ScreenCastStreamInfo& info) {
    return info.sourceType == ScreenCastSourceType::window || info.width <= 0 || info.height <= 0;
  }

  // Where the caller takes the stream's size from: the portal, or, where only the pictures tell
  // it, a picture that must have come.
  enum class SizeSource { portal, picture };

  std::expected<PortalCast, GrabError> startCast(const GrabTarget& target,
                                                 SizeSource sizeSource = SizeSource::portal) {
    ScreenCastRequest request;
    // A window is chosen in the portal's dialog, where it offers windows; an area is cut from a
    // monitor.
    request.allowsWindows = isChosenWindow(target);
    // The kept choice is a monitor's, which a window's dialog must not take for its own.
    const bool keepsChoice = !request.allowsWindows;
    if (keepsChoice && options_.loadRestoreToken) request.restoreToken = options_.loadRestoreToken();
    auto cast = startCast(request, keepsChoice, sizeSource);
    if (!cast || cast->cursorArrived) return cast;
    // Metadata negotiated but never filled (a size the desktop does not send): the same choice
    // again, its session's own token skipping the dialog, with the pointer drawn into the pictures,
    // rather than a recording without a pointer at all.
    std::optional<std::string> token = cast->session->restoreToken();
    if (!token) return cast;
    cast->stream.reset();
    cast->session.reset();
    request.restoreToken = std::move(token);
    request.embedsCursor = true;
    auto embedded = startCast(request, keepsChoice, sizeSource);
    if (embedded) pointer_->setMetadataMissing(true);
    return embedded;
  }

  std::expected<PortalCast, GrabError> startCast(const ScreenCastRequest& request, bool keepsChoice,
                                                 SizeSource sizeSource) {
    auto session = ScreenCastPortal::start(request, options_.busAddress);
    if (!session) {
      if (session.error().kind() == PortalError::Kind::refused)
        return std::unexpected(GrabError::screenCastRefused(session.error().message()));
      return std::unexpected(GrabError::screenCastFailed(session.error().message()));
    }
    if (const auto& token = (*session)->restoreToken(); keepsChoice && token && options_.saveRestoreToken)
      options_.saveRestoreToken(*token);
    const ScreenCastStreamInfo info = (*session)->stream();
    const bool hasMetadata = (*session)->cursorMode() == CursorMode::metadata;
    pointer_->setLocation(std::nullopt);
    pointer_->setDrawnIntoPictures(!hasMetadata);
    pointer_->setMetadataMissing(false);
    auto cursorSeen = std::make_shared<std::atomic<bool>>(false);
    auto stream = linkStream(**session, hasMetadata, cursorSeen);
    if (!stream) return std::unexpected(stream.error());
    bool pictured = false;
    if (sizeSource == SizeSource::picture && isSizedByPicture(info)) {
      // Only a picture tells the size. mutter may begin a window's stream with a frame that carries
      // no picture and then send nothing while the window stays unchanged; a stream linked anew is
      // sent a first frame anew.
      const auto deadline = std::chrono::steady_clock::now() + options_.windowPictureTimeout;
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pictured =
            (*stream)->waitForPicture(std::clamp(left, std::chrono::milliseconds(0), windowRelinkInterval));
        if (pictured || (*stream)->hasEnded() || std::chrono::steady_clock::now() >= deadline) break;
        stream->reset();
        stream = linkStream(**session, hasMetadata, cursorSeen);
        if (!stream) return std::unexpected(stream.error());
      }
      if (!pictured)
        return std::unexpected(GrabError::screenCastFailed(PipeWireError::noPictures().message()));
    } else {
      // A wlroots portal sends its first picture only once something on the output changes after
      // the stream started, so a still screen gives none: the grabs stay blank until it moves.
      pictured = (*stream)->waitForPicture(options_.firstPictureTimeout);
      if (!pictured && (*stream)->hasEnded())
        return std::unexpected(GrabError::screenCastFailed(PipeWireError::noPictures().message()));
    }
    // Producers that describe the pointer do so with every picture; pictures without it for a
    // while mean the metadata was agreed but is never filled.
    bool cursorArrived = !hasMetadata || !pictured;
    for (auto deadline = std::chrono::steady_clock::now() + options_.cursorMetadataTimeout;
         !cursorArrived && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      cursorArrived = cursorSeen->load();
    }
    return PortalCast{std::move(*session), std::move(*stream), cursorArrived};
  }

  // The session's stream, linked anew; the pointer metadata goes to the pointer.
  std::expected<std::unique_ptr<PipeWireStream>, GrabError> linkStream(
      ScreenCastSession& session, bool hasMetadata, const std::shared_ptr<std::atomic<bool>>& cursorSeen) {
    auto fd = session.openPipeWireRemote();
    if (!fd) return std::unexpected(GrabError::screenCastFailed(fd.error().message()));
    const ScreenCastStreamInfo info = session.stream();
    PipeWireStreamHandlers handlers;
    if (hasMetadata) {
      handlers.onCursor = [pointer = pointer_, info, cursorSeen](const StreamCursor& cursor,
                                                                 std::chrono::nanoseconds) {
        cursorSeen->store(true);
        pointer->noteCursor(cursor, info);
      };
    }
    auto stream = PipeWireStream::open(
        {.fd = *fd, .nodeId = info.nodeId, .prefersAlpha = info.sourceType == ScreenCastSourceType::window},
        clock_, std::move(handlers));
    if (!stream) return std::unexpected(GrabError::screenCastFailed(stream.error().message()));
    return std::move(*stream);
  }

  PortalGrabOptions options_;
  const Clock& clock_;
  std::shared_ptr<PortalPointer> pointer_;
  // The session choose() or chooseScreen() started, which the next open() of the chosen window, or
  // of a display or an area, takes.
  std::optional<PortalCast> chosen_;
  bool chosenIsWindow_ = false;
};

}  // namespace

std::unique_ptr<ScreenGrabber> makePortalScreenGrabber(PortalGrabOptions options, const Clock& clock,
                                                       std::shared_ptr<PortalPointer> pointer) {
  return std::make_unique<PortalScreenGrabber>(std::move(options), clock, std::move(pointer));
}

}  // namespace vx
