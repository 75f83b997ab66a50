#pragma once
// A synthetic screen recording for trying the privacy scan end to end: ten seconds of a settings
// page, a members list and a terminal at 1440 by 900, in which six sample secrets (two API-style
// keys, two e-mail addresses, a typed password and a password inside a database URL) appear at
// known places and times beside ordinary texts that look technical and are not sensitive. For
// every sample it says which part is visible at a time and where, so that what a scan covers can
// be compared with the truth. For the tests and the benchmarks: nothing in the application uses it.
//
// The sample credentials are made-up values in the form of real ones; none works anywhere.
// An immutable value, usable from any thread.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/Util/NormalizedRect.h"
#include "core/Util/RectF.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/PixelBuffer.h"
#include "platform/text/TextStyle.h"
#include "render/Export/ExportError.h"

namespace vx {

struct DemoProject;
class PaintCanvas;

struct RedactionFixture {
  struct Span {
    double lower = 0;
    double upper = 0;
    bool contains(double t) const { return lower <= t && t <= upper; }
  };

  struct Item {
    std::string name;    // what the sample is
    std::string before;  // drawn on the same line before the secret
    std::string secret;
    std::string after;  // drawn after the secret once it is whole
    double fontSize = 18;
    bool mono = false;
    bool dark = false;  // light grey in the terminal, shown only from `terminalFrom` on
    Span visible;
    std::optional<Span> typed;             // typed character by character over this span
    std::function<PointF(double)> origin;  // top-left corner of the line at a time
  };

  struct OrdinaryText {
    std::string text;
    PointF point;  // top-left corner
    double fontSize = 16;
    bool mono = false;
  };

  SizeF size{1440, 900};
  double duration = 10;
  std::vector<Item> items;  // the six samples
  std::vector<OrdinaryText> ordinary;
  RectF terminal{700, 430, 700, 260};
  double terminalFrom = 5;
  // Where the terminal's prompt line is; it is drawn with the panel.
  static constexpr std::string_view kPrompt = "$ cat .env";

  RedactionFixture();

  // The part of the secret on screen at `t`: empty while the item is not shown, the typed part
  // while it is being typed, else all of it.
  std::string shownSecret(const Item& item, double t) const;
  // The time of every typed character of every typed item, in item order.
  std::vector<double> typingTimes() const;
  // The frame rectangle (pixels, top-left origin) of the shown part of the secret; none while
  // nothing of it is shown.
  std::optional<RectF> secretRect(const Item& item, double t) const;
  std::optional<NormalizedRect> normalizedSecretRect(const Item& item, double t) const;

  // Draws the frame at `t` on a canvas of the fixture's size.
  void draw(double t, PaintCanvas& canvas) const;
  // The frame at `t` as a picture; none when no canvas can be made.
  std::optional<PixelBuffer> frame(double t) const;

  // Writes the movie (H.264, `fps` frames a second, a key frame every second) to `url`, replacing
  // any file there. Fails with the writer's own failure, with writerFailed when a frame has no
  // picture to be drawn into, and with cancelled when `stop` is requested.
  std::expected<void, ExportError> writeMovie(const std::filesystem::path& url, int fps,
                                              std::stop_token stop = {},
                                              const MovieWriterFactory& makeWriter = makeMovieWriter) const;

  // The project of the movie stored under `asset`, with one keystroke per typed character.
  DemoProject project(const std::string& asset) const;

  // A run of `text` in the item fonts: monospaced or the system face, at `fontSize` pixels.
  static TextRun line(std::string text, double fontSize, bool mono, RGBAColor color);
};

}  // namespace vx
