#pragma once
// The design-sheet launch mode: "--shots <folder>" draws one contact sheet of the design system
// into "design-system.png" in that folder (1000 × 800 points at two pixels a point), reports the
// file and ends the program without showing a window.

#include <QSize>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

class QWidget;

namespace vx::DesignSheet {

inline constexpr const char* kFlag = "--shots";
inline constexpr const char* kFileName = "design-system.png";
inline constexpr QSize kSheetSize{1000, 800};
inline constexpr double kScale = 2;

enum class ShotsError { nothingDrawn, encodingFailed, writeFailed };

struct ShotsFailure {
  ShotsError error;
  std::string detail;  // the system's reason, where it gave one
  // One sentence for the failure line.
  std::string description() const;
};

// Lays `view` out at `size` points and writes it as a PNG at kScale pixels a point to `path`,
// replacing an existing file whole.
std::expected<void, ShotsFailure> write(QWidget& view, QSize size, const std::filesystem::path& path);

// Draws the sheet into `folder` (made with any missing parents first) and returns the file.
std::expected<std::filesystem::path, ShotsFailure> writeSheet(const std::filesystem::path& folder);

// None without "--shots" and a value after it (nothing done, nothing printed). Otherwise the
// sheet is written, "✓ " and the path go to standard output (status 0) or "shots failed: " and
// the reason to standard error (status 1), and the status is returned for the program to end
// with. Needs a QApplication.
std::optional<int> runIfRequested(std::span<const std::string> arguments);

}  // namespace vx::DesignSheet
