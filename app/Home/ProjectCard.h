#pragma once
// One project of the home screen's grid: its thumbnail, name, date and "Unsaved" badge on a card
// that opens the project when clicked and offers Show in Files, Share and Move to Trash.

#include <QAbstractButton>
#include <QImage>
#include <functional>
#include <optional>
#include <string_view>

#include "app/Home/HomeState.h"
#include "app/Home/RecentProject.h"

class QMenu;
class QThreadPool;

namespace vx {

class ProjectCard : public QAbstractButton {
 public:
  struct Actions {
    std::function<void(const RecentProject&)> open;
    std::function<void(const RecentProject&)> showInFiles;
    std::function<void(const RecentProject&)> share;
    std::function<void(const RecentProject&)> trash;
  };

  // The thumbnail is read on `readers` the first time the card is painted.
  ProjectCard(RecentProject item, Actions actions, QThreadPool& readers, QWidget* parent = nullptr);

  static constexpr int kPadding = 12;
  static constexpr int kSpacing = 12;
  static constexpr int kLineSpacing = 2;
  static constexpr double kRadius = 8;
  static constexpr QSize kThumbnail{48, 30};
  static constexpr double kThumbnailRadius = 4;
  static constexpr double kPlaceholderPoints = 22;
  static constexpr double kNamePoints = 12;
  static constexpr double kDatePoints = 10;
  static constexpr double kBadgePadding = 7;
  static constexpr double kBadgeHeight = 18;
  static constexpr double kBadgeFill = 0.14;
  static constexpr double kBadgeBorder = 0.35;
  static constexpr double kBusyOpacity = 0.6;
  // Thumbnails are read at this many pixels a point, enough for the screen shots' scale.
  static constexpr double kThumbnailScale = 2;

  const RecentProject& item() const { return item_; }
  // Shows a new listing of the same package (its date may have changed).
  void setItem(RecentProject item);
  HomeState::Card state() const { return HomeState::card(item_, busy_); }
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  bool isHovering() const { return hovering_; }
  const std::optional<QImage>& thumbnail() const { return thumbnail_; }
  bool hasAskedForThumbnail() const { return askedForThumbnail_; }
  // The context menu as it opens now (null while busy).
  QMenu* buildMenu(QWidget* parent);
  // The name as drawn within `width`: cut in the middle.
  QString shownName(double width) const;
  // The width the name has on this card, beside the thumbnail.
  double nameRoom() const;
  // How wide a card must be to show `name` whole.
  static double widthShowing(std::string_view name);

  // Every card is this high: its padding around the taller of the thumbnail and the two lines.
  static int cardHeight();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void askForThumbnail();
  // The "Unsaved" badge's width (0 without one) and its place of that width on the date line, just
  // after the date shown (at the line's end when the date fills it).
  double badgeWidth() const;
  static QRectF badgeRect(const QRectF& dateLine, double dateWidth, double width);

  RecentProject item_;
  Actions actions_;
  QThreadPool& readers_;
  bool busy_ = false;
  bool hovering_ = false;
  bool askedForThumbnail_ = false;
  std::optional<QImage> thumbnail_;
};

}  // namespace vx
