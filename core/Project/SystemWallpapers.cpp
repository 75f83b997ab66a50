#include "core/Project/SystemWallpapers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/Project/ImageHeader.h"
#include "core/Project/XDGUserDirectory.h"
#include "core/Util/Date.h"

namespace vx::SystemWallpapers {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 6> kUsableExtensions = {"heic", "jpg", "jpeg", "png", "tiff", "webp"};
// Phone photos, screenshots, messenger pictures and generated images, by their usual file names.
constexpr std::array<std::string_view, 7> kSkippedDownloadPrefixes = {
    "screenshot", "simulator screen", "whatsapp", "img_", "photo_", "chatgpt image", "gemini_generated"};
// A folder holding one of these is a wallpaper package (several sizes of one picture); it is not entered.
constexpr std::array<std::string_view, 2> kPackageMarkers = {"metadata.json", "metadata.desktop"};

constexpr std::uintmax_t kSmallestSystemPicture = 200'000;  // bytes; larger ones are listed
constexpr std::uintmax_t kSmallestDownload = 4'000;         // bytes; larger ones are listed
constexpr std::int64_t kNarrowestDownload = 640;            // pixels
constexpr double kLeastDownloadRatio = 1.4;
constexpr double kGreatestDownloadRatio = 2.6;
// Deeper folders than this are not entered; desktop picture folders are shallow.
constexpr int kDeepestFolder = 16;

std::string lowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool hasUsableExtension(const fs::path& file) {
  const std::string extension = file.extension().string();
  if (extension.size() < 2) return false;
  const std::string lowered = lowerASCII(std::string_view(extension).substr(1));
  return std::find(kUsableExtensions.begin(), kUsableExtensions.end(), lowered) != kUsableExtensions.end();
}

bool isHidden(const fs::path& entry) { return entry.filename().string().starts_with('.'); }

bool isReadable(const fs::path& file) { return ::access(file.c_str(), R_OK) == 0; }

// The regular file's size and modification time, following a link; nothing for anything else.
struct FileFacts {
  std::uintmax_t size = 0;
  Date modified;
};
std::optional<FileFacts> regularFile(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  return FileFacts{static_cast<std::uintmax_t>(info.st_size), fileDate(info.st_mtim)};
}

// The entries of a folder in name order, hidden ones left out; nothing when it cannot be listed.
std::optional<std::vector<fs::directory_entry>> listing(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    if (!isHidden(it->path())) entries.push_back(*it);
  }
  if (ec) return std::nullopt;
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  return entries;
}

bool isPackage(const fs::path& folder) {
  std::error_code ec;
  return std::any_of(kPackageMarkers.begin(), kPackageMarkers.end(),
                     [&](std::string_view marker) { return fs::exists(folder / marker, ec); });
}

// File names in the order a file manager shows them: by the user's locale, digits by their value
// ("2" before "10"), letter case only breaking ties.
class NameOrder {
 public:
  NameOrder() {
    UErrorCode status = U_ZERO_ERROR;
    // The C locale maps to en_US_POSIX, whose collation is plain code-point order; file
    // managers sort such names by the root order instead.
    const icu::Locale& user = icu::Locale::getDefault();
    const bool posix = std::string_view(user.getVariant()) == "POSIX";
    collator_.reset(icu::Collator::createInstance(posix ? icu::Locale::getRoot() : user, status));
    if (U_FAILURE(status)) {
      collator_.reset();
      return;
    }
    collator_->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collator_->setStrength(icu::Collator::TERTIARY);
  }
  bool operator()(const Item& a, const Item& b) const {
    if (!collator_) return a.name < b.name;
    UErrorCode status = U_ZERO_ERROR;
    const auto order = collator_->compareUTF8(a.name, b.name, status);
    if (U_FAILURE(status)) return a.name < b.name;
    return order == UCOL_LESS;
  }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

class SystemScan {
 public:
  explicit SystemScan(std::int64_t limit) : limit_(limit) {}

  // False once the limit is reached.
  bool walk(const fs::path& folder, int depth) {
    const auto entries = listing(folder);
    if (!entries) return true;
    for (const fs::directory_entry& entry : *entries) {
      if (std::cmp_greater_equal(items_.size(), limit_)) return false;
      consider(entry.path());
      std::error_code ec;
      const bool isFolder = entry.is_directory(ec) && !entry.is_symlink(ec);
      if (isFolder && depth < kDeepestFolder && !isPackage(entry.path()) && !walk(entry.path(), depth + 1)) {
        return false;
      }
    }
    return true;
  }

  std::vector<Item> take() { return std::move(items_); }

 private:
  void consider(const fs::path& file) {
    if (!hasUsableExtension(file)) return;
    const auto facts = regularFile(file);
    if (!facts || facts->size <= kSmallestSystemPicture) return;
    Item item(file);
    // A name counts as seen even when its file turns out unreadable.
    if (!seen_.insert(item.name).second) return;
    if (!isReadable(file)) return;
    items_.push_back(std::move(item));
  }

  std::int64_t limit_;
  std::vector<Item> items_;
  std::set<std::string> seen_;
};

bool isSkippedDownloadName(const std::string& name) {
  const std::string lowered = lowerASCII(name);
  return std::any_of(kSkippedDownloadPrefixes.begin(), kSkippedDownloadPrefixes.end(),
                     [&](std::string_view prefix) { return lowered.starts_with(prefix); });
}

bool isLandscapePicture(const fs::path& file) {
  const auto size = ImageHeader::pixelSize(file);
  if (!size || size->width < kNarrowestDownload) return false;
  const double ratio = static_cast<double>(size->width) / static_cast<double>(size->height);
  return ratio >= kLeastDownloadRatio && ratio <= kGreatestDownloadRatio;
}

}  // namespace

Item::Item(std::filesystem::path file)
    : id(file.string()), name(file.stem().string()), url(std::move(file)) {}

std::vector<std::filesystem::path> searchFolders() {
  std::vector<fs::path> folders = {"/usr/share/backgrounds", "/usr/share/wallpapers"};
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') {
    folders.push_back(fs::path(dataHome) / "backgrounds");
  } else if (auto home = XDGUserDirectory::homeFolder()) {
    folders.push_back(*home / ".local/share/backgrounds");
  }
  return folders;
}

std::optional<std::filesystem::path> downloadsFolder() {
  return XDGUserDirectory::locate("DOWNLOAD", "Downloads");
}

std::vector<Item> all(std::int64_t limit, std::span<const std::filesystem::path> folders) {
  SystemScan scan(limit);
  for (const fs::path& folder : folders)
    if (!scan.walk(folder, 0)) break;
  std::vector<Item> items = scan.take();
  const NameOrder order;
  std::stable_sort(items.begin(), items.end(), std::cref(order));
  return items;
}

std::vector<Item> all(std::int64_t limit) { return all(limit, searchFolders()); }

std::vector<Item> downloaded(std::int64_t limit, const std::optional<std::filesystem::path>& folder) {
  if (!folder || limit <= 0) return {};
  const auto entries = listing(*folder);
  if (!entries) return {};
  std::vector<std::pair<Item, Date>> found;
  for (const fs::directory_entry& entry : *entries) {
    const fs::path& file = entry.path();
    if (!hasUsableExtension(file) || isSkippedDownloadName(file.stem().string())) continue;
    const auto facts = regularFile(file);
    if (!facts || facts->size <= kSmallestDownload) continue;
    if (!isLandscapePicture(file) || !isReadable(file)) continue;
    found.emplace_back(Item(file), facts->modified);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<Item> items;
  for (auto& [item, date] : found) {
    if (std::cmp_greater_equal(items.size(), limit)) break;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<Item> downloaded(std::int64_t limit) { return downloaded(limit, downloadsFolder()); }

bool isAvailable() { return !all(1).empty(); }

}  // namespace vx::SystemWallpapers
