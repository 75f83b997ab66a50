#pragma once
// What the application model's tests share: a scratch folder with the user's XDG folders pointed
// into it (the videos folder on another file system where one is at hand), and small real media
// made by FFmpeg's command-line tool.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capture/RecoveryStore.h"
#include "capture/SegmentWriter.h"
#include "platform/display/x11/X11Desktop.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"

namespace vx::testing {

// Sets an environment variable for the life of the object and puts the old value back afterwards.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~ScopedEnvironmentVariable() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The device a path lives on.
inline dev_t deviceOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// A scratch home: XDG_DATA_HOME and XDG_CONFIG_HOME inside it, and a user-dirs.dirs whose videos
// folder lies on /dev/shm when that is another file system, so that keeping a project crosses
// file systems.
class ScratchHome {
 public:
  explicit ScratchHome(const std::string& name)
      : root_(makeTestFolder(name)),
        videosRoot_(makeVideosRoot(name)),
        data_("XDG_DATA_HOME", (root_ / "data").string()),
        config_("XDG_CONFIG_HOME", (root_ / "config").string()),
        home_("HOME", (root_ / "home").string()) {
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "home");
    std::ofstream(root_ / "config" / "user-dirs.dirs") << "XDG_VIDEOS_DIR=\"" << videos().string() << "\"\n";
    // The X libraries' authority file name comes from HOME, and a longer one than they keep
    // makes them make its buffer again at the next connection, as unguarded as the first time.
    prepareX11ConnectionsOnThreads();
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    if (videosRoot_ != root_) std::filesystem::remove_all(videosRoot_, ignored);
  }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path staging() const { return root_ / "data" / "Vexmara" / "Unsaved"; }
  std::filesystem::path recordings() const { return root_ / "data" / "Vexmara" / "Recordings"; }
  std::filesystem::path videos() const { return videosRoot_ / "Videos"; }
  std::filesystem::path projects() const { return videos() / "Vexmara"; }
  bool videosOnAnotherFileSystem() const { return deviceOf(videosRoot_) != deviceOf(root_); }

 private:
  static std::filesystem::path makeVideosRoot(const std::string& name) {
    std::string pattern = "/dev/shm/" + name + "-videos-XXXXXX";
    if (std::filesystem::is_directory("/dev/shm") && ::mkdtemp(pattern.data())) return pattern;
    return makeTestFolder(name + "-videos");
  }

  std::filesystem::path root_;
  std::filesystem::path videosRoot_;
  ScopedEnvironmentVariable data_;
  ScopedEnvironmentVariable config_;
  ScopedEnvironmentVariable home_;
};

// Runs FFmpeg quietly; whether it succeeded.
inline bool ffmpeg(const std::string& arguments) {
  return std::system(("ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments).c_str()) == 0;
}

// A screen movie of `seconds` at `width` × `height`, 30 frames a second, H.264 in QuickTime.
inline std::filesystem::path makeScreenMovie(const std::filesystem::path& path, double seconds,
                                             int width = 320, int height = 180) {
  EXPECT_TRUE(ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
                     ":rate=30 -t " + std::to_string(seconds) +
                     " -c:v libx264 -preset ultrafast -pix_fmt yuv420p " + quoted(path)))
      << path;
  return path;
}

// A screen movie with the system audio recorded beside its frames (as the segment writer records
// it): 320 × 180 at 30 frames a second, and a 1 kHz tone that starts `toneStart` seconds in.
inline std::filesystem::path makeScreenMovieWithSound(const std::filesystem::path& path, double seconds,
                                                      double toneStart = 0) {
  EXPECT_TRUE(ffmpeg(
      "-f lavfi -i testsrc=size=320x180:rate=30 -f lavfi -i sine=frequency=1000:sample_rate=48000 "
      "-filter_complex \"[1:a]adelay=" +
      std::to_string(static_cast<int>(toneStart * 1000)) + "[a]\" -map 0:v -map \"[a]\" -t " +
      std::to_string(seconds) + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " + quoted(path)))
      << path;
  return path;
}

// A microphone file: a loud 440 Hz tone, or silence.
inline std::filesystem::path makeMicrophoneFile(const std::filesystem::path& path, double seconds,
                                                bool silent) {
  const std::string source = silent ? "anullsrc=r=48000:cl=mono" : "sine=frequency=440:sample_rate=48000";
  EXPECT_TRUE(
      ffmpeg("-f lavfi -i " + source + " -t " + std::to_string(seconds) + " -c:a aac " + quoted(path)))
      << path;
  return path;
}

// The entries of a zip archive by name, each with its contents, read with libarchive.
inline std::map<std::string, std::string> zipContents(const std::filesystem::path& zip) {
  std::map<std::string, std::string> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, zip.c_str(), 65536) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
      std::string contents;
      char buffer[65536];
      la_ssize_t n = 0;
      while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
        contents.append(buffer, static_cast<std::size_t>(n));
      entries.emplace(archive_entry_pathname(entry), std::move(contents));
    }
  }
  archive_read_free(a);
  return entries;
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A working folder as a recording that never finished leaves it in `recordings`, named as the
// engine names it: its marker, a manifest of `segments` (seconds each) at 320 × 180 and 30 frames a
// second, and the segment movies.
inline std::filesystem::path makeUnfinishedRecording(const std::filesystem::path& recordings,
                                                     const std::vector<double>& segments,
                                                     DemoMode mode = DemoMode::terminal) {
  const UUID id = UUID::random();
  const std::filesystem::path folder = recordings / id.uuidString();
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(RecoveryStore::markInProgress(folder, id, mode));
  SegmentWriter::Manifest manifest{id, std::chrono::system_clock::now(), 320, 180, 30, {}, false};
  double start = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string file = SegmentWriter::segmentFileName(static_cast<std::int64_t>(i));
    manifest.segments.push_back({static_cast<std::int64_t>(i), file, start, segments[i]});
    start += segments[i];
    makeScreenMovie(folder / file, segments[i]);
  }
  writeText(folder / SegmentWriter::kManifestFileName, manifest.toJSON());
  return folder;
}

}  // namespace vx::testing
