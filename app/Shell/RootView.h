#pragma once
// The content of every main window: the home screen, or the editor while the route is the editor,
// and the onboarding sheet while the model asks for it.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "appmodel/Observable.h"

class QDialog;
class QStackedLayout;

namespace vx {

class AppModel;
class EditorView;
class PreviewController;

class RootView final : public QWidget {
  Q_OBJECT

 public:
  explicit RootView(AppModel& model, QWidget* parent = nullptr);
  ~RootView() override;

  // The home screen.
  QWidget* home() const { return home_; }
  // The editor while the route is the editor; null otherwise.
  EditorView* editor() const { return editor_; }
  // The onboarding sheet while it is shown.
  QDialog* onboardingSheet() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void followRoute();
  void followOnboarding();

  AppModel& model_;
  // The preview of the editor that a launch opening a project shows first, made with the window so
  // that its renderer starts while the document is still being read.
  std::unique_ptr<PreviewController> earlyPreview_;
  // The package that launch opens, until its movies are asked to open ahead.
  std::optional<std::filesystem::path> earlyPackage_;
  QStackedLayout* stack_;
  QWidget* home_;
  EditorView* editor_ = nullptr;
  QPointer<QDialog> onboarding_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
