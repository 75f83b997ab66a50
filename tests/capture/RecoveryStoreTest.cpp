#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "capture/RecordingsFolder.h"
#include "capture/RecoveryStore.h"
#include "capture/ReferenceDate.h"
#include "core/Util/FileURL.h"
#include "support/GeneratedMovies.h"
#include "support/RunRegardless.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SegmentFile {
  std::string fileName;
  double duration = 30;
  // Bytes written to the file; nothing is written for a negative size.
  long size = 4096;
};

class RecoveryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("VEXMARA_TEST_TMP");
    std::string pattern = std::string(base ? base : "/tmp") + "/recovery-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    recordings = scratch / "Recordings";
    outside = scratch / "outside";
    fs::create_directories(recordings);
    fs::create_directories(outside);
  }
  void TearDown() override { fs::remove_all(scratch); }

  static void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }

  static std::string markerJSON(const UUID& id, const fs::path& directory, Date startedAt = Date(1000s)) {
    return RecoveryStore::Marker{id, directory, startedAt, DemoMode::terminal}.toJSON();
  }

  static std::string manifestJSON(const UUID& id, const std::vector<SegmentFile>& segments) {
    SegmentWriter::Manifest manifest{id, Date(2000s), 3024, 1964, 60, {}, false};
    double start = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      manifest.segments.push_back(
          {static_cast<std::int64_t>(i), segments[i].fileName, start, segments[i].duration});
      start += segments[i].duration;
    }
    return manifest.toJSON();
  }

  // A working folder as an interrupted recording leaves it; returns its path. Without a name it
  // is named as the engine names its working folders, by the recording's identifier.
  fs::path makeRecording(const std::string& name, const std::vector<SegmentFile>& segments,
                         Date startedAt = Date(1000s), std::optional<UUID> given = std::nullopt) {
    const UUID id = given.value_or(UUID::random());
    const fs::path folder = recordings / (name.empty() ? id.uuidString() : name);
    fs::create_directories(folder);
    writeFile(folder / "in-progress.json", markerJSON(id, folder, startedAt));
    writeFile(folder / "manifest.json", manifestJSON(id, segments));
    for (const SegmentFile& s : segments) {
      if (s.size >= 0) writeFile(folder / s.fileName, std::string(static_cast<std::size_t>(s.size), 'v'));
    }
    return folder;
  }

  static void setModified(const fs::path& path, std::chrono::seconds age) {
    const auto when = std::chrono::system_clock::now() - age;
    const auto sinceEpoch = when.time_since_epoch();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  std::vector<std::string> foundNames() const {
    std::vector<std::string> names;
    for (const auto& r : RecoveryStore::findRecoverable(recordings))
      names.push_back(r.marker.directory.filename().string());
    return names;
  }

  fs::path scratch, recordings, outside;
};

TEST_F(RecoveryStoreTest, MarkerIsWrittenInFieldOrderAndRemovedOnce) {
  const fs::path folder = recordings / "A";
  fs::create_directories(folder);
  const UUID id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(RecoveryStore::markInProgress(folder, id, DemoMode::desktopApp));

  std::ifstream in(folder / "in-progress.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string prefix = R"({"recordingID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","directory":")" +
                             FileURL::fromPath(folder, true) + R"(","startedAt":)";
  EXPECT_TRUE(text.starts_with(prefix)) << text;
  EXPECT_TRUE(text.ends_with(R"(,"mode":"desktopApp"})")) << text;
  const auto marker = RecoveryStore::Marker::fromJSON(text);
  ASSERT_TRUE(marker) << marker.error().describe();
  EXPECT_LT(std::chrono::abs(marker->startedAt - std::chrono::system_clock::now()), 60s);
  EXPECT_EQ(marker->directory, fs::path(folder.string() + "/"));

  ASSERT_TRUE(RecoveryStore::markComplete(folder));
  EXPECT_FALSE(fs::exists(folder / "in-progress.json"));
  EXPECT_TRUE(RecoveryStore::markComplete(folder));
  EXPECT_EQ(RecoveryStore::metadataCheckpointURL(folder), folder / "events.json");
}

TEST_F(RecoveryStoreTest, MarkerNeedsEveryKey) {
  const std::string good = markerJSON(UUID::random(), "/r/X");
  ASSERT_TRUE(RecoveryStore::Marker::fromJSON(good));
  for (const char* key : {"recordingID", "directory", "startedAt", "mode"}) {
    auto json = nlohmann::json::parse(good);
    json.erase(key);
    EXPECT_FALSE(RecoveryStore::Marker::fromJSON(json.dump())) << key;
  }
  for (const char* bad : {R"("directory":"/r/X")", R"("directory":"file://r/X")", R"("mode":"Website")",
                          R"("startedAt":"2026-01-01T00:00:00Z")", R"("recordingID":"nope")",
                          // Beyond the clock's range: refused rather than shown as 1677.
                          R"("startedAt":-1e11)", R"("startedAt":1e10)"}) {
    auto json = nlohmann::json::parse(good);
    json.update(nlohmann::json::parse(std::string("{") + bad + "}"));
    EXPECT_FALSE(RecoveryStore::Marker::fromJSON(json.dump())) << bad;
  }
}

TEST_F(RecoveryStoreTest, MissingOrEmptyRecordingsFolderOffersNothing) {
  EXPECT_TRUE(RecoveryStore::findRecoverable(recordings).empty());
  EXPECT_TRUE(RecoveryStore::findRecoverable(scratch / "missing").empty());
  RecoveryStore::pruneOldRecordings(14, scratch / "missing");
}

TEST_F(RecoveryStoreTest, OffersFoldersWithAUsableSegment) {
  makeRecording("small", {{"segment-000.mov", 30, 1024}});
  makeRecording("enough", {{"segment-000.mov", 30, 1025}});
  makeRecording("no-files", {{"segment-000.mov", 30, -1}});
  makeRecording("empty-manifest", {});
  const fs::path noManifest = makeRecording("no-manifest", {{"segment-000.mov"}});
  fs::remove(noManifest / "manifest.json");
  const fs::path noMarker = makeRecording("no-marker", {{"segment-000.mov"}});
  fs::remove(noMarker / "in-progress.json");
  writeFile(recordings / "loose.json", "{}");
  EXPECT_EQ(foundNames(), std::vector<std::string>{"enough"});
}

TEST_F(RecoveryStoreTest, SkipsFoldersWhoseManifestLacksARequiredKey) {
  const fs::path noComplete = makeRecording("no-complete", {{"segment-000.mov"}});
  auto manifest = nlohmann::json::parse(manifestJSON(UUID::random(), {{"segment-000.mov"}}));
  manifest.erase("isComplete");
  writeFile(noComplete / "manifest.json", manifest.dump());
  EXPECT_TRUE(foundNames().empty());
}

// A marker that cannot be read still says that the recording never finished: one whose segments
// can be read is offered from its manifest, with the reason; one with nothing readable goes.
TEST_F(RecoveryStoreTest, ADamagedMarkerOffersTheSegmentsWithTheReasonOrGoesWithNothingToRead) {
  const auto replaceMarker = [&](const fs::path& folder, const std::string& form) {
    const fs::path marker = folder / "in-progress.json";
    const std::string whole = markerJSON(UUID::random(), folder);
    fs::remove(marker);
    if (form == "truncated") writeFile(marker, whole.substr(0, whole.size() / 2));
    if (form == "empty") writeFile(marker, "");
    if (form == "garbage") writeFile(marker, "\x01\xff not json at all");
    if (form == "no mode") {
      auto json = nlohmann::json::parse(whole);
      json.erase("mode");
      writeFile(marker, json.dump());
    }
    if (form == "fifo") {
      ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
    }
    if (form == "folder") fs::create_directories(marker / "inner");
    if (form == "link") {
      writeFile(outside / "marker.json", whole);
      fs::create_symlink(outside / "marker.json", marker);
    }
  };
  const std::pair<const char*, const char*> forms[] = {
      {"truncated", "it is damaged"}, {"empty", "it is empty"},     {"garbage", "it is damaged"},
      {"no mode", "it is damaged"},   {"fifo", "it is not a file"}, {"folder", "it is not a file"},
      {"link", "it is a link"}};
  for (const auto& [form, reason] : forms) {
    SCOPED_TRACE(form);
    const fs::path folder = makeRecording("", {{"segment-000.mov", 1, -1}});
    ASSERT_TRUE(testing::makeCountingMovie(folder / "segment-000.mov", {.seconds = 1, .extra = ""}));
    const UUID id = SegmentWriter::Manifest::load(folder / "manifest.json")->recordingID;
    replaceMarker(folder, form);
    const fs::path unreadable = makeRecording("", {});
    replaceMarker(unreadable, form);

    RecoveryStore::removeUnreadableRecordings(recordings, std::nullopt);
    EXPECT_FALSE(fs::exists(unreadable)) << "a folder with nothing to recover stayed";
    const auto found = RecoveryStore::findRecoverable(recordings);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].markerProblem, reason);
    EXPECT_EQ(found[0].id(), id);
    EXPECT_EQ(found[0].marker.directory, folder);
    EXPECT_EQ(found[0].marker.startedAt, Date(2000s)) << "the manifest's time";
    // Recovered, the folder holds no marker in any form, and is no longer offered.
    ASSERT_TRUE(RecoveryStore::recover(found[0]));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "in-progress.json")));
    EXPECT_TRUE(fs::exists(outside / "marker.json") || std::string(form) != "link");
    EXPECT_TRUE(RecoveryStore::findRecoverable(recordings).empty());
    EXPECT_TRUE(RecoveryStore::removeWorkingDirectory(folder / "recording.mov", recordings));
  }
}

// A manifest that cannot be read leaves the marker to say what the recording was: the segment files
// that play are offered, with the reason, their picture's size from the events when they were kept.
TEST_F(RecoveryStoreTest, ADamagedManifestOffersTheSegmentsThatPlayWithTheReason) {
  const std::pair<const char*, const char*> forms[] = {{"{\"recordingID\": tru", "it is damaged"},
                                                       {"", "it is empty"}};
  for (const auto& [text, reason] : forms) {
    SCOPED_TRACE(reason);
    const fs::path folder = makeRecording("damaged-manifest", {});
    ASSERT_TRUE(testing::makeCountingMovie(folder / "segment-000.mov", {.seconds = 1, .extra = ""}));
    ASSERT_TRUE(testing::makeCountingMovie(folder / "segment-001.mov", {.seconds = 1, .extra = ""}));
    writeFile(folder / "segment-002.mov", std::string(4096, 'x'));
    writeFile(folder / "manifest.json", text);
    writeFile(folder / "events.json",
              R"({"duration":2,"captureSize":{"width":640,"height":360},"scaleFactor":1})");
    const auto found = RecoveryStore::findRecoverable(recordings);
    ASSERT_EQ(found.size(), 1u) << "the segments on the disk are not offered";
    EXPECT_EQ(found[0].manifestProblem, reason);
    EXPECT_FALSE(found[0].markerProblem);
    EXPECT_EQ(found[0].segments,
              (std::vector<fs::path>{folder / "segment-000.mov", folder / "segment-001.mov"}));
    EXPECT_NEAR(found[0].estimatedDuration, 2, 0.1);
    EXPECT_EQ(found[0].manifest.recordingID, found[0].marker.recordingID);
    EXPECT_EQ(found[0].manifest.width, 640);
    EXPECT_EQ(found[0].manifest.height, 360);
    fs::remove_all(folder);
  }
}

TEST_F(RecoveryStoreTest, EstimatesFromTheOfferedSegmentsAndKeepsManifestOrder) {
  const fs::path all =
      makeRecording("all", {{"segment-000.mov", 30}, {"segment-001.mov", 30}, {"segment-002.mov", 12.5}});
  const fs::path gap = makeRecording(
      "gap", {{"segment-000.mov", 30}, {"segment-001.mov", 30, -1}, {"segment-002.mov", 12.5}}, Date(500s));
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].marker.directory, all);
  EXPECT_DOUBLE_EQ(found[0].estimatedDuration, 72.5);
  EXPECT_EQ(found[0].segments.size(), 3u);
  EXPECT_EQ(found[1].marker.directory, gap);
  EXPECT_DOUBLE_EQ(found[1].estimatedDuration, 42.5);
  EXPECT_EQ(found[1].segments, (std::vector<fs::path>{gap / "segment-000.mov", gap / "segment-002.mov"}));
  EXPECT_EQ(found[1].manifest.width, 3024);
  EXPECT_EQ(found[1].marker.mode, DemoMode::terminal);
}

// A length no segment has (a damaged manifest's 1e308 s) is measured on the file instead: the
// recording is offered for what it plays, or for nothing where the file cannot say.
TEST_F(RecoveryStoreTest, AnAbsurdListedLengthIsHeldAgainstTheSegmentFile) {
  const fs::path movie = makeRecording("movie", {{"segment-000.mov", 1e308, -1}, {"segment-001.mov", 2, -1}});
  ASSERT_TRUE(testing::makeCountingMovie(movie / "segment-000.mov", {.seconds = 1, .extra = ""}));
  ASSERT_TRUE(testing::makeCountingMovie(movie / "segment-001.mov", {.seconds = 2, .extra = ""}));
  makeRecording("bytes", {{"segment-000.mov", 1e308}, {"segment-001.mov", 30}}, Date(500s));
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(found[0].estimatedDuration, 3, 0.1);
  EXPECT_DOUBLE_EQ(found[1].estimatedDuration, 30);
}

// A manifest that lists one segment again and again, and segments that are not there: each file is
// offered once, in the order of its first listing, and only their lengths count.
TEST_F(RecoveryStoreTest, RepeatedAndMissingEntriesAddNoLength) {
  std::vector<SegmentFile> listed(50, {"segment-000.mov", 1});
  listed.push_back({"segment-002.mov", 49, -1});
  listed.push_back({"segment-001.mov", 1});
  listed.push_back({"segment-000.mov", 1});
  listed.push_back({"segment-003.mov", 49, -1});
  const fs::path folder = makeRecording("repeats", listed);
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].segments,
            (std::vector<fs::path>{folder / "segment-000.mov", folder / "segment-001.mov"}));
  EXPECT_DOUBLE_EQ(found[0].estimatedDuration, 2);
  EXPECT_EQ(found[0].manifest.segments.size(), 54u);
}

// Working files far beyond their bound (sparse, so they cost no disk) are refused before a byte is
// read: a manifest that large hides its folder, events that large leave the recording without them.
TEST_F(RecoveryStoreTest, WorkingFilesBeyondTheirBoundAreRefusedUnread) {
  const fs::path hugeManifest = makeRecording("huge-manifest", {{"segment-000.mov"}});
  const fs::path hugeEvents = makeRecording("huge-events", {{"segment-000.mov"}});
  fs::resize_file(hugeManifest / "manifest.json", std::uintmax_t{2} << 30);
  writeFile(hugeEvents / "events.json", "");
  fs::resize_file(hugeEvents / "events.json", std::uintmax_t{2} << 30);

  const auto refused = RecoveryStore::readWorkingFile(hugeManifest, "manifest.json");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::errc::file_too_large);
  EXPECT_EQ(refused.error().message(), "File too large");
  EXPECT_EQ(RecoveryStore::readWorkingFile(hugeEvents, "events.json").error(), std::errc::file_too_large);
  // A file just at its bound is read.
  writeFile(hugeManifest / "in-progress.json", "");
  fs::resize_file(hugeManifest / "in-progress.json",
                  static_cast<std::uintmax_t>(RecoveryStore::kSmallFileLimit));
  const auto atBound = RecoveryStore::readWorkingFile(hugeManifest, "in-progress.json");
  ASSERT_TRUE(atBound) << atBound.error().message();
  EXPECT_EQ(atBound->size(), static_cast<std::size_t>(RecoveryStore::kSmallFileLimit));

  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].marker.directory, hugeEvents);
  EXPECT_FALSE(found[0].metadata);
}

TEST_F(RecoveryStoreTest, ReportsMetadataAndMediaFilesThatArePresent) {
  const fs::path bare = makeRecording("bare", {{"segment-000.mov"}}, Date(1000s));
  const fs::path full = makeRecording("full", {{"segment-000.mov"}}, Date(4600s));
  writeFile(full / "events.json", R"({"duration":12.5})");
  writeFile(full / "camera.mov", "c");
  writeFile(full / "microphone.m4a", "m");
  writeFile(bare / "events.json", "{damaged");

  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 2u);
  // Started an hour later, so offered first.
  EXPECT_EQ(found[0].marker.directory, full);
  ASSERT_TRUE(found[0].metadata);
  EXPECT_EQ(found[0].metadata->duration, 12.5);
  EXPECT_EQ(found[0].mediaFiles, (std::vector<fs::path>{full / "microphone.m4a", full / "camera.mov"}));
  EXPECT_EQ(found[0].id(), found[0].marker.recordingID);
  EXPECT_FALSE(found[1].metadata);
  EXPECT_TRUE(found[1].mediaFiles.empty());
}

TEST_F(RecoveryStoreTest, SegmentNamesMustBeSegmentFilesInsideTheFolder) {
  writeFile(outside / "segment-000.mov", std::string(4096, 'x'));
  fs::create_directories(recordings / "other");
  writeFile(recordings / "other/segment-000.mov", std::string(4096, 'x'));
  const fs::path folder = makeRecording("X", {});
  const std::vector<std::string> hostile = {"../other/segment-000.mov",
                                            outside.string() + "/segment-000.mov",
                                            "segment-000.mov/../../other/segment-000.mov",
                                            "Segment-000.mov",
                                            "segment-00.mov",
                                            "segment-0a0.mov",
                                            "segment-000.mov.mov",
                                            "link-target.mov",
                                            "segment-001.mov"};
  std::vector<SegmentFile> entries;
  for (const std::string& name : hostile) entries.push_back({name, 30, -1});
  writeFile(folder / "manifest.json", manifestJSON(UUID::random(), entries));
  writeFile(folder / "link-target.mov", std::string(4096, 'x'));
  // A link named like a segment, even one to a file beside it, is not a segment the writer made.
  fs::create_symlink(outside / "segment-000.mov", folder / "segment-001.mov");
  EXPECT_TRUE(RecoveryStore::findRecoverable(recordings).empty());

  entries.push_back({"segment-1000.mov", 12, -1});
  writeFile(folder / "manifest.json", manifestJSON(UUID::random(), entries));
  writeFile(folder / "segment-1000.mov", std::string(4096, 'x'));
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].segments, std::vector<fs::path>{folder / "segment-1000.mov"});
}

TEST_F(RecoveryStoreTest, AMarkerCountsOnlyForTheFolderItLiesIn) {
  const fs::path victim = makeRecording("victim", {{"segment-000.mov"}});
  fs::remove(victim / "in-progress.json");
  const UUID id = UUID::random();
  const std::string X = id.uuidString();
  const std::vector<fs::path> named = {victim, outside, recordings, recordings / X / "inner", "/"};
  for (const fs::path& target : named) {
    const fs::path folder = makeRecording(X, {{"segment-000.mov"}}, Date(1000s), id);
    writeFile(folder / "in-progress.json", markerJSON(UUID::random(), target));
    EXPECT_TRUE(foundNames().empty()) << target;
  }
  // Dot components that resolve to the folder itself name it.
  writeFile(recordings / X / "in-progress.json", markerJSON(UUID::random(), recordings / X / ".." / X / "."));
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].marker.directory, recordings / X);

  ASSERT_TRUE(RecoveryStore::discard(found[0]));
  EXPECT_FALSE(fs::exists(recordings / X));
  EXPECT_TRUE(fs::exists(victim / "segment-000.mov"));
}

TEST_F(RecoveryStoreTest, LinksAreNeitherOfferedNorFollowed) {
  // A complete recording outside, reached through a link in the recordings folder.
  const fs::path real = makeRecording("real", {{"segment-000.mov"}});
  fs::rename(real, outside / "real");
  fs::create_symlink(outside / "real", recordings / "linked");
  writeFile(outside / "real/in-progress.json", markerJSON(UUID::random(), recordings / "linked"));
  EXPECT_TRUE(RecoveryStore::findRecoverable(recordings).empty());
  EXPECT_FALSE(RecoveryStore::removeWorkingDirectory(recordings / "linked/recording.mov", recordings));
  fs::remove(outside / "real/in-progress.json");
  setModified(outside / "real", 400 * 24h);
  EXPECT_FALSE(RecoveryStore::removeWorkingDirectory(recordings / "linked/recording.mov", recordings));
  RecoveryStore::pruneOldRecordings(14, recordings);
  EXPECT_TRUE(fs::exists(outside / "real/segment-000.mov"));
  EXPECT_TRUE(fs::is_symlink(recordings / "linked"));

  // Markers, metadata and media behind links are not read.
  const fs::path folder = makeRecording("X", {{"segment-000.mov"}});
  writeFile(outside / "events.json", R"({"duration":5})");
  writeFile(outside / "camera.mov", "c");
  fs::create_symlink(outside / "events.json", folder / "events.json");
  fs::create_symlink(outside / "camera.mov", folder / "camera.mov");
  auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].metadata);
  EXPECT_TRUE(found[0].mediaFiles.empty());
  // A marker that is a link is not read: the folder is offered as one whose marker is damaged.
  const UUID elsewhere = UUID::random();
  writeFile(outside / "marker.json", markerJSON(elsewhere, folder));
  fs::remove(folder / "in-progress.json");
  fs::create_symlink(outside / "marker.json", folder / "in-progress.json");
  found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].markerProblem, "it is a link");
  EXPECT_NE(found[0].id(), elsewhere);
}

TEST_F(RecoveryStoreTest, RecoverJoinsIntoTheFolderAndThenCompletes) {
  const fs::path folder = makeRecording("", {{"segment-000.mov", 1, -1}});
  ASSERT_TRUE(testing::makeCountingMovie(folder / "segment-000.mov", {.seconds = 1, .extra = ""}));
  auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  const auto movie = RecoveryStore::recover(found[0]);
  ASSERT_TRUE(movie) << movie.error().message();
  EXPECT_EQ(*movie, folder / "recording.mov");
  const auto probed = testing::probeMovie(*movie);
  ASSERT_TRUE(probed && probed->video());
  EXPECT_EQ(probed->video()->packets, 30);
  EXPECT_FALSE(fs::exists(folder / "in-progress.json"));
  EXPECT_TRUE(RecoveryStore::findRecoverable(recordings).empty());
  EXPECT_TRUE(RecoveryStore::removeWorkingDirectory(*movie, recordings));

  // Segments that are no movies cannot be joined: the marker stays and the recording is offered again.
  const fs::path broken = makeRecording("Y", {{"segment-000.mov"}, {"segment-001.mov"}});
  found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  const auto failed = RecoveryStore::recover(found[0]);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), CaptureError::Kind::writerFailed);
  EXPECT_TRUE(fs::exists(broken / "in-progress.json"));
  EXPECT_EQ(RecoveryStore::findRecoverable(recordings).size(), 1u);
}

// The segment open when the recording was killed is not listed; written in fragments, the part of
// it before the cut comes back after the listed ones, and a segment prepared ahead adds nothing.
TEST_F(RecoveryStoreTest, TheOpenSegmentsReadablePartFollowsTheListedOnes) {
  const fs::path folder = makeRecording("X", {{"segment-000.mov", 1, -1}});
  ASSERT_TRUE(testing::makeCountingMovie(folder / "segment-000.mov", {.seconds = 1, .extra = ""}));
  const fs::path open = folder / "segment-001.mov";
  ASSERT_TRUE(testing::makeCountingMovie(
      open,
      {.seconds = 4, .extra = "-f mov -movflags +frag_keyframe+empty_moov+delay_moov+default_base_moof"}));
  // Cut in the middle of its third second, as a kill leaves it.
  fs::resize_file(open, fs::file_size(open) * 5 / 8);
  writeFile(folder / "segment-002.mov", "");
  auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].segments, (std::vector<fs::path>{folder / "segment-000.mov", open}));
  // The offer already tells the open segment's readable seconds, not only the listed one.
  EXPECT_GE(found[0].estimatedDuration, 3 - 1e-3);
  const auto movie = RecoveryStore::recover(found[0]);
  ASSERT_TRUE(movie) << movie.error().message();
  const auto probed = testing::probeMovie(*movie);
  ASSERT_TRUE(probed && probed->video());
  // The listed second and the two whole seconds of the open one, at least.
  EXPECT_GE(probed->video()->duration, 3 - 1e-3);
  EXPECT_LT(probed->video()->duration, 4);
  EXPECT_NEAR(found[0].estimatedDuration, probed->video()->duration, 0.05);

  // A killed recording whose first segment never reached a fragment is not offered (X is
  // recovered now), and goes at the next start.
  const fs::path early = makeRecording("", {});
  writeFile(early / "segment-000.mov", "ftyp");
  EXPECT_TRUE(foundNames().empty());
  RecoveryStore::removeUnreadableRecordings(recordings, std::nullopt);
  EXPECT_FALSE(fs::exists(early));
  EXPECT_TRUE(fs::exists(folder));
}

TEST_F(RecoveryStoreTest, DiscardRemovesLinksInsideButNotWhatTheyPointTo) {
  const fs::path folder = makeRecording("", {{"segment-000.mov"}, {"segment-001.mov"}});
  writeFile(folder / "events.json", "{}");
  fs::create_directories(folder / "nested/deeper");
  writeFile(folder / "nested/deeper/file", "x");
  writeFile(outside / "keep.txt", "keep");
  fs::create_symlink(outside, folder / "outside-folder");
  fs::create_symlink(outside / "keep.txt", folder / "nested/keep.txt");
  const auto found = RecoveryStore::findRecoverable(recordings);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(RecoveryStore::discard(found[0]));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  // The folder went away meanwhile: the failure is reported.
  EXPECT_FALSE(RecoveryStore::discard(found[0]));
}

TEST_F(RecoveryStoreTest, RemovesOnlyAFinishedFolderDirectlyInsideRecordings) {
  // A finished working folder as the engine leaves it: named by its recording, with its manifest.
  const auto working = [&] {
    const UUID id = UUID::random();
    const fs::path folder = recordings / id.uuidString();
    fs::create_directories(folder);
    writeFile(folder / "manifest.json", manifestJSON(id, {}));
    writeFile(folder / "recording.mov", "movie");
    return folder;
  };
  const fs::path X = working();
  fs::create_directories(X / "Y");
  writeFile(X / "Y/file.mov", "deep");
  writeFile(recordings / "loose.mov", "loose");
  writeFile(outside / "file.mov", "outside");
  const std::vector<fs::path> refused = {recordings / "loose.mov", X / "Y/file.mov", outside / "file.mov",
                                         X.string() + "/", X / "Y/../../..//outside/file.mov"};
  for (const fs::path& file : refused) {
    EXPECT_FALSE(RecoveryStore::removeWorkingDirectory(file, recordings)) << file;
  }
  EXPECT_TRUE(fs::exists(X / "Y/file.mov"));
  EXPECT_TRUE(fs::exists(outside / "file.mov"));

  const fs::path marked = working();
  writeFile(marked / "in-progress.json", "{}");
  EXPECT_FALSE(RecoveryStore::removeWorkingDirectory(marked / "recording.mov", recordings));
  EXPECT_TRUE(fs::exists(marked));

  // Judged by the folder the file really lies in once dot components are resolved.
  const fs::path Z = working();
  EXPECT_TRUE(RecoveryStore::removeWorkingDirectory(X / ".." / Z.filename() / "." / "recording.mov",
                                                    scratch / "outside/../Recordings/"));
  EXPECT_FALSE(fs::exists(Z));
  EXPECT_TRUE(RecoveryStore::removeWorkingDirectory(X / "recording.mov", recordings));
  EXPECT_FALSE(fs::exists(X));
  EXPECT_FALSE(RecoveryStore::removeWorkingDirectory(X / "recording.mov", recordings));
}

// What the start's sweep may take: only working folders the recorder made (named by their
// recording, holding that recording's manifest, no marker), once old. Everything else in the
// recordings folder stays, however old: people keep the folder on a disk of their own, linked.
TEST_F(RecoveryStoreTest, PrunesOnlyItsOwnUnmarkedFoldersOlderThanTheAge) {
  struct Case {
    const char* what;
    std::chrono::hours age;
    bool swept;
  };
  const auto own = [&](const fs::path& in, std::chrono::hours age, const Case& c) {
    const UUID id = UUID::random();
    const fs::path folder = in / id.uuidString();
    fs::create_directories(folder);
    writeFile(folder / "manifest.json", manifestJSON(id, {}));
    writeFile(folder / "recording.mov", "movie");
    const std::string what = c.what;
    if (what == "marked") writeFile(folder / "in-progress.json", "{}");
    if (what == "another recording's manifest")
      writeFile(folder / "manifest.json", manifestJSON(UUID::random(), {}));
    if (what == "no manifest") fs::remove(folder / "manifest.json");
    if (what == "a manifest that is a link") {
      writeFile(outside / "manifest.json", manifestJSON(id, {}));
      fs::remove(folder / "manifest.json");
      fs::create_symlink(outside / "manifest.json", folder / "manifest.json");
    }
    fs::path placed = folder;
    if (what == "named in lower case") {
      std::string lower = id.uuidString();
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      placed = in / lower;
      fs::rename(folder, placed);
    }
    if (what == "named otherwise") {
      placed = in / "Projects";
      fs::rename(folder, placed);
    }
    setModified(placed, age);
    return placed;
  };
  const Case cases[] = {{"old", 15 * 24h, true},
                        {"recent", 13 * 24h, false},
                        {"marked", 365 * 24h, false},
                        {"another recording's manifest", 365 * 24h, false},
                        {"no manifest", 365 * 24h, false},
                        {"a manifest that is a link", 365 * 24h, false},
                        {"named in lower case", 365 * 24h, false},
                        {"named otherwise", 365 * 24h, false}};
  // In the recordings folder itself, and in the folder a link there leads to.
  const fs::path elsewhere = scratch / "larger-disk";
  fs::create_directories(elsewhere);
  fs::create_symlink(elsewhere, scratch / "Linked");
  for (const fs::path& root : {recordings, elsewhere}) {
    std::vector<std::pair<fs::path, const Case*>> made;
    for (const Case& c : cases) made.emplace_back(own(root, c.age, c), &c);
    writeFile(root / "loose.mov", "loose");
    setModified(root / "loose.mov", 365 * 24h);
    fs::create_symlink(outside, root / "link");
    setModified(outside, 365 * 24h);
    RecoveryStore::pruneOldRecordings(RecoveryStore::kPruneAgeDays,
                                      root == recordings ? recordings : scratch / "Linked");
    for (const auto& [folder, c] : made)
      EXPECT_EQ(fs::exists(folder), !c->swept) << c->what << " in " << root;
    EXPECT_TRUE(fs::exists(root / "loose.mov"));
    EXPECT_TRUE(fs::is_symlink(root / "link"));
    EXPECT_TRUE(fs::exists(outside / "manifest.json"));
    fs::remove(outside / "manifest.json");
  }
}

// A linked recordings folder is used only when it leads to a folder of this user's that no one
// else may change; in any other, nothing is removed, however much it looks like the recorder's.
TEST_F(RecoveryStoreTest, NothingIsRemovedInARecordingsFolderOfAnotherUserOrOpenToAll) {
  const auto oldOwnFolder = [&](const fs::path& in) {
    const UUID id = UUID::random();
    const fs::path folder = in / id.uuidString();
    fs::create_directories(folder);
    writeFile(folder / "manifest.json", manifestJSON(id, {}));
    setModified(folder, 365 * 24h);
    return folder;
  };
  const fs::path shared = scratch / "shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  fs::create_symlink(shared, scratch / "LinkedToShared");
  const fs::path inShared = oldOwnFolder(shared);
  RecoveryStore::pruneOldRecordings(0, scratch / "LinkedToShared");
  EXPECT_TRUE(fs::exists(inShared));
  const auto refused = RecordingsFolder::openChecked(scratch / "LinkedToShared");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, RecordingsFolderError::Kind::openToOthers);

  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user is made by root";
  const fs::path theirs = scratch / "theirs";
  fs::create_directories(theirs);
  const fs::path inTheirs = oldOwnFolder(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  fs::create_symlink(theirs, scratch / "LinkedToTheirs");
  RecoveryStore::pruneOldRecordings(0, scratch / "LinkedToTheirs");
  RecoveryStore::removeUnreadableRecordings(scratch / "LinkedToTheirs", std::nullopt);
  EXPECT_TRUE(fs::exists(inTheirs));
  EXPECT_EQ(RecordingsFolder::openChecked(scratch / "LinkedToTheirs").error().kind,
            RecordingsFolderError::Kind::notYours);
}

// A folder mounted in the recordings folder (another disk, or a bind mount of a folder elsewhere)
// is not entered by any removal, even where a working folder of the recorder's own holds it.
TEST_F(RecoveryStoreTest, NoRemovalEntersAMountedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const UUID id = UUID::random();
  const fs::path folder = recordings / id.uuidString();
  fs::create_directories(folder / "mounted");
  writeFile(folder / "manifest.json", manifestJSON(id, {}));
  writeFile(outside / "kept.txt", "kept");
  if (std::system(
          ("mount --bind '" + outside.string() + "' '" + (folder / "mounted").string() + "'").c_str()) != 0)
    GTEST_SKIP() << "no bind mount could be made";
  setModified(folder, 365 * 24h);
  RecoveryStore::pruneOldRecordings(RecoveryStore::kPruneAgeDays, recordings);
  const bool kept = fs::exists(outside / "kept.txt");
  const bool folderStayed = fs::exists(folder / "mounted");
  testing::runRegardless("umount -l '" + (folder / "mounted").string() + "'");
  EXPECT_TRUE(kept) << "the sweep removed a file of the folder mounted there";
  EXPECT_TRUE(folderStayed);

  // A working folder that is itself a mount point is no working folder of the recorder's.
  const UUID other = UUID::random();
  const fs::path mountedFolder = recordings / other.uuidString();
  fs::create_directories(mountedFolder);
  writeFile(outside / "manifest.json", manifestJSON(other, {}));
  if (std::system(("mount --bind '" + outside.string() + "' '" + mountedFolder.string() + "'").c_str()) != 0)
    GTEST_SKIP() << "no bind mount could be made";
  setModified(mountedFolder, 365 * 24h);
  RecoveryStore::pruneOldRecordings(RecoveryStore::kPruneAgeDays, recordings);
  const bool manifestKept = fs::exists(outside / "manifest.json") && fs::exists(outside / "kept.txt");
  testing::runRegardless("umount -l '" + mountedFolder.string() + "'");
  EXPECT_TRUE(manifestKept);
}

}  // namespace
}  // namespace vx
