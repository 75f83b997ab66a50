#include "app/Timeline/ShotPickerPopup.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

constexpr double kRowPoints = 11;
constexpr double kReasonPoints = 10;
constexpr int kPadding = 8;
constexpr int kPickerRowSpacing = 2;
constexpr int kRowPadding = 3;
constexpr double kPopupRadius = 8;
constexpr double kSymbolGap = 6;

// One row: the scene's symbol and title over the whole width, the current scene in the accent.
class ShotPickerRowButton final : public QAbstractButton {
 public:
  ShotPickerRowButton(const ShotPickerRow& row, QWidget* parent)
      : QAbstractButton(parent), symbol_(QString::fromStdString(row.symbol)), isCurrent_(row.isCurrent) {
    setText(QString::fromStdString(row.title));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(Theme::systemFont(kRowPoints, QFont::Normal));
    return QSize(static_cast<int>(ShotPicker::kWidth) - 2 * kPadding, metrics.height() + 2 * kRowPadding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(Theme::surfaceHover);
      p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    const QColor color = isCurrent_ ? Theme::accent : Theme::text;
    const double side = Symbols::boxFor(kRowPoints);
    Symbols::paint(p, QRectF(4, (height() - side) / 2, side, side), symbol_, color);
    p.setFont(Theme::systemFont(kRowPoints, QFont::Normal));
    p.setPen(color);
    p.drawText(QRectF(4 + side + kSymbolGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  QString symbol_;
  bool isCurrent_;
};

}  // namespace

ShotPickerPopup::ShotPickerPopup(ShotPicker picker, std::function<void(const TimelineAction&)> choose,
                                 QWidget* parent)
    : QFrame(parent, Qt::Popup), picker_(std::move(picker)), choose_(std::move(choose)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(static_cast<int>(ShotPicker::kWidth));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(kPickerRowSpacing);
  if (picker_.reason) {
    // The director's reason, after its sparkles symbol.
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 4);
    line->setSpacing(4);
    auto* mark = new QLabel(this);
    const int side = static_cast<int>(Symbols::boxFor(kReasonPoints));
    mark->setPixmap(Symbols::icon(QStringLiteral("sparkles"), side, Theme::textSecondary).pixmap(side, side));
    mark->setAlignment(Qt::AlignTop);
    line->addWidget(mark);
    auto* reason = new QLabel(QString::fromStdString(*picker_.reason), this);
    reason->setWordWrap(true);
    reason->setFont(Theme::systemFont(kReasonPoints, QFont::Normal));
    QPalette palette = reason->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary);
    reason->setPalette(palette);
    line->addWidget(reason, 1);
    column->addLayout(line);
  }
  for (const ShotPickerRow& row : picker_.rows) {
    auto* button = new ShotPickerRowButton(row, this);
    const TimelineAction action = row.action;
    connect(button, &QAbstractButton::clicked, this, [this, action] {
      const auto chosen = choose_;
      close();
      if (chosen) chosen(action);
    });
    column->addWidget(button);
    rows_.push_back(button);
  }
  adjustSize();
}

void ShotPickerPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Theme::strokeStrong, 1));
  p.setBrush(Theme::surfaceRaised);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPopupRadius, kPopupRadius);
}

void ShotPickerPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  emit closed();
}

}  // namespace vx
