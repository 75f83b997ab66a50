#pragma once
// A small desktop for the privacy scan seen from outside: a window the test draws on the test X
// server with twelve secrets beside ordinary text. A terminal strip shows an sk- key printed in two
// goes (a key of its own first, then its last characters) and a ghp_ token printed late, between
// two of the scan's samples and in two goes (its first characters, then the rest a little later); a
// settings page scrolls up by 40 pixels between 3.6 s and 4.2 s with an AKIA key and a clear-text
// password in a text field, and brings its next lines (an e-mail address among them) into view past
// its bottom edge; beside it a pane that stands still shows an e-mail address under a line of
// ordinary words, and a value whose caption "Token" is drawn only after 3 s (its first letters at
// 2 s); a mail shows an e-mail address, a card number and a phone number on lines between a
// subject, a file path and a greeting; below it a terminal's output wraps an e-mail address over
// two lines at the window's edge.
//
// Every picture carries its own time: a row of black and white blocks in the top right corner
// holds the tick (50 ms) it was drawn for, so that the place of every text in any recorded frame
// is known exactly, whenever the recorder took it.
//
// The secrets are made-up values in the form of real ones; none works anywhere.

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"
#include "platform/text/PaintCanvas.h"

namespace vx::testing {

class PrivacyRoadScene {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 440;
  static constexpr double kTick = 0.05;
  // What a terminal prints first of a late token: too little to be told a token.
  static constexpr std::size_t kFirstPrinted = 8;
  // The late token: its first characters from this time on, the rest from the second. Between
  // them lies the scan's recognition at 3 s (the samples four a second, one recognised in two
  // while the time in the corner changes), which reads the first characters and finds nothing;
  // the token is found at the next one, and its cover has to reach back beyond 3 s.
  static constexpr double kTokenPrinted = 2.85;
  static constexpr double kTokenWhole = 3.3;
  // The sk- key: its first characters from the start (already a key's, "sk-proj-" and twenty
  // more), the rest from this time on.
  static constexpr std::size_t kKeyPrintedFirst = 28;
  static constexpr double kKeyWhole = 1.6;
  // The caption beside the pane's value: its first letters from this time on, so that the scan
  // reads the value's row again and finds nothing there yet ...
  static constexpr double kCaptionBegun = 2.0;
  // ... and the whole caption from this time on.
  static constexpr double kCaptionShown = 3.05;

  struct Text {
    std::string name;
    std::string before;  // drawn before the secret on its line (ordinary texts: all of it)
    std::string secret;  // empty for ordinary text
    std::string after;
    PointF origin;  // top-left corner of the line, page coordinates
    double size = 15;
    bool mono = false;
    bool onPage = false;  // on the settings page, which scrolls
    double from = 0;      // shown from this time on
    // Before this time only the first `printedFirst` characters of the secret (of an ordinary
    // text: of all of it) show.
    double whole = 0;
    std::size_t printedFirst = kFirstPrinted;
    bool isSecret() const { return !secret.empty(); }
    std::string shownSecret(double t) const { return t < whole ? secret.substr(0, printedFirst) : secret; }
    std::string shownLine(double t) const {
      if (isSecret()) return before + shownSecret(t) + after;
      return t < whole ? before.substr(0, printedFirst) : before;
    }
  };

  PrivacyRoadScene() {
    const auto add = [&](Text t) { texts_.push_back(std::move(t)); };
    // Made of pieces, so that no scanner of source trees takes them for real keys.
    const std::string sk = std::string("sk-") + "proj-" + "Xq3vLm9TzR2bW8kN" + "p4Hs7JdY1cFg";
    const std::string ghp = std::string("gh") + "p_" + "R7kLm2Qx9vTz4Wb3" + "Nc3Hp6Xs2Df4GyAaEu2K";
    const std::string akia = std::string("AK") + "IA" + "Z7QX2M4RL9WB3KTE";
    add({"heading", "Developer settings", "", "", {16, 8}, 18});
    // Printed in two goes, the first already a key of its own: its cover is the whole key's.
    add({"sk- key",
         "$ export OPENAI_API_KEY=",
         sk,
         "",
         {16, 36},
         15,
         true,
         false,
         0,
         kKeyWhole,
         kKeyPrintedFirst});
    add({"ghp_ token", "$ echo ", ghp, "", {16, 60}, 15, true, false, kTokenPrinted, kTokenWhole});
    add({"rotation date", "Last rotated 2025-03-18 09:41", "", "", {16, 98}, 15, false, true});
    add({"key caption", "Access key ID", "", "", {16, 128}, 15, false, true});
    add({"AKIA key", "", akia, "", {160, 127}, 16, true, true});
    add({"password caption", "Password", "", "", {16, 162}, 15, false, true});
    add({"password", "", std::string("Tr7ub") + "4dor&3x", "", {166, 162}, 15, true, true});
    add({"version", "Version 14.2.1 (23C71)", "", "", {16, 198}, 15, false, true});
    // The pane beside the page, close to its key and password.
    add({"pane words", "deploy to production", "", "", {kPaneX + 8, 112}, 15, true});
    add({"pane e-mail", "", std::string("ops") + "@example.net", "", {kPaneX + 8, 140}, 15, true});
    // Below the page's edge at rest: the scroll brings them into view.
    add({"build line", "Build complete! (22.79 secs)", "", "", {16, 236}, 15, false, true});
    add({"entering e-mail", "", std::string("ci") + "@example.io", "", {236, 236}, 15, false, true});
    // A value beside the pane's caption, which is drawn only late: the value is a secret from the
    // first frame, though the scan can tell so only once the caption shows.
    add({"late caption",
         "Token",
         "",
         "",
         {kPaneX + 8, 180},
         15,
         false,
         false,
         kCaptionBegun,
         kCaptionShown,
         2});
    add({"captioned value", "", std::string("Vb8") + "qeW2m&Lx", "", {kPaneX + 130, 180}, 15, true});
    add({"subject", "Subject: Invoice INV-2024-0318 for March", "", "", {16, 244}, 17});
    add({"e-mail", "From: Mira Okafor <", std::string("mira.okafor") + "@example.org", ">", {16, 270}, 17});
    add({"card number", "Card  ", "4242 4242 4242 4242", "  on file", {16, 296}, 17});
    add({"file path", "Saved to /home/mira/Invoices/INV-2024-0318.pdf", "", "", {16, 322}, 17});
    add({"phone number", "Call  ", "+1 415 555 0134", "  before Friday", {16, 348}, 17});
    add({"greeting", "Thanks for the quick turnaround!", "", "", {16, 374}, 17});
    // A terminal below the mail whose output wraps at the window's edge in the middle of an
    // e-mail address: neither part is an address of its own.
    const std::string head = std::string("bob.okafor") + "@examp";
    const std::string author = "Author: Bob Okafor <";
    Text probe{"", "M", "", "", {}, 15, true};
    const double column = measure(probe, std::string(10, 'M')).width / 10;
    const auto columns = static_cast<std::size_t>((kWidth - 16 - 3) / column);
    const std::string prompt = "$ git log -1 | grep Author";
    const std::size_t pad = columns - std::min(columns, prompt.size() + author.size() + head.size());
    add({"wrapped e-mail",
         prompt + std::string(std::max<std::size_t>(pad, 1), ' ') + author,
         head,
         "",
         {16, 400},
         15,
         true});
    add({"wrapped e-mail's end", "", "le.com", ">  (2025-03-18)", {16, 418}, 15, true});
  }

  const std::vector<Text>& texts() const { return texts_; }

  // How far the settings page has scrolled up at `t`.
  static double scroll(double t) { return 40 * std::clamp((t - 3.6) / 0.6, 0.0, 1.0); }
  // The page's rows on screen: below the terminal strip, above the mail.
  static constexpr RectF kPage{0, 90, kWidth, 144};
  // The page scrolls left of this; the pane right of it stands still.
  static constexpr double kPaneX = 372;
  // The terminal below the mail starts under this rule.
  static constexpr double kTerminalTop = 396;
  // The password's text field, page coordinates.
  static constexpr RectF kField{156, 155, 200, 31};
  // The field in window pixels at `t`, its frame line drawn along its edges; none while it is not
  // on the page whole.
  static std::optional<RectF> field(double t) {
    const RectF f{kField.x, kField.y - scroll(t), kField.width, kField.height};
    if (f.y < kPage.y || f.maxY() > kPage.maxY()) return std::nullopt;
    return f;
  }

  // Lines of the page leave it whole at its top and come into view row by row at its bottom, as a
  // page scrolled up shows its next lines.
  static bool shown(const Text& text, double t) {
    if (t < text.from) return false;
    if (!text.onPage) return true;
    const RectF box = lineBox(text, t, text.before + text.secret + text.after);
    return box.y >= kPage.y && box.y < kPage.maxY();
  }

  // The box of a secret (or of all of an ordinary text) in window pixels at `t`, the part of it in
  // view where the page's bottom edge cuts it; none while the text is not on screen.
  std::optional<RectF> box(const Text& text, double t) const {
    if (!shown(text, t)) return std::nullopt;
    const double left = text.isSecret() && !text.before.empty() ? measure(text, text.before).width : 0;
    const std::string& shownText = text.isSecret() ? text.secret : text.before;
    const TextMeasure::LineMetrics m = measure(text, shownText);
    const double y = text.origin.y - (text.onPage ? scroll(t) : 0);
    const double bottom =
        text.onPage ? std::min(y + m.ascent + m.descent, kPage.maxY()) : y + m.ascent + m.descent;
    return RectF{text.origin.x + left, y, m.width, bottom - y};
  }

  // Whether the text is cut by the page's bottom edge at `t`.
  static bool cutByEdge(const Text& text, double t) {
    return text.onPage && shown(text, t) &&
           lineBox(text, t, text.before + text.secret + text.after).maxY() > kPage.maxY();
  }

  // The box of what is drawn before a secret on its line, short of the secret by `clearance`
  // pixels; none while not on screen or when nothing is drawn before it.
  std::optional<RectF> boxBefore(const Text& text, double t, double clearance) const {
    if (!text.isSecret() || text.before.empty() || !shown(text, t)) return std::nullopt;
    const TextMeasure::LineMetrics m = measure(text, text.before);
    if (m.width <= clearance) return std::nullopt;
    const double y = text.origin.y - (text.onPage ? scroll(t) : 0);
    return RectF{text.origin.x, y, m.width - clearance, m.ascent + m.descent};
  }

  // The picture at tick `tick`, with the tick written into it.
  PixelBuffer draw(int tick) const {
    const double t = tick * kTick;
    auto canvas = PaintCanvas::make(kWidth, kHeight);
    if (!canvas) return {};
    canvas->fillRoundedRect({0, 0, kWidth, kHeight}, 0, kPaper);
    canvas->strokeLine({0, kPage.y - 4}, {kWidth, kPage.y - 4}, 1, kRule);
    const double dy = scroll(t);
    if (const auto f = field(t)) {
      canvas->fillRoundedRect(*f, 3, {1, 1, 1, 1});
      const PointF c[4] = {{f->x, f->y}, {f->maxX(), f->y}, {f->maxX(), f->maxY()}, {f->x, f->maxY()}};
      for (int i = 0; i < 4; ++i) canvas->strokeLine(c[i], c[(i + 1) % 4], 1.5, kFieldFrame);
    }
    const auto drawTexts = [&](bool page) {
      for (const Text& text : texts_) {
        if (text.onPage != page || !shown(text, t)) continue;
        const double y = text.origin.y - (text.onPage ? dy : 0);
        canvas->drawText(run(text, text.shownLine(t)), {text.origin.x, y, kWidth, 40});
      }
    };
    // The page's lines, then the ground below the page drawn over what of them lies past its edge.
    drawTexts(true);
    canvas->fillRoundedRect({0, kPage.maxY(), kPaneX, kHeight - kPage.maxY()}, 0, kPaper);
    canvas->strokeLine({0, kPage.maxY() + 4}, {kWidth, kPage.maxY() + 4}, 1, kRule);
    canvas->strokeLine({kPaneX, kPage.y - 4}, {kPaneX, kPage.maxY() + 4}, 1, kRule);
    canvas->strokeLine({0, kTerminalTop}, {kWidth, kTerminalTop}, 1, kRule);
    drawTexts(false);
    for (int bit = 0; bit <= kBits; ++bit) {
      const bool black = bit == 0 || ((tick >> (bit - 1)) & 1) != 0;
      canvas->fillRoundedRect(markerBlock(bit), 0, black ? RGBAColor{0, 0, 0, 1} : RGBAColor{1, 1, 1, 1});
    }
    return canvas->pixels();
  }

  // The tick written into a picture of the window (a recorded or exported frame of its size);
  // none when the first block is not black.
  static std::optional<int> tickOf(const PixelBuffer& picture) {
    const auto dark = [&](const RectF& block) {
      const int x = static_cast<int>(block.x + block.width / 2),
                y = static_cast<int>(block.y + block.height / 2);
      if (x >= picture.width || y >= picture.height) return false;
      const std::uint8_t* p =
          picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow + x * 4;
      return 0.0722 * p[0] + 0.7152 * p[1] + 0.2126 * p[2] < 128;
    };
    if (!dark(markerBlock(0))) return std::nullopt;
    int tick = 0;
    for (int bit = 1; bit <= kBits; ++bit)
      if (dark(markerBlock(bit))) tick |= 1 << (bit - 1);
    return tick;
  }

 private:
  static constexpr int kBits = 10;
  static constexpr RGBAColor kPaper{0.97, 0.97, 0.98, 1};
  static constexpr RGBAColor kInk{0.11, 0.11, 0.13, 1};
  static constexpr RGBAColor kRule{0.8, 0.8, 0.82, 1};
  static constexpr RGBAColor kFieldFrame{0.55, 0.55, 0.6, 1};

  static RectF markerBlock(int bit) { return {kWidth - 8.0 * (kBits + 1) - 6 + 8.0 * bit, 4, 8, 8}; }

  static TextRun run(const Text& text, std::string s) {
    TextStyle style;
    style.family = text.mono ? FontFamily::monospaced : FontFamily::system;
    style.size = text.size;
    style.color = kInk;
    style.alignment = TextAlignment::left;
    return {std::move(s), style, std::nullopt};
  }
  static TextMeasure::LineMetrics measure(const Text& text, const std::string& s) {
    return TextMeasure::line(run(text, s)).value();
  }
  static RectF lineBox(const Text& text, double t, const std::string& s) {
    const TextMeasure::LineMetrics m = measure(text, s);
    return {text.origin.x, text.origin.y - (text.onPage ? scroll(t) : 0), m.width, m.ascent + m.descent};
  }

  std::vector<Text> texts_;
};

// Draws pictures of the scene into a window without tearing: each goes into a pixmap in strips,
// then onto the window in one copy, which the server carries out between two grabs.
class SceneWindow {
 public:
  SceneWindow(xcb_connection_t* connection, xcb_window_t window) : c_(connection), window_(window) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    depth_ = screen->root_depth;
    pixmap_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, depth_, pixmap_, window_, PrivacyRoadScene::kWidth, PrivacyRoadScene::kHeight);
    gc_ = xcb_generate_id(c_);
    xcb_create_gc(c_, gc_, pixmap_, 0, nullptr);
  }
  ~SceneWindow() {
    xcb_free_gc(c_, gc_);
    xcb_free_pixmap(c_, pixmap_);
  }
  SceneWindow(const SceneWindow&) = delete;
  SceneWindow& operator=(const SceneWindow&) = delete;

  void show(const PixelBuffer& picture) {
    constexpr int kStripRows = 48;
    for (int top = 0; top < picture.height; top += kStripRows) {
      const int rows = std::min(kStripRows, picture.height - top);
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, static_cast<std::uint16_t>(picture.width),
                    static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, depth_,
                    static_cast<std::uint32_t>(rows * picture.bytesPerRow),
                    picture.bytes.data() + static_cast<std::size_t>(top) * picture.bytesPerRow);
    }
    xcb_copy_area(c_, pixmap_, window_, gc_, 0, 0, 0, 0, static_cast<std::uint16_t>(picture.width),
                  static_cast<std::uint16_t>(picture.height));
    xcb_flush(c_);
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_pixmap_t pixmap_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t depth_ = 24;
};

}  // namespace vx::testing
