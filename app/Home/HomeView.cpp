#include "app/Home/HomeView.h"

#include <QFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/DesignSystem/EmptyStateView.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/ScrollBarLook.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Theme.h"
#include "app/Home/AppMark.h"
#include "app/Home/HomeState.h"
#include "app/Home/ProjectCard.h"
#include "app/Home/ProjectGrid.h"
#include "app/Home/RecoveryBanner.h"
#include "app/Model/FolderOpening.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PathContainment.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectShelf.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

QLabel* sectionLabel() {
  QFont font = Theme::systemFont(HomeView::kSectionPoints, QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, HomeView::kSectionLetterSpacing);
  return plainLabel(qtText(HomeState::kSectionTitle), font, Theme::textTertiary);
}

std::optional<fs::path> askForShareFile(QWidget* parent, const QString& name, const fs::path& folder) {
  const QString chosen = QFileDialog::getSaveFileName(
      parent, {}, QString::fromStdString((folder / name.toStdString()).string()));
  if (chosen.isEmpty()) return std::nullopt;
  return fs::path(chosen.toStdString());
}

}  // namespace

HomeView::HomeView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  thumbnails_.setMaxThreadCount(kThumbnailReaders);
  thumbnails_.setThreadPriority(QThread::LowPriority);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Theme::canvas);
  setPalette(palette);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ScrollBarLook::apply(scroll_);
  outer->addWidget(scroll_);

  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget(page);
  column->setMaximumWidth(kMaximumWidth);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  centring->addStretch(0);
  centring->addWidget(column, 1);
  centring->addStretch(0);

  auto* blocks = new QVBoxLayout(column);
  blocks->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  blocks->setSpacing(kBlockSpacing);

  // The header.
  auto* header = new QHBoxLayout;
  header->setSpacing(kHeaderSpacing);
  header->addWidget(new AppMark(kMarkSize), 0, Qt::AlignVCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(kTitleSpacing);
  titles->addWidget(
      plainLabel(qtText(HomeState::kTitle), Theme::systemFont(kTitlePoints, QFont::DemiBold), Theme::text));
  titles->addWidget(plainLabel(qtText(HomeState::kSubtitle),
                               Theme::systemFont(kSubtitlePoints, QFont::Normal), Theme::textSecondary));
  header->addLayout(titles);
  header->addStretch(1);
  newRecording_ =
      new StyledButton(qtText(HomeState::kNewRecording), PrimaryButtonStyle{Theme::recording, false, 28});
  newRecording_->setSymbol(QStringLiteral("record.dot"));
  newRecording_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  connect(newRecording_, &QAbstractButton::clicked, this, [this] { startRecording(); });
  header->addWidget(newRecording_, 0, Qt::AlignVCenter);
  blocks->addLayout(header);

  recovery_ = new RecoveryBanner(model_, column);
  blocks->addWidget(recovery_);

  // The project section.
  auto* section = new QVBoxLayout;
  section->setSpacing(kSectionSpacing);
  section->addWidget(sectionLabel());
  empty_ = new EmptyStateView(qtText(HomeState::kEmptySymbol), qtText(HomeState::kEmptyTitle),
                              qtText(HomeState::kEmptyMessage), qtText(HomeState::kEmptyAction),
                              [this] { startRecording(); }, nullptr, Theme::recording);
  empty_->setFixedHeight(kEmptyHeight);
  section->addWidget(empty_);
  grid_ = new ProjectGrid;
  grid_->hide();
  section->addWidget(grid_);
  blocks->addLayout(section);
  blocks->addStretch(1);

  scroll_->setWidget(page);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, grid_, [this] { grid_->realize(); });
}

HomeView::~HomeView() {
  // Thumbnails not begun yet are not read at all; the pool then waits only for those being read.
  thumbnails_.clear();
}

void HomeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  rescan();
}

bool HomeView::showsEmptyState() const { return !empty_->isHidden(); }

ProjectCard* HomeView::card(const fs::path& url) const {
  const auto found = cards_.find(url);
  return found == cards_.end() ? nullptr : found->second;
}

void HomeView::rescan() {
  projects_ = RecentProject::scan(model_.projectsFolder(), model_.stagingFolder());
  // The same package keeps its card, with its thumbnail and hover state; the others are made as
  // they come near the visible part of the grid.
  std::map<fs::path, ProjectCard*> kept;
  std::vector<ProjectCard*> existing(projects_.size(), nullptr);
  for (std::size_t i = 0; i < projects_.size(); ++i) {
    const auto found = cards_.find(projects_[i].url);
    if (found == cards_.end()) continue;
    found->second->setItem(projects_[i]);
    existing[i] = found->second;
    kept.emplace(found->first, found->second);
    cards_.erase(found);
  }
  for (auto& [url, gone] : cards_) {
    gone->hide();
    gone->deleteLater();
  }
  cards_ = std::move(kept);
  double widestCard = 0;
  for (const RecentProject& project : projects_)
    widestCard = std::max(widestCard, ProjectCard::widthShowing(project.name));
  grid_->setLeastColumn(HomeState::gridColumn(widestCard));
  grid_->setEntries(projects_.size(), std::move(existing), [this](std::size_t index) {
    const RecentProject& project = projects_[index];
    const ProjectCard::Actions actions{
        [this](const RecentProject& p) { open(p); },
        [this](const RecentProject& p) { showInFiles(p); },
        [this](const RecentProject& p) { share(p); },
        [this](const RecentProject& p) { trash(p); },
    };
    auto* card = new ProjectCard(project, actions, thumbnails_, grid_);
    card->setBusy(sharing_.contains(project.url));
    cards_[project.url] = card;
    return card;
  });
  empty_->setVisible(projects_.empty());
  grid_->setVisible(!projects_.empty());
}

void HomeView::open(const RecentProject& project) { model_.projectFiles().openProject(project.url); }

void HomeView::startRecording() {
  if (desktop_.newRecording) desktop_.newRecording();
}

std::function<void(const fs::path&)> HomeView::revealer() const {
  if (desktop_.reveal) return desktop_.reveal;
  return [toMain = model_.mainHandoff(), &messages = model_.messages()](const fs::path& file) {
    FolderOpening::reveal(toMain, messages, file);
  };
}

void HomeView::showInFiles(const RecentProject& project) {
  // The file manager is asked over the session bus, which may take a moment: off the main thread.
  QThreadPool::globalInstance()->start([reveal = revealer(), url = project.url] { reveal(url); });
}

void HomeView::setBusy(const fs::path& url, bool busy) {
  if (busy) {
    ++sharing_[url];
  } else if (auto found = sharing_.find(url); found != sharing_.end() && --found->second <= 0) {
    sharing_.erase(found);
  }
  if (ProjectCard* shown = card(url)) shown->setBusy(sharing_.contains(url));
}

void HomeView::share(const RecentProject& project) {
  if (sharing_.contains(project.url)) return;
  const QString name = QString::fromStdString(HomeState::proposedShareName(project));
  const std::optional<fs::path> destination = desktop_.chooseShareFile
                                                  ? desktop_.chooseShareFile(this, name)
                                                  : askForShareFile(this, name, model_.projectsFolder());
  if (!destination) return;
  setBusy(project.url, true);
  QPointer<HomeView> screen(this);
  // The open project's package is archived by the model, in turn with its saves and after its
  // pending changes are written, so that the archive never holds a document half written.
  if (model_.document().package.get() &&
      PathContainment::isInside(model_.document().package->value().url, project.url)) {
    model_.projectFiles().shareProject(*destination, [screen, url = project.url] {
      if (screen) screen->setBusy(url, false);
    });
    return;
  }
  // Any other package is archived on a worker; the card stays busy until it is done. The outcome
  // reaches the model (the error alert) even when this screen has gone meanwhile.
  QThreadPool::globalInstance()->start([package = ProjectPackage{project.url}, destination = *destination,
                                        reveal = revealer(), toMain = model_.mainHandoff(), &model = model_,
                                        screen] {
    auto archived = ProjectShelf::share(package, destination);
    if (archived) reveal(destination);
    toMain([archived = std::move(archived), url = package.url, &model, screen] {
      if (!archived) model.messages().errorMessage.set(archived.error().message());
      if (screen) screen->setBusy(url, false);
    });
  });
}

void HomeView::trash(const RecentProject& project) {
  const std::optional<fs::path> open = model_.document().package.get()
                                           ? std::optional<fs::path>(model_.document().package->value().url)
                                           : std::nullopt;
  if (auto refusal = HomeState::trashRefusal(project.url, open)) {
    model_.messages().errorMessage.set(*refusal);
    return;
  }
  if (sharing_.contains(project.url)) return;
  QFile package(QString::fromStdString(project.url.string()));
  if (!package.moveToTrash()) {
    model_.messages().errorMessage.set(package.errorString().toStdString());
    return;
  }
  rescan();
  fadeIn(projects_.empty() ? static_cast<QWidget*>(empty_) : grid_);
}

void HomeView::fadeIn(QWidget* section) {
  auto* effect = new QGraphicsOpacityEffect(section);
  effect->setOpacity(0);
  section->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", section);
  const Theme::Animation& motion = Theme::Motion::panel();
  fade->setDuration(motion.durationMs);
  fade->setEasingCurve(motion.curve);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  // The effect goes with the animation: a section at rest draws without one.
  connect(fade, &QAbstractAnimation::finished, section, [section] { section->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace vx
