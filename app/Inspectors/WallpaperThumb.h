#pragma once
// A wallpaper's thumbnail, decoded off the main thread by the inspector's thumbnail pool; a plain
// raised tile until it has arrived, and for a file that cannot be read. Clicking it uses the
// wallpaper; an applied one is outlined in the accent.

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

namespace vx {

class ThumbnailPool;

class WallpaperThumb : public QWidget {
 public:
  WallpaperThumb(std::filesystem::path url, ThumbnailPool& pool, QWidget* parent = nullptr);

  static constexpr int kHeight = 46;
  static constexpr double kRadius = 6;

  // Starts a new load when the file differs.
  void setUrl(std::filesystem::path url);
  const std::filesystem::path& url() const { return url_; }
  bool hasImage() const { return !image_.isNull(); }
  const QImage& image() const { return image_; }
  void setApplied(bool applied);
  bool isApplied() const { return applied_; }
  void onClick(std::function<void()> clicked) { clicked_ = std::move(clicked); }
  QSize sizeHint() const override { return {72, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void load();

  std::filesystem::path url_;
  ThumbnailPool* pool_;
  QImage image_;
  bool applied_ = false;
  std::function<void()> clicked_;
  // Expires with the view or with a newer load, so that a late result is dropped.
  std::shared_ptr<const int> loadToken_;
};

}  // namespace vx
