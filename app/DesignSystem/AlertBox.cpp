#include "app/DesignSystem/AlertBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

constexpr int kTextGap = 6;
constexpr int kButtonGap = 8;
constexpr int kSectionGap = 16;

QString symbolOf(Alert::Style style) {
  // A notice tells what happened ("No speech was found", part of a recording left out), which is
  // seldom a success: it carries no check mark.
  return style == Alert::Style::warning ? QStringLiteral("exclamationmark.triangle.fill")
                                        : QStringLiteral("info.circle.fill");
}

class AlertSymbol : public QWidget {
 public:
  AlertSymbol(QString name, QColor tint, QWidget* parent)
      : QWidget(parent), name_(std::move(name)), tint_(tint) {
    setFixedSize(AlertBox::kIconSide, AlertBox::kIconSide);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), name_, tint_);
  }

 private:
  QString name_;
  QColor tint_;
};

}  // namespace

AlertBox::AlertBox(const Alert& alert, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), alert_(alert) {
  setObjectName(QStringLiteral("alertBox"));
  setWindowTitle(QStringLiteral("Vexmara"));
  setAccessibleName(alert.title);
  setAccessibleDescription(alert.message);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  outer->setSpacing(kSectionGap);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto* top = new QHBoxLayout();
  top->setSpacing(kSectionGap);
  const QColor tint = alert.style == Alert::Style::warning ? Theme::warning : Theme::accent;
  top->addWidget(new AlertSymbol(symbolOf(alert.style), tint, this), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(kTextGap);
  title_ = plainLabel(alert.title, Theme::Typography::headline(), Theme::text, this);
  title_->setObjectName(QStringLiteral("alertTitle"));
  message_ = plainLabel(alert.message, Theme::Typography::body(), Theme::textSecondary, this);
  message_->setObjectName(QStringLiteral("alertMessage"));
  for (QLabel* label : {title_, message_}) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(kTextWidth);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(label);
  }
  message_->setVisible(!alert.message.isEmpty());
  top->addLayout(texts);
  outer->addLayout(top);

  auto* row = new QHBoxLayout();
  row->setSpacing(kButtonGap);
  row->addStretch(1);
  const int count = static_cast<int>(alert.buttons.size());
  buttons_.resize(static_cast<std::size_t>(count));
  // The first answer sits on the right, the others leftwards in order.
  for (int i = count - 1; i >= 0; --i) {
    const QString& title = alert.buttons[static_cast<std::size_t>(i)];
    ButtonStyle style = SecondaryButtonStyle{};
    if (i == alert.destructiveButton) {
      style = PrimaryButtonStyle{Theme::recording, false, 28};
    } else if (i == alert.defaultButton) {
      style = PrimaryButtonStyle{Theme::accent, false, 28};
    }
    auto* button = new StyledButton(title, style, this);
    button->setProperty("alertAnswer", i);
    button->setAutoDefault(false);
    if (i == alert.defaultButton) button->setDefault(true);
    connect(button, &QAbstractButton::clicked, this, [this, button, i] {
      clicked_ = button;
      done(i);
    });
    buttons_[static_cast<std::size_t>(i)] = button;
    row->addWidget(button);
  }
  outer->addLayout(row);
}

void AlertBox::setText(const QString& text) { title_->setText(text); }
QString AlertBox::text() const { return title_->text(); }
QString AlertBox::informativeText() const { return message_->text(); }

QAbstractButton* AlertBox::defaultButton() const {
  const int i = alert_.defaultButton;
  return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(i)] : nullptr;
}

QAbstractButton* AlertBox::escapeButton() const {
  const int i = alert_.escapeAnswer();
  return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(i)] : nullptr;
}

int AlertBox::answer() const {
  const QVariant given = clicked_ ? clicked_->property("alertAnswer") : QVariant();
  return given.isValid() ? given.toInt() : alert_.escapeAnswer();
}

void AlertBox::keyPressEvent(QKeyEvent* event) {
  // Escape gives the escape answer as if its button were clicked, so that callers see one way out.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (QAbstractButton* escape = escapeButton()) {
      escape->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void AlertBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), Theme::surfaceRaised);
}

}  // namespace vx
