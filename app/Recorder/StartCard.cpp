#include "app/Recorder/StartCard.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

constexpr double kSpacing = 10;
constexpr double kRowSpacing = 8;
constexpr double kIconPoints = 13;
constexpr double kButtonHeight = 36;
constexpr double kButtonPaddingX = 18;
constexpr double kDotSide = 9;
constexpr double kRadius = 14;

const QFont& titleFont() {
  static const QFont f = Theme::systemFont(13, QFont::DemiBold);
  return f;
}
const QFont& detailFont() {
  static const QFont f = Theme::systemFont(11, QFont::Normal);
  return f;
}
const QFont& buttonFont() {
  static const QFont f = Theme::systemFont(13, QFont::DemiBold);
  return f;
}
const QFont& footFont() {
  static const QFont f = Theme::systemFont(10, QFont::Normal);
  return f;
}

struct CardLayout {
  QSizeF size;
  QRectF icon, title, detail, button, foot;
};

CardLayout layoutOf(const StartCardContent& content) {
  const QFontMetricsF tm(titleFont()), dm(detailFont()), bm(buttonFont()), fm(footFont());
  const double iconSide = Symbols::boxFor(kIconPoints);
  const double textWidth =
      std::max(tm.horizontalAdvance(QString::fromStdString(content.title)),
               content.detail ? dm.horizontalAdvance(QString::fromStdString(*content.detail)) : 0);
  const double rowWidth =
      std::min(StartCard::kMaximumRowWidth, iconSide + kRowSpacing + std::ceil(textWidth));
  const double textHeight = tm.height() + (content.detail ? 1 + dm.height() : 0);
  const double rowHeight = std::max(iconSide, textHeight);
  const double buttonWidth = kButtonPaddingX * 2 + kDotSide + kRowSpacing +
                             bm.horizontalAdvance(qtText(PickerTexts::kStartRecording));
  const double footWidth = fm.horizontalAdvance(qtText(PickerTexts::kStartFootnote));
  const double inner = std::max({rowWidth, buttonWidth, footWidth});
  const double p = StartCard::kPadding;
  CardLayout l;
  l.size = QSizeF(std::ceil(inner + 2 * p),
                  std::ceil(rowHeight + kSpacing + kButtonHeight + kSpacing + fm.height() + 2 * p));
  const double rowLeft = p + (inner - rowWidth) / 2;
  l.icon = QRectF(rowLeft, p + (rowHeight - iconSide) / 2, iconSide, iconSide);
  const double textLeft = rowLeft + iconSide + kRowSpacing;
  const double textTop = p + (rowHeight - textHeight) / 2;
  l.title = QRectF(textLeft, textTop, rowWidth - iconSide - kRowSpacing, tm.height());
  l.detail = QRectF(textLeft, textTop + tm.height() + 1, l.title.width(), dm.height());
  l.button = QRectF(p + (inner - buttonWidth) / 2, p + rowHeight + kSpacing, buttonWidth, kButtonHeight);
  l.foot = QRectF(p, l.button.bottom() + kSpacing, inner, fm.height());
  return l;
}

}  // namespace

StartCard::StartCard(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::ArrowCursor);
}

void StartCard::setContent(const StartCardContent& content) {
  if (content == content_) return;
  content_ = content;
  resize(sizeHint());
  update();
}

QSize StartCard::sizeHint() const { return layoutOf(content_).size.toSize(); }

void StartCard::centreOn(QPointF centre) {
  const QSize s = sizeHint();
  resize(s);
  move(qRound(centre.x() - s.width() / 2.0), qRound(centre.y() - s.height() / 2.0));
}

QRectF StartCard::startButtonRect() const { return layoutOf(content_).button; }

void StartCard::paintEvent(QPaintEvent*) {
  const CardLayout l = layoutOf(content_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card(QPointF(0, 0), l.size);
  // Opaque: the picked window's own lines showed through a card that let a twentieth of it by.
  painter.fillPath(ContinuousCorners::path(card, kRadius), Theme::rgb(0.09, 0.09, 0.09));
  painter.setPen(QPen(Theme::rgb(1, 1, 1, 0.12), 1));
  painter.drawPath(ContinuousCorners::borderPath(card, kRadius, 1));

  Symbols::paint(painter, l.icon, QString::fromStdString(content_.icon), Theme::textSecondary);
  painter.setFont(titleFont());
  painter.setPen(Theme::text);
  painter.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(titleFont())
                       .elidedText(QString::fromStdString(content_.title), Qt::ElideRight, l.title.width()));
  if (content_.detail) {
    painter.setFont(detailFont());
    painter.setPen(Theme::textTertiary);
    painter.drawText(
        l.detail, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(detailFont())
            .elidedText(QString::fromStdString(*content_.detail), Qt::ElideRight, l.detail.width()));
  }
  painter.fillPath(ContinuousCorners::path(l.button, l.button.height() / 2),
                   pressed_ ? Theme::mix(Theme::recording, Qt::black, 0.15) : Theme::recording);
  const double labelWidth =
      QFontMetricsF(buttonFont()).horizontalAdvance(qtText(PickerTexts::kStartRecording));
  const double left = l.button.center().x() - (kDotSide + kRowSpacing + labelWidth) / 2;
  painter.setBrush(Qt::white);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(left, l.button.center().y() - kDotSide / 2, kDotSide, kDotSide));
  painter.setFont(buttonFont());
  painter.setPen(Qt::white);
  painter.drawText(QRectF(left + kDotSide + kRowSpacing, l.button.top(), labelWidth + 1, l.button.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, qtText(PickerTexts::kStartRecording));
  painter.setFont(footFont());
  painter.setPen(Theme::textTertiary);
  painter.drawText(l.foot, Qt::AlignCenter, qtText(PickerTexts::kStartFootnote));
}

void StartCard::mousePressEvent(QMouseEvent* event) {
  const QRectF b = startButtonRect();
  pressed_ = ContinuousCorners::path(b, b.height() / 2).contains(event->position());
  update();
  event->accept();
}

void StartCard::mouseReleaseEvent(QMouseEvent* event) {
  const QRectF b = startButtonRect();
  const bool hit = pressed_ && ContinuousCorners::path(b, b.height() / 2).contains(event->position());
  pressed_ = false;
  update();
  event->accept();
  if (hit && onStart) onStart();
}

}  // namespace vx
