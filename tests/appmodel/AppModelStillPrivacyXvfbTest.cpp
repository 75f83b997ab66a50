// The privacy scan of a screen that stands still, seen from outside: an xterm on a private X server
// shows a made-up .env file (a Stripe key, a GitHub token, a database password), the model records
// it with nothing moving for 2, 4 and 8 seconds, scans it with its defaults and exports it. Every
// exported frame has each value under a cover, no cover reaches over the characters the
// recogniser boxed before its value by more than a pixel, a cover on the terminal's white ground
// is as light as the ground, and each item is named by its value and covered from the start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "PrivacyRoadPictures.h"
#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SensitiveScanJob.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Privacy/SensitiveText.h"
#include "core/Privacy/UTF16Text.h"
#include "platform/vision/TextRecognizer.h"
#include "render/Source/VideoFrameSource.h"

extern char** environ;

namespace vx::AppModelStillPrivacyTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Luma;

constexpr int kFps = 10;
// A covered box shows no edges: neighbouring pixels differ by at most this much in luma.
constexpr int kSmooth = 32;
// A cover on white: within this many luma levels of the ground around it.
constexpr int kGroundLevels = 6;
// The overlap allowed between a cover and the characters beside its value, in pixels.
constexpr double kBiteAllowed = 1.0;

struct Secret {
  std::string name;  // the variable, as printed before "="
  std::string value;
};

// Made of pieces, so that no scanner of source trees takes them for real keys.
std::vector<Secret> secrets() {
  return {{"STRIPE_SECRET_KEY", std::string("sk_") + "live_" + "4eC39HqLyjWDarjtT1" + "zdp7dc"},
          {"GITHUB_TOKEN", std::string("gh") + "p_" + "16C7e42F292c6912E7710c83" + "8347Ae178B4a"},
          {"DATABASE_PASSWORD", std::string("Tr0ub") + "4dor&3xkcd"}};
}

// An xterm of its own on the session's server, showing the file and then waiting.
class Terminal {
 public:
  Terminal(const char* display, const fs::path& file) {
    std::vector<std::string> args{"xterm",
                                  "-geometry",
                                  "72x6+40+40",
                                  "-fa",
                                  "DejaVu Sans Mono",
                                  "-fs",
                                  "11",
                                  "-e",
                                  "sh",
                                  "-c",
                                  fmt::format("cat '{}'; sleep 600", file.string())};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{std::string("DISPLAY=") + display};
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("DISPLAY=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawnp(&pid_, "xterm", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Terminal() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

bool haveXterm() { return std::system("command -v xterm >/dev/null 2>&1") == 0; }

// The first mapped child of the root: the terminal's window, with its place on screen.
std::optional<RectF> terminalWindow(xcb_connection_t* c) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return std::nullopt;
  std::optional<RectF> out;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !out; ++i) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable) continue;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
    if (g && g->width > 100) out = RectF{double(g->x), double(g->y), double(g->width), double(g->height)};
    std::free(g);
  }
  std::free(tree);
  return out;
}

// The lines of text the terminal shows in `window`: the bands of rows that hold a dark pixel on its
// light ground (its cursor counts as one); -1 when the screen cannot be read. `pixels` gets what was read.
int darkBands(xcb_connection_t* c, const RectF& window, std::vector<std::uint8_t>& pixels) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto width = static_cast<std::uint16_t>(window.width),
             height = static_cast<std::uint16_t>(window.height);
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(window.x),
                    static_cast<std::int16_t>(window.y), width, height, ~0u),
      nullptr);
  if (!image) return -1;
  const std::uint8_t* data = xcb_get_image_data(image);
  const int length = xcb_get_image_data_length(image);
  pixels.assign(data, data + length);
  std::free(image);
  if (length < int(width) * height * 4) return -1;
  int bands = 0;
  bool inBand = false;
  constexpr int kBorderClearance = 4;
  for (int y = kBorderClearance; y < height - kBorderClearance; ++y) {
    bool dark = false;
    // Clear of the window's border, which is dark on every row.
    for (int x = kBorderClearance; x < width - kBorderClearance && !dark; ++x) {
      const std::uint8_t* p = pixels.data() + (std::size_t(y) * width + x) * 4;
      dark = p[0] < 96 && p[1] < 96 && p[2] < 96;
    }
    if (dark && !inBand) ++bands;
    inBand = dark;
  }
  return bands;
}

// Where the recogniser reads each value on the uncovered frame: the value's characters, and the
// character just before it ("=").
struct ValueBoxes {
  RectF value;
  RectF before;
};

std::map<std::string, ValueBoxes> readValues(const PixelBuffer& frame, std::string& seen) {
  std::map<std::string, ValueBoxes> out;
  auto recognizer = makeTextRecognizer();
  if (!recognizer) return out;
  const auto lines = (*recognizer)->recognize(frame, {});
  if (!lines) return out;
  for (const RecognizedLine& line : *lines) {
    seen += "\n  " + line.text;
    for (const Secret& s : secrets()) {
      const std::u16string text = UTF16Text::fromUTF8(line.text);
      const std::u16string name = UTF16Text::fromUTF8(s.name.substr(0, 6));
      const auto at = text.find(name);
      const auto equals = text.find(u'=', at == std::u16string::npos ? 0 : at);
      if (at == std::u16string::npos || equals == std::u16string::npos || equals + 1 >= text.size()) continue;
      const auto value = line.boxOf(equals + 1, text.size() - equals - 1);
      const auto before = line.boxOf(equals, 1);
      if (value && before) out[s.name] = {*value, *before};
    }
  }
  return out;
}

class AppModelStillPrivacyXvfbTest : public ::testing::TestWithParam<int> {};

TEST_P(AppModelStillPrivacyXvfbTest, EverySecretStaysCoveredWithoutBitingItsName) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  if (!haveXterm()) GTEST_SKIP() << "xterm is not installed";
  const int seconds = GetParam();
  testing::XvfbRecordingSession session(fmt::format("still-privacy-{}", seconds));
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = kFps;
    s.capturesMicrophone = false;
    s.capturesCamera = false;
    s.mode = DemoMode::desktopApp;
  });

  const fs::path env = session.home.root() / ".env";
  {
    std::ofstream file(env);
    for (const Secret& s : secrets()) file << s.name << '=' << s.value << '\n';
  }
  session.x.movePointer(2, 2);
  const Terminal terminal(session.server.display(), env);
  ASSERT_TRUE(terminal.started());
  std::optional<RectF> window;
  for (int i = 0; i < 100 && !window; ++i) {
    std::this_thread::sleep_for(100ms);
    window = terminalWindow(session.x.get());
  }
  ASSERT_TRUE(window) << "the terminal shows no window";
  // The file printed and drawn: a line for each secret, and the picture the same twice running.
  {
    std::vector<std::uint8_t> before, now;
    int lines = -1;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      lines = darkBands(session.x.get(), *window, now);
      if (lines >= int(secrets().size()) && now == before) break;
      before.swap(now);
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(lines >= int(secrets().size()) && now == before)
        << "the terminal showed " << lines << " lines of text, or never held still";
  }

  const auto displays = session.desktop->displays();
  ASSERT_TRUE(displays && !displays->empty());
  m.recordingRoad().beginRecording(CaptureTarget::region(
      displays->front().id,
      {window->x, window->y, 2 * std::floor(window->width / 2), 2 * std::floor(window->height / 2)}));
  ASSERT_TRUE(session.mainQueue.runUntil(
      [&] {
        return m.recordingRoad().captureState.get() == CaptureState::recording() ||
               m.messages().errorMessage.get();
      },
      60s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  session.mainQueue.runUntil([] { return false; }, std::chrono::seconds(seconds));
  bool stopped = false;
  m.recordingRoad().stopRecording([&] { stopped = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return stopped; }, 180s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  m.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(session.finishScan(600s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  testing::showPicturePlain(m);
  const DemoProject project = m.document().project->value();
  const std::string asset = project.timeline.clips.front().asset;
  std::string tracks;
  for (const RedactionTrack& t : project.redactions)
    tracks += fmt::format("\n  {} {} {:.2f}-{:.2f}", rawValue(t.kind), t.label, t.start, t.end);
  EXPECT_EQ(project.redactions.size(), secrets().size()) << tracks;

  auto recorded = VideoFrameSource::open(m.document().package->value().assetURL(asset));
  ASSERT_TRUE(recorded) << recorded.error().message();
  auto still = (*recorded)->frame(std::min(0.5, (*recorded)->duration() / 2));
  ASSERT_TRUE(still && *still);
  std::string read;
  const auto boxes = readValues(**still, read);
  ASSERT_EQ(boxes.size(), secrets().size()) << "the recogniser read:" << read;
  const double w = (**still).width, h = (**still).height;

  // Covers at every 50 ms of source time: each value under one, none over the character before it.
  std::map<std::string, std::string> bare, biting;
  const std::vector<Secret> secrets = AppModelStillPrivacyTests::secrets();
  // The timeline plays the recording from its start, as long as the recording's video lasts.
  const double played = std::min((*recorded)->duration(), project.timeline.duration());
  for (double t = 0; t < played; t += 0.05) {
    const auto covers = ProjectRedactions::activeRedactions(project, t, asset);
    for (const auto& [name, box] : boxes) {
      const auto holds = std::find_if(covers.begin(), covers.end(), [&](const auto& c) {
        return c.rect.x * w <= box.value.x + 0.5 && (c.rect.x + c.rect.width) * w >= box.value.maxX() - 0.5 &&
               c.rect.y * h <= box.value.y + 0.5 && (c.rect.y + c.rect.height) * h >= box.value.maxY() - 0.5;
      });
      if (holds == covers.end()) {
        bare.try_emplace(name, fmt::format("{:.2f}", t));
        continue;
      }
      // The list names the item by its value and from when it is first covered: the take's start.
      if (t == 0) {
        const auto secret =
            std::find_if(secrets.begin(), secrets.end(), [&](const Secret& x) { return x.name == name; });
        EXPECT_EQ(holds->track->label, SensitiveText::label(secret->value, holds->track->kind)) << name;
        EXPECT_LE(holds->track->start, 0.05) << name;
      }
      if (holds->rect.x * w < box.before.maxX() - kBiteAllowed) {
        biting.try_emplace(name, fmt::format("at {:.2f} from x {:.1f}, the \"=\" ending at {:.1f}", t,
                                             holds->rect.x * w, box.before.maxX()));
      }
    }
  }
  for (const auto& [name, at] : bare) ADD_FAILURE() << name << " has no cover from " << at << tracks;
  for (const auto& [name, at] : biting) ADD_FAILURE() << name << "'s cover reaches over its \"=\" " << at;

  const fs::path movie = session.home.root() / "still.mp4";
  bool exported = false;
  m.exporting().export_(testing::recordingSizedExport(project, kFps), movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  auto out = VideoFrameSource::open(movie);
  ASSERT_TRUE(out) << out.error().message();
  const int frames = static_cast<int>(std::floor((*out)->duration() * kFps + 0.5));
  ASSERT_GE(frames, seconds * kFps - kFps);
  const Luma uncovered(**still);
  // The page's own level: the one most of the uncovered picture holds. (The rows beside a value
  // are no measure of it: the first line's recognised box may reach to the window's edge line.)
  const int page = [&] {
    std::array<int, 256> counts{};
    for (const std::uint8_t v : uncovered.values) ++counts[v];
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  }();
  std::map<std::string, std::vector<int>> shown, grey;
  for (int k = 0; k < frames; ++k) {
    auto frame = (*out)->frame((k + 0.5) / kFps);
    ASSERT_TRUE(frame && *frame) << "exported frame " << k;
    const Luma picture(**frame);
    for (const auto& [name, box] : boxes) {
      if (uncovered.sharpest(box.value) <= kSmooth) continue;
      if (picture.sharpest(box.value) > kSmooth) shown[name].push_back(k);
      if (std::abs(picture.mean(box.value) - page) > kGroundLevels) grey[name].push_back(k);
    }
  }
  for (const auto& [name, at] : shown)
    ADD_FAILURE() << name << " shows in " << at.size() << " of " << frames << " exported frames, from frame "
                  << at.front() << tracks;
  for (const auto& [name, at] : grey)
    ADD_FAILURE() << name << "'s cover differs from the ground in " << at.size() << " frames" << tracks;
}

INSTANTIATE_TEST_SUITE_P(Lengths, AppModelStillPrivacyXvfbTest, ::testing::Values(2, 4, 8),
                         [](const auto& info) { return fmt::format("{}s", info.param); });

}  // namespace
}  // namespace vx::AppModelStillPrivacyTests
