#include "appmodel/RecordSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "appmodel/ScreenCastToken.h"
#include "appmodel/SettingsStore.h"

namespace vx {
namespace {

RecordSettings loadFrom(const std::string& bytes) {
  MemorySettingsStore store;
  store.setData(RecordSettings::storageKey, bytes);
  return RecordSettings::load(store);
}

TEST(RecordSettings, NothingStoredGivesTheDefaultsWithVoiceCleaningOn) {
  const MemorySettingsStore store;
  const RecordSettings s = RecordSettings::load(store);
  EXPECT_EQ(s, RecordSettings{});
  EXPECT_EQ(s.mode, DemoMode::desktopApp);
  EXPECT_EQ(s.fps, 60);
  EXPECT_EQ(s.countdown, 3);
  EXPECT_EQ(s.maxDimension, 7680);
  EXPECT_TRUE(s.capturesMicrophone);
  EXPECT_TRUE(s.capturesSystemAudio);
  EXPECT_FALSE(s.capturesCamera);
  EXPECT_EQ(s.aspectLock, AspectLock::free);
  EXPECT_FALSE(s.cleansVoice.has_value());
  EXPECT_TRUE(s.cleansVoiceOrDefault());
}

TEST(RecordSettings, EachKeyIsReadOnItsOwn) {
  struct Case {
    const char* stored;
    std::function<void(RecordSettings&)> expected;  // applied to the defaults
  };
  const Case cases[] = {
      {R"({"fps":30})", [](RecordSettings& s) { s.fps = 30; }},
      {R"({"fps":"30","countdown":5})", [](RecordSettings& s) { s.countdown = 5; }},
      {R"({"mode":"terminal","aspectLock":"diagonal"})",
       [](RecordSettings& s) { s.mode = DemoMode::terminal; }},
      {R"({"mode":"spaceship","fps":24})", [](RecordSettings& s) { s.fps = 24; }},
      {R"({"capturesMicrophone":null,"capturesCamera":null})", [](RecordSettings&) {}},
      {R"({"capturesCamera":1,"capturesSystemAudio":false})",
       [](RecordSettings& s) { s.capturesSystemAudio = false; }},
      {R"({"fps":29.97,"maxDimension":1e30})", [](RecordSettings&) {}},
      {R"({"microphoneDeviceID":7,"cameraDeviceID":"video2"})",
       [](RecordSettings& s) { s.cameraDeviceID = "video2"; }},
      {R"({"cameraSetup":{"size":0.3},"cleansVoice":false})",
       [](RecordSettings& s) { s.cleansVoice = false; }},
      {R"({"cameraBubbleSide":"big","unknown":true,"fps":0,"countdown":-4})",
       [](RecordSettings& s) {
         s.fps = 0;
         s.countdown = -4;
       }},
      {R"([1,2,3])", [](RecordSettings&) {}},
      {R"("fps")", [](RecordSettings&) {}},
      {"not json at all", [](RecordSettings&) {}},
      {"", [](RecordSettings&) {}},
  };
  for (const Case& c : cases) {
    RecordSettings expected;
    c.expected(expected);
    EXPECT_EQ(loadFrom(c.stored), expected) << c.stored;
  }
}

TEST(RecordSettings, EveryFieldComesBackAfterARelaunch) {
  RecordSettings s;
  s.mode = DemoMode::website;
  s.fps = 30;
  s.capturesMicrophone = false;
  s.capturesSystemAudio = false;
  s.capturesCamera = true;
  s.countdown = 0;
  s.maxDimension = 3840;
  s.microphoneDeviceID = "alsa_input.usb";
  s.cameraDeviceID = "/dev/video2";
  s.aspectLock = AspectLock::vertical;
  s.cameraSetup = CameraSetup(0.3, CameraShape::roundedSquare, CameraPlacement::topLeft, SceneLayout::split);
  s.cameraBubbleSide = 212.5;
  s.cleansVoice = false;

  MemorySettingsStore store;
  s.save(store);
  EXPECT_EQ(RecordSettings::load(store), s);
}

TEST(RecordSettings, AbsentOptionalsAreLeftOutOfTheStoredObject) {
  MemorySettingsStore store;
  RecordSettings{}.save(store);
  const auto stored = nlohmann::json::parse(*store.data(RecordSettings::storageKey));
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored.size(), 8u);
  for (const char* key :
       {"microphoneDeviceID", "cameraDeviceID", "cameraSetup", "cameraBubbleSide", "cleansVoice"})
    EXPECT_FALSE(stored.contains(key)) << key;
  EXPECT_EQ(stored["mode"], "desktopApp");
  EXPECT_EQ(stored["aspectLock"], "free");
  EXPECT_EQ(stored["fps"], 60);
}

TEST(RecordSettings, AValueJSONCannotHoldLeavesTheStoredSettingsAsTheyWere) {
  MemorySettingsStore store;
  RecordSettings kept;
  kept.fps = 24;
  kept.save(store);
  RecordSettings broken;
  broken.cameraBubbleSide = std::numeric_limits<double>::infinity();
  broken.save(store);
  EXPECT_EQ(store.writeCount(), 1u);
  EXPECT_EQ(RecordSettings::load(store).fps, 24);
}

TEST(RecordSettings, ACaptureTakesTheStoredNumbersWithinTheirRanges) {
  struct Case {
    int fps, countdown, maxDimension;
    int heldFPS, heldCountdown, heldMaxDimension;
  };
  const Case cases[] = {
      {60, 3, 7680, 60, 3, 7680},
      {0, -4, 0, 1, 0, 64},
      {-30, 11, 63, 1, 10, 64},
      {1, 0, 64, 1, 0, 64},
      {120, 10, 16384, 120, 10, 16384},
      {121, 600, 16385, 120, 10, 16384},
      {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 120,
       0, 16384},
  };
  for (const Case& c : cases) {
    RecordSettings stored;
    stored.fps = c.fps;
    stored.countdown = c.countdown;
    stored.maxDimension = c.maxDimension;
    stored.cleansVoice = false;
    const RecordSettings held = stored.clampedForCapture();
    EXPECT_EQ(held.fps, c.heldFPS) << c.fps;
    EXPECT_EQ(held.countdown, c.heldCountdown) << c.countdown;
    EXPECT_EQ(held.maxDimension, c.heldMaxDimension) << c.maxDimension;
    EXPECT_EQ(held.cleansVoice, stored.cleansVoice);
  }
}

// The portal's restore token as the settings hold it: one the portal could have made is taken,
// anything else (not UTF-8, controls, far too long) is dropped without a word and the portal asks.
TEST(ScreenCastToken, OnlyATokenThePortalCouldHaveMadeIsTaken) {
  const struct {
    std::string stored;
    bool taken;
  } cases[] = {
      {"3f1c2a9e-5b7d-4e21-9c0a-6d8f1b2e3a4c", true},
      {"", false},
      {"\xff\xfe\x80token", false},
      {std::string("with\0nul", 8), false},
      {"line\nbreak", false},
      {"caf\xc3\xa9", false},
      {std::string(513, 'a'), false},
  };
  for (const auto& c : cases) {
    MemorySettingsStore store;
    ScreenCastToken::save(store, c.stored);
    EXPECT_EQ(ScreenCastToken::load(store), c.taken ? std::optional(c.stored) : std::nullopt) << c.stored;
  }
}

}  // namespace
}  // namespace vx
