#pragma once
// What the home screen shows and allows, apart from its widgets: its texts, each card's lines, the
// grid's columns, and the rules of sharing and trashing a listed package.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Home/RecentProject.h"

namespace vx::HomeState {

inline constexpr std::string_view kTitle = "Vexmara";
inline constexpr std::string_view kSubtitle = "Record a display, a window or an area from the recorder bar.";
inline constexpr std::string_view kNewRecording = "New Recording";
inline constexpr std::string_view kSectionTitle = "RECENT PROJECTS";
inline constexpr std::string_view kEmptySymbol = "film.stack";
inline constexpr std::string_view kEmptyTitle = "No projects yet";
inline constexpr std::string_view kEmptyMessage = "Your recordings will appear here.";
inline constexpr std::string_view kEmptyAction = "Start recording";
inline constexpr std::string_view kUnsavedBadge = "Unsaved";
inline constexpr std::string_view kShowInFiles = "Show in Files";
inline constexpr std::string_view kShare = "Share as a File…";
inline constexpr std::string_view kTrash = "Move to Trash";
inline constexpr std::string_view kPlaceholderSymbol = "play.rectangle.fill";
inline constexpr std::string_view kOpenProjectRefusal = "Close this project before moving it to the Trash.";
inline constexpr std::string_view kShareSuffix = ".recproj.zip";

// The grid: columns at least this wide, this far apart. Where the cards' names need it, the
// columns are wider, up to kWidestNameColumn: fewer columns rather than names cut short beside room
// the window has. A longer name is cut in its card.
inline constexpr double kMinimumColumn = 220;
inline constexpr double kWidestNameColumn = 360;
inline constexpr double kGridSpacing = 12;

inline constexpr std::string_view kSharing = "Sharing…";

struct Card {
  std::string name;
  // The abbreviated date and short time (empty for an unreadable date); "Sharing…" while busy.
  std::string detail;
  bool showsUnsavedBadge = false;
  // A share of this package is being written: the card offers no menu (no second share, no move
  // to the Trash) until it is done.
  bool isBusy = false;

  bool operator==(const Card&) const = default;
};

Card card(const RecentProject& project, bool isBusy);

// The card's date line in the room beside its badge, as `fits` measures it: whole where it fits, else
// the date without its time (the date's own part, before " at "), else whole, to be cut at its end.
std::string fittedDetail(std::string_view detail, const std::function<bool(std::string_view)>& fits);

// The least column for cards of which the widest needs `widestCard` points to show its name whole:
// within kMinimumColumn…kWidestNameColumn.
double gridColumn(double widestCard);

// As many columns of at least `column` (never less than kMinimumColumn) as fit `width` with
// kGridSpacing between them; one at the least.
int gridColumns(double width, double column = kMinimumColumn);

// The file name the share panel proposes.
std::string proposedShareName(const RecentProject& project);

// Why `entry` may not go to the Trash now: the open project's package is it (or lies in it), and
// its autosave would go on writing into the Trash. Nothing when it may.
std::optional<std::string> trashRefusal(const std::filesystem::path& entry,
                                        const std::optional<std::filesystem::path>& openPackage);

}  // namespace vx::HomeState
