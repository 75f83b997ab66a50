#include "app/Editor/ReadySheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/HintBanner.h"
#include "app/DesignSystem/KeyboardHandBack.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Editor/EditorChromeState.h"
#include "app/Model/SheetWindow.h"
#include "app/Model/WorkAreaKeeper.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx {

namespace {

constexpr double kBoxRadius = 10;
constexpr int kBoxPadding = 16;
constexpr int kRowSpacing = 8;

class SummaryBox : public QWidget {
 public:
  explicit SummaryBox(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousCorners::path(QRectF(rect()), kBoxRadius), Theme::surface);
  }
};

class CheckMark : public QWidget {
 public:
  explicit CheckMark(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), QStringLiteral("checkmark"), Theme::success);
  }
};

}  // namespace

ReadySheet::ReadySheet(AppModel& model, std::function<void()> watch, QWidget* parent)
    : QDialog(parent, kSheetWindowFlags), model_(model) {
  WorkAreaKeeper::keepCentred(this);
  KeyboardHandBack::install(this);
  setObjectName(QStringLiteral("readySheet"));
  setWindowTitle(QStringLiteral("Your video is ready"));
  setWindowModality(Qt::WindowModal);
  setFixedWidth(kWidth);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout_->setSpacing(kSpacing);
  layout_->setSizeConstraint(QLayout::SetFixedSize);
  auto* title = plainLabel(QStringLiteral("Your video is ready"), Theme::Typography::display(), Theme::text, this);
  title->setAlignment(Qt::AlignHCenter);
  layout_->addWidget(title);

  summary_ = new SummaryBox(this);
  summary_->setFixedWidth(kWidth - 2 * kPadding);
  summaryRows_ = new QVBoxLayout(summary_);
  summaryRows_->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
  summaryRows_->setSpacing(kRowSpacing);
  layout_->addWidget(summary_);
  pointerNote_ = plainLabel(QString(), Theme::systemFont(12, QFont::Normal), Theme::textSecondary, this);
  pointerNote_->setWordWrap(true);
  pointerNote_->setFixedWidth(kWidth - 2 * kPadding);
  pointerNote_->hide();
  layout_->addWidget(pointerNote_);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(12);
  buttons->addStretch(1);
  watch_ = new StyledButton(QStringLiteral("Watch"), PrimaryButtonStyle{Theme::accent, false, 28}, this);
  edit_ = new StyledButton(QStringLiteral("Edit"), SecondaryButtonStyle{}, this);
  // Neither is the sheet's default: Return presses only the one that has the keyboard.
  buttons->addWidget(watch_);
  buttons->addWidget(edit_);
  buttons->addStretch(1);
  layout_->addLayout(buttons);

  connect(watch_, &QAbstractButton::clicked, this, [this, watch = std::move(watch)] {
    accept();
    if (watch) watch();
  });
  connect(edit_, &QAbstractButton::clicked, this, &QDialog::accept);
  subscriptions_.push_back(model_.lastReport.subscribe([this](const auto&) { sync(); }));
  subscriptions_.push_back(model_.document().project.subscribe([this](const auto&) { sync(); }));
  sync();
}

QStringList ReadySheet::summaryLines() const {
  QStringList out;
  for (QLabel* l : lines_) out << l->text();
  return out;
}

void ReadySheet::sync() {
  const auto& project = *model_.document().project;
  const EditorChrome::ReadyLines lines = EditorChrome::readyLines(*model_.lastReport, project ? &*project : nullptr);
  QStringList wanted;
  for (const std::string& line : lines.summary) wanted << QString::fromStdString(line);
  if (wanted != summaryLines()) {
    while (QLayoutItem* item = summaryRows_->takeAt(0)) {
      if (QLayout* inner = item->layout()) {
        while (QLayoutItem* child = inner->takeAt(0)) {
          delete child->widget();
          delete child;
        }
      }
      delete item->widget();
      delete item;
    }
    lines_.clear();
    for (const QString& text : wanted) {
      auto* row = new QHBoxLayout();
      row->setSpacing(kRowSpacing);
      row->addWidget(new CheckMark(summary_));
      auto* label = plainLabel(text, Theme::systemFont(12, QFont::Normal), Theme::textSecondary, summary_);
      label->setWordWrap(true);
      row->addWidget(label, 1);
      summaryRows_->addLayout(row);
      lines_.push_back(label);
    }
  }
  pointerNote_->setText(lines.pointerNote ? QString::fromStdString(*lines.pointerNote) : QString());
  pointerNote_->setVisible(lines.pointerNote.has_value());
  const QString warning = lines.warning ? QString::fromStdString(*lines.warning) : QString();
  if (banner_ && (!lines.warning || banner_->textLabel()->text() != warning)) {
    layout_->removeWidget(banner_);
    delete banner_;
    banner_ = nullptr;
  }
  if (lines.warning && !banner_) {
    banner_ = new HintBanner(QStringLiteral("exclamationmark.triangle"), warning, std::nullopt, {}, this);
    banner_->setFixedWidth(kWidth - 2 * kPadding);
    layout_->insertWidget(2, banner_);
  }
}

void ReadySheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
