#include "app/Settings/SettingsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include "app/Agent/MCPPanel.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/Model/FolderOpening.h"
#include "app/Settings/SettingsTabBar.h"
#include "app/Settings/VoiceKeySettings.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/VoiceoverJob.h"
#include "platform/secrets/SecretStore.h"
#include "voice/Credentials/VoiceCredentials.h"

namespace vx {

namespace {

// A tab's content: a column inset on every side, pushed to the top.
QWidget* tabPage(QWidget* content) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(SettingsWindow::kInset, SettingsWindow::kInset, SettingsWindow::kInset,
                             SettingsWindow::kInset);
  column->setSpacing(SettingsWindow::kSpacing);
  column->addWidget(content);
  column->addStretch(1);
  return page;
}

// The rounded-border text field in the theme's colours.
QString fieldStyle() {
  const auto rgba = [](const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
  };
  return QStringLiteral(
             "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
             "padding: %5px %6px; selection-background-color: %7; }"
             "QLineEdit:focus { border-color: %8; }")
      .arg(rgba(Theme::surfaceRaised), rgba(Theme::text), rgba(Theme::strokeStrong))
      .arg(SettingsWindow::kFieldRadius)
      .arg(SettingsWindow::kFieldVerticalPadding)
      .arg(SettingsWindow::kFieldHorizontalPadding)
      .arg(rgba(Theme::accentSoft), rgba(Theme::accent));
}

QColor toneColor(SettingsState::Tone tone) {
  return tone == SettingsState::Tone::warning ? Theme::warning : Theme::success;
}

}  // namespace

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent)
    : SettingsWindow(model, makeLibsecretStore(), nullptr, parent) {}

SettingsWindow::SettingsWindow(AppModel& model, SecretStore& keyring, QWidget* parent)
    : SettingsWindow(model, nullptr, &keyring, parent) {}

SettingsWindow::SettingsWindow(AppModel& model, std::unique_ptr<SecretStore> ownKeyring, SecretStore* keyring,
                               QWidget* parent)
    : QWidget(parent), model_(model), ownKeyring_(std::move(ownKeyring)) {
  credentials_ = std::make_unique<VoiceCredentials>(keyring ? *keyring : *ownKeyring_);
  keySettings_ = std::make_unique<VoiceKeySettings>(model_, *credentials_);
  setWindowTitle(QStringLiteral("Settings"));
  setFixedSize(kSize);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  std::vector<SettingsTabBar::Tab> tabs;
  for (const SettingsState::Tab& tab : SettingsState::kTabs)
    tabs.push_back({qtText(tab.title), qtText(tab.symbol)});
  tabs_ = new SettingsTabBar(
      std::move(tabs), [this](int index) { showTab(index); }, this);
  column->addWidget(tabs_);
  pages_ = new QStackedWidget(this);
  pages_->addWidget(tabPage(makeGeneral()));
  pages_->addWidget(tabPage(makeVoice()));
  pages_->addWidget(tabPage(makeAgents()));
  column->addWidget(pages_, 1);

  keySubscription_ = model_.voiceover().elevenLabsKey.subscribe([this](const auto&) { syncKey(); });
  syncKey();

  // The desktop's own key for closing a window (Ctrl+W) closes Settings too, also where no window
  // manager draws a close button.
  auto* closing = new QShortcut(QKeySequence::Close, this);
  closing->setContext(Qt::WindowShortcut);
  connect(closing, &QShortcut::activated, this, &QWidget::close);
  // The next and the previous tab from anywhere in the window, as tabbed windows of the desktop do.
  const auto turn = [this](int by) {
    const int count = tabs_->count();
    tabs_->choose(((tabs_->current() + by) % count + count) % count);
  };
  for (const auto& [key, by] : std::initializer_list<std::pair<QKeySequence, int>>{
           {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
           {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
           {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [turn, by] { turn(by); });
  }
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::showTab(int index) {
  tabs_->setCurrent(index);
  pages_->setCurrentIndex(index);
}

int SettingsWindow::currentTab() const { return pages_->currentIndex(); }

QWidget* SettingsWindow::makeGeneral() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kPanelSpacing);
  const QString folder = QString::fromStdString(model_.projectsFolder().string());
  projectsLabel_ = plainLabel(qtText(SettingsState::kProjectsPrefix) + folder,
                              Theme::systemFont(kCaptionPoints, QFont::Normal), Theme::textSecondary);
  projectsLabel_->setWordWrap(true);
  // A path has no spaces to wrap at: it may break anywhere.
  projectsLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(projectsLabel_);
  auto* open = new StyledButton(qtText(SettingsState::kOpenFolder), SecondaryButtonStyle{});
  connect(open, &QAbstractButton::clicked, this, [this] {
    // xdg-open's answer takes a moment: off the main thread; a failure comes back as a notice.
    QThreadPool::globalInstance()->start(
        [toMain = model_.mainHandoff(), &messages = model_.messages(), folder = model_.projectsFolder()] {
          FolderOpening::openFolder(toMain, messages, folder);
        });
  });
  column->addWidget(open, 0, Qt::AlignLeft);
  return new Panel(content, qtText(SettingsState::kRecordingsTitle));
}

QWidget* SettingsWindow::makeVoice() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kPanelSpacing);
  keyCaption_ = plainLabel({}, Theme::systemFont(kCaptionPoints, QFont::Normal), Theme::textSecondary);
  column->addWidget(keyCaption_);

  keyField_ = new QLineEdit;
  keyField_->setEchoMode(QLineEdit::Password);
  keyField_->setPlaceholderText(qtText(SettingsState::kPlaceholder));
  keyField_->setFont(Theme::Typography::body());
  // Nothing typed here is offered to input methods' learning or to the clipboard's history.
  keyField_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
  keyField_->setStyleSheet(fieldStyle());
  QPalette palette = keyField_->palette();
  palette.setColor(QPalette::PlaceholderText, Theme::textTertiary);
  keyField_->setPalette(palette);
  connect(keyField_, &QLineEdit::textChanged, this, [this] { syncKey(); });
  connect(keyField_, &QLineEdit::returnPressed, this, [this] { saveKey(); });
  column->addWidget(keyField_);

  auto* buttons = new QHBoxLayout;
  save_ = new StyledButton(qtText(SettingsState::kSave), PrimaryButtonStyle{Theme::accent, false, 28});
  remove_ = new StyledButton(qtText(SettingsState::kRemove), GhostButtonStyle{});
  connect(save_, &QAbstractButton::clicked, this, [this] { saveKey(); });
  connect(remove_, &QAbstractButton::clicked, this, [this] { removeKey(); });
  buttons->addWidget(save_);
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  column->addLayout(buttons);

  validation_ = plainLabel({}, Theme::systemFont(kValidationPoints, QFont::Normal), Theme::success);
  validation_->setWordWrap(true);
  column->addWidget(validation_);
  return new Panel(content, qtText(SettingsState::kVoiceTitle));
}

QWidget* SettingsWindow::makeAgents() {
  agents_ = new MCPPanel;
  return agents_;
}

void SettingsWindow::syncKey() {
  keyCaption_->setText(qtText(SettingsState::keyCaption(model_.voiceover().elevenLabsKey.get())));
  const SettingsState::KeyDraft draft = SettingsState::checkDraft(keyField_->text().toStdString());
  save_->setEnabled(draft.canSave);
  // A draft that cannot be a key says so in place of the last save's line.
  std::optional<SettingsState::ValidationLine> line = validationLine_;
  if (draft.problem) line = SettingsState::ValidationLine{*draft.problem, SettingsState::Tone::warning};
  validation_->setVisible(line.has_value());
  if (line) {
    validation_->setText(QString::fromStdString(line->text));
    setLabelColor(validation_, toneColor(line->tone));
  }
}

void SettingsWindow::saveKey() {
  QPointer<SettingsWindow> alive(this);
  keySettings_->save(keyField_->text().toStdString(), [alive](SettingsState::ValidationLine line) {
    if (!alive) return;
    alive->validationLine_ = std::move(line);
    alive->syncKey();
  });
}

void SettingsWindow::removeKey() {
  keySettings_->remove();
  validationLine_.reset();
  syncKey();
}

void SettingsWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::canvas);
}

}  // namespace vx
