#include "app/Home/ProjectCard.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/MenuHover.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Home/ProjectThumbnail.h"

namespace vx {

namespace {

const QFont& cardNameFont() {
  static const QFont font = Theme::systemFont(ProjectCard::kNamePoints, QFont::DemiBold);
  return font;
}

const QFont& dateFont() {
  static const QFont font = Theme::systemFont(ProjectCard::kDatePoints, QFont::Normal);
  return font;
}

}  // namespace

ProjectCard::ProjectCard(RecentProject item, Actions actions, QThreadPool& readers, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), actions_(std::move(actions)), readers_(readers) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(QString::fromStdString(item_.name));
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (actions_.open) actions_.open(item_);
  });
}

void ProjectCard::setItem(RecentProject item) {
  if (item == item_) return;
  // A package written since its card was made may hold a new thumbnail (the editor draws one when
  // it is left): the card reads it again when it next paints, showing the old one meanwhile.
  if (item.modified != item_.modified) askedForThumbnail_ = false;
  item_ = std::move(item);
  setAccessibleName(QString::fromStdString(item_.name));
  update();
}

void ProjectCard::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  update();
}

int ProjectCard::cardHeight() {
  const double lines = QFontMetricsF(cardNameFont()).height() + kLineSpacing + QFontMetricsF(dateFont()).height();
  const double content = std::max<double>(kThumbnail.height(), lines);
  return static_cast<int>(std::ceil(content + 2 * kPadding));
}

QSize ProjectCard::sizeHint() const { return {static_cast<int>(HomeState::kMinimumColumn), cardHeight()}; }

QSize ProjectCard::minimumSizeHint() const { return {kPadding * 2 + kThumbnail.width(), cardHeight()}; }

QString ProjectCard::shownName(double width) const {
  return QFontMetricsF(cardNameFont()).elidedText(QString::fromStdString(item_.name), Qt::ElideMiddle, width);
}

double ProjectCard::nameRoom() const {
  return std::max(0.0, width() - 2.0 * kPadding - kThumbnail.width() - kSpacing);
}

double ProjectCard::widthShowing(std::string_view name) {
  const double text =
      QFontMetricsF(cardNameFont())
          .horizontalAdvance(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  // Whole points, and one more: the card's width is whole points too, and a name that fits to the
  // last fraction is not cut.
  return std::ceil(text) + 1 + 2.0 * kPadding + kThumbnail.width() + kSpacing;
}

double ProjectCard::badgeWidth() const {
  if (!item_.isUnsaved) return 0;
  return std::ceil(
             QFontMetricsF(Theme::Typography::micro()).horizontalAdvance(qtText(HomeState::kUnsavedBadge))) +
         2 * kBadgePadding;
}

QRectF ProjectCard::badgeRect(const QRectF& dateLine, double dateWidth, double width) {
  if (width <= 0) return {};
  const double left = std::min(dateLine.left() + dateWidth + kSpacing, dateLine.right() - width);
  return {std::max(dateLine.left(), left), dateLine.center().y() - kBadgeHeight / 2, width, kBadgeHeight};
}

void ProjectCard::paintEvent(QPaintEvent*) {
  if (!askedForThumbnail_) askForThumbnail();
  const HomeState::Card shown = state();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (shown.isBusy) painter.setOpacity(kBusyOpacity);
  const QRectF bounds(rect());
  painter.fillPath(ContinuousCorners::path(bounds, kRadius),
                   hovering_ ? Theme::surfaceHover : Theme::surface);
  paintInnerBorder(painter, bounds, kRadius, 1, Theme::stroke);

  const QRectF content = bounds.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  const QRectF slot(content.left(), content.center().y() - kThumbnail.height() / 2.0, kThumbnail.width(),
                    kThumbnail.height());
  if (thumbnail_) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(ContinuousCorners::path(slot, kThumbnailRadius));
    painter.drawImage(slot, *thumbnail_);
    painter.restore();
    paintInnerBorder(painter, slot, kThumbnailRadius, 1, Theme::stroke);
  } else {
    const double side = Symbols::boxFor(kPlaceholderPoints);
    Symbols::paint(painter, QRectF(slot.center().x() - side / 2, slot.center().y() - side / 2, side, side),
                   qtText(HomeState::kPlaceholderSymbol), Theme::accent);
  }

  // The name takes the whole width; the badge follows the date on its line, so that each line is
  // cut only when it does not fit its own room.
  const double textLeft = slot.right() + kSpacing;
  const double textWidth = nameRoom();
  const QFontMetricsF nameMetrics(cardNameFont());
  const QFontMetricsF dateMetrics(dateFont());
  const double block = nameMetrics.height() + kLineSpacing + dateMetrics.height();
  const double top = content.center().y() - block / 2;
  painter.setFont(cardNameFont());
  painter.setPen(Theme::text);
  painter.drawText(QRectF(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shownName(textWidth));
  const QRectF dateLine(textLeft, top + nameMetrics.height() + kLineSpacing, textWidth, dateMetrics.height());
  const double badgeRoom = badgeWidth();
  const double dateRoom = std::max(0.0, badgeRoom <= 0 ? textWidth : textWidth - badgeRoom - kSpacing);
  const std::string detail = HomeState::fittedDetail(shown.detail, [&](std::string_view text) {
    return dateMetrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) <=
           dateRoom;
  });
  const QString date = dateMetrics.elidedText(QString::fromStdString(detail), Qt::ElideRight, dateRoom);
  const QRectF badge = badgeRect(dateLine, dateMetrics.horizontalAdvance(date), badgeRoom);
  painter.setFont(dateFont());
  painter.setPen(Theme::textTertiary);
  painter.drawText(QRectF(dateLine.left(), dateLine.top(), dateRoom, dateLine.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, date);

  if (!badge.isNull()) {
    const double capsule = badge.height() / 2;
    painter.fillPath(ContinuousCorners::path(badge, capsule), Theme::opacity(Theme::warning, kBadgeFill));
    paintInnerBorder(painter, badge, capsule, 1, Theme::opacity(Theme::warning, kBadgeBorder));
    painter.setFont(Theme::Typography::micro());
    painter.setPen(Theme::warning);
    painter.drawText(badge, Qt::AlignCenter, qtText(HomeState::kUnsavedBadge));
  }
}

void ProjectCard::askForThumbnail() {
  askedForThumbnail_ = true;
  const QSize pixels(static_cast<int>(kThumbnail.width() * kThumbnailScale),
                     static_cast<int>(kThumbnail.height() * kThumbnailScale));
  ProjectThumbnail::load(readers_, item_.url, pixels, this, [this](std::optional<QImage> image) {
    if (image) image->setDevicePixelRatio(kThumbnailScale);
    thumbnail_ = std::move(image);
    update();
  });
}

void ProjectCard::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ProjectCard::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

QMenu* ProjectCard::buildMenu(QWidget* parent) {
  if (busy_) return nullptr;
  auto* menu = new QMenu(parent);
  const auto add = [&](std::string_view title, const std::function<void(const RecentProject&)>& action) {
    QAction* item = menu->addAction(plainMenuText(qtText(title)));
    // Queued: the action may replace this card (a move to the Trash lists afresh), which must not
    // happen inside the menu's own signal.
    connect(
        item, &QAction::triggered, this,
        [this, action] {
          if (action) action(item_);
        },
        Qt::QueuedConnection);
    return item;
  };
  add(HomeState::kShowInFiles, actions_.showInFiles);
  add(HomeState::kShare, actions_.share);
  menu->addSeparator();
  add(HomeState::kTrash, actions_.trash);
  return menu;
}

void ProjectCard::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = buildMenu(this);
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  MenuHover::leaveWhenHidden(menu, this);
  menu->popup(event->globalPos());
}

}  // namespace vx
