#include "app/Shell/RootView.h"

#include <QDialog>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <utility>

#include "app/Editor/EditorView.h"
#include "app/Home/HomeView.h"
#include "app/Home/OnboardingView.h"
#include "app/Model/SheetWindow.h"
#include "app/DesignSystem/KeyboardHandBack.h"
#include "app/Model/WorkAreaKeeper.h"
#include "app/Preview/ApplicationPreview.h"
#include "app/Preview/PreviewController.h"
#include "app/Recorder/RecorderController.h"
#include "app/Shell/AfterFirstPaint.h"
#include "app/Shell/AppDelegate.h"
#include "appmodel/AppModel.h"
#include "appmodel/ProjectBuilder.h"

namespace vx {

namespace {

// How long the movies opened ahead wait for the window to be drawn, at most.
constexpr std::chrono::seconds kOpenAheadLimit{1};

}  // namespace

RootView::RootView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("rootView"));
  if (const auto opened = model_.launchProject()) {
    earlyPreview_ = makeApplicationPreviewController(*model_.mainHandoff().queue);
    earlyPackage_ = *opened;
  }
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  auto* home = new HomeView(model_, this);
  HomeView::Desktop desktop;
  desktop.newRecording = [] { RecorderController::shared().showBar(); };
  home->setDesktop(std::move(desktop));
  home_ = home;
  stack_->addWidget(home_);
  subscriptions_.push_back(model_.route.subscribe([this](const auto&) { followRoute(); }));
  subscriptions_.push_back(model_.showsOnboarding.subscribe([this](const auto&) { followOnboarding(); }));
  followRoute();
}

RootView::~RootView() {
  if (onboarding_) delete onboarding_.data();
}

QDialog* RootView::onboardingSheet() const { return onboarding_.data(); }

void RootView::followRoute() {
  if (*model_.route == Route::editor) {
    if (!editor_) {
      EditorView::Services services;
      if (AppDelegate* delegate = AppDelegate::shared()) services.alerter = &delegate->alerter();
      if (earlyPreview_) {
        auto early = std::make_shared<std::unique_ptr<PreviewController>>(std::move(earlyPreview_));
        services.makeController = [early] { return std::move(*early); };
      }
      editor_ = new EditorView(model_, std::move(services), this);
      stack_->addWidget(editor_);
    }
    stack_->setCurrentWidget(editor_);
    return;
  }
  stack_->setCurrentWidget(home_);
  if (editor_) {
    // The editor holds the open project's views; it is made again when the route comes back.
    stack_->removeWidget(editor_);
    editor_->deleteLater();
    editor_ = nullptr;
  }
}

void RootView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followOnboarding();
  // A recording's package holds its movies under the builder's names: they open while the model
  // reads the document that names them (another name is opened by the load itself). Only once the
  // window is drawn: loading the movies' library holds the system's loader, which Qt needs while it
  // builds and draws the window.
  if (earlyPreview_ && earlyPackage_) {
    const ProjectPackage package{*std::exchange(earlyPackage_, std::nullopt)};
    AfterFirstPaint::run(window(), kOpenAheadLimit, [self = QPointer<RootView>(this), package] {
      if (!self || !self->earlyPreview_) return;
      self->earlyPreview_->openAhead(
          package, {std::string(ProjectBuilder::kScreenAsset), std::string(ProjectBuilder::kCameraAsset)});
    });
  }
}

void RootView::followOnboarding() {
  if (!*model_.showsOnboarding) {
    if (onboarding_) onboarding_->close();
    return;
  }
  if (onboarding_ || !window()->isVisible()) return;
  // A sheet: a dialog modal to this window only.
  auto* sheet = new QDialog(window(), kSheetWindowFlags);
  WorkAreaKeeper::keepCentred(sheet);
  KeyboardHandBack::install(sheet);
  sheet->setObjectName(QStringLiteral("onboardingSheet"));
  sheet->setWindowTitle(QStringLiteral("Welcome to Vexmara"));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new OnboardingView(model_, [] { AppDelegate::requestQuit(); }, sheet));
  // Dismissing the sheet in any way is the same as its own close.
  connect(sheet, &QDialog::finished, this, [this] { model_.showsOnboarding.set(false); });
  onboarding_ = sheet;
  sheet->open();
}

}  // namespace vx
