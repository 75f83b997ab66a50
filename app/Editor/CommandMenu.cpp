#include "app/Editor/CommandMenu.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {

constexpr double kShadowOpacity = 0.4;
constexpr double kShadowBlur = 24;
constexpr double kCommandMenuShadowOffset = 10;
constexpr int kRowSpacing = 10;
constexpr int kSymbolFrame = 18;

class CommandRow : public QWidget {
 public:
  CommandRow(const EditorCommand& command, int index, std::function<void(int)> hovered, std::function<void(int)> clicked,
             QWidget* parent)
      : QWidget(parent),
        symbol_(QString::fromStdString(command.symbol)),
        title_(QString::fromStdString(command.title)),
        group_(QString::fromStdString(command.group)),
        index_(index),
        hovered_(std::move(hovered)),
        clicked_(std::move(clicked)) {
    setObjectName(QString::fromStdString(command.id));
    setFixedHeight(CommandMenu::kRowHeight);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
  }
  void setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
  }
  bool isOn() const { return on_; }
  const QString& title() const { return title_; }

 protected:
  void enterEvent(QEnterEvent*) override { hovered_(index_); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clicked_(index_);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (on_) painter.fillRect(bounds, Theme::accentSoft);
    double x = CommandMenu::kHorizontalPadding;
    const double symbolSide = Symbols::boxFor(12);
    Symbols::paint(painter, QRectF(x + (kSymbolFrame - symbolSide) / 2, (bounds.height() - symbolSide) / 2, symbolSide, symbolSide),
                   symbol_, on_ ? Theme::accent : Theme::textSecondary);
    x += kSymbolFrame + kRowSpacing;
    const QFont groupFont = Theme::systemFont(10, QFont::Normal);
    const double groupWidth = QFontMetricsF(groupFont).horizontalAdvance(group_);
    const double right = bounds.width() - CommandMenu::kHorizontalPadding;
    painter.setFont(groupFont);
    painter.setPen(Theme::textTertiary);
    painter.drawText(QRectF(right - groupWidth, 0, groupWidth, bounds.height()), Qt::AlignVCenter | Qt::AlignRight, group_);
    const QFont titleFont = Theme::systemFont(13, QFont::Normal);
    const double titleRoom = right - groupWidth - kRowSpacing - x;
    painter.setFont(titleFont);
    painter.setPen(Theme::text);
    painter.drawText(QRectF(x, 0, titleRoom, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, titleRoom));
  }

 private:
  QString symbol_;
  QString title_;
  QString group_;
  int index_;
  bool on_ = false;
  std::function<void(int)> hovered_;
  std::function<void(int)> clicked_;
};

class PaletteDivider : public QWidget {
 public:
  explicit PaletteDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::stroke);
  }
};

}  // namespace

CommandMenu::CommandMenu(std::vector<EditorCommand> commands, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), state_(std::move(commands)), dismiss_(std::move(dismiss)) {
  setObjectName(QStringLiteral("commandMenu"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* search = new QWidget(this);
  search->setFixedHeight(kSearchHeight);
  auto* searchRow = new QHBoxLayout(search);
  searchRow->setContentsMargins(kHorizontalPadding, 0, kHorizontalPadding, 0);
  searchRow->setSpacing(8);
  auto* symbol = new QWidget(search);
  symbol->setFixedSize(static_cast<int>(Symbols::boxFor(12)), static_cast<int>(Symbols::boxFor(12)));
  symbol->installEventFilter(this);
  symbol->setObjectName(QStringLiteral("paletteSymbol"));
  searchRow->addWidget(symbol);
  field_ = new QLineEdit(search);
  field_->setObjectName(QStringLiteral("paletteSearch"));
  field_->setFrame(false);
  field_->setPlaceholderText(QString::fromUtf8(CommandMenuState::kPlaceholder));
  field_->setFont(Theme::systemFont(14, QFont::Normal));
  QPalette p = field_->palette();
  p.setColor(QPalette::Base, Qt::transparent);
  p.setColor(QPalette::Text, Theme::text);
  p.setColor(QPalette::PlaceholderText, Theme::textTertiary);
  field_->setPalette(p);
  field_->installEventFilter(this);
  searchRow->addWidget(field_, 1);
  shortcut_ = plainLabel(QString::fromUtf8(CommandMenuState::kShortcut), Theme::systemFont(11, QFont::Normal),
                         Theme::textTertiary, search);
  shortcut_->setObjectName(QStringLiteral("paletteShortcut"));
  searchRow->addWidget(shortcut_);
  column->addWidget(search);
  column->addWidget(new PaletteDivider(this));

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  list_ = new QWidget(scroll_);
  list_->setAutoFillBackground(false);
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, kListPadding, 0, kListPadding);
  listLayout_->setSpacing(0);
  empty_ = plainLabel(QString(), Theme::systemFont(12, QFont::Normal), Theme::textTertiary, list_);
  empty_->setContentsMargins(kHorizontalPadding, kHorizontalPadding, kHorizontalPadding, kHorizontalPadding);
  empty_->setObjectName(QStringLiteral("paletteEmpty"));
  listLayout_->addWidget(empty_);
  scroll_->setWidget(list_);
  column->addWidget(scroll_);

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(Theme::rgb(0, 0, 0, kShadowOpacity));
  shadow->setBlurRadius(kShadowBlur);
  shadow->setOffset(0, kCommandMenuShadowOffset);
  setGraphicsEffect(shadow);

  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.setQuery(text.toStdString());
    rebuildRows();
  });
  connect(field_, &QLineEdit::returnPressed, this, [this] {
    const std::function<void()> dismiss = dismiss_;
    if (state_.runHighlighted() && dismiss) dismiss();
  });
  rebuildRows();
}

void CommandMenu::setCommands(std::vector<EditorCommand> commands) {
  // The table is rebuilt with every tick of the playhead while the video plays; the rows are made
  // again only when what they show changed.
  auto shown = [this] {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const EditorCommand* c : state_.results()) rows.emplace_back(c->id, c->title);
    return rows;
  };
  const auto before = shown();
  state_.setCommands(std::move(commands));
  if (shown() == before && !rows_.empty()) {
    syncHighlight();
    return;
  }
  rebuildRows();
}

void CommandMenu::rebuildRows() {
  for (QWidget* row : rows_) {
    listLayout_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  const auto& results = state_.results();
  for (std::size_t i = 0; i < results.size(); ++i) {
    auto* row = new CommandRow(*results[i], static_cast<int>(i),
                               [this](int index) {
                                 state_.hover(index);
                                 syncHighlight();
                               },
                               [this](int index) { runAt(index); }, list_);
    listLayout_->addWidget(row);
    rows_.push_back(row);
  }
  const auto empty = state_.emptyText();
  empty_->setVisible(empty.has_value());
  empty_->setText(empty ? QString::fromStdString(*empty) : QString());
  const int content = empty ? empty_->sizeHint().height() : static_cast<int>(results.size()) * kRowHeight;
  scroll_->setFixedHeight(std::min(content + 2 * kListPadding, kListMaxHeight));
  syncHighlight();
  adjustSize();
}

void CommandMenu::syncHighlight() {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    static_cast<CommandRow*>(rows_[i])->setOn(static_cast<int>(i) == state_.highlighted());
  const int h = state_.highlighted();
  if (h >= 0 && h < static_cast<int>(rows_.size())) scroll_->ensureWidgetVisible(rows_[static_cast<std::size_t>(h)], 0, 0);
}

void CommandMenu::runAt(int index) {
  const std::function<void()> dismiss = dismiss_;
  if (state_.run(index) && dismiss) dismiss();
}

bool CommandMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Down:
        state_.moveDown();
        syncHighlight();
        return true;
      case Qt::Key_Up:
        state_.moveUp();
        syncHighlight();
        return true;
      case Qt::Key_Escape:
        if (dismiss_) dismiss_();
        return true;
      default:
        break;
    }
  }
  if (watched->objectName() == QStringLiteral("paletteSymbol") && event->type() == QEvent::Paint) {
    auto* w = static_cast<QWidget*>(watched);
    QPainter painter(w);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(w->rect()), QStringLiteral("magnifyingglass"), Theme::textTertiary);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CommandMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  field_->setFocus(Qt::OtherFocusReason);
}

void CommandMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPanelSurface(painter, QRectF(rect()), kRadius, Theme::surface);
}

}  // namespace vx
