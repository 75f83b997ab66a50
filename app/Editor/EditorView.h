#pragma once
// The editor's page in the main window, as far as it is built: the project's name and the way back
// to the projects.

#include <QWidget>
#include <vector>

#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class AppModel;
class StyledButton;

class EditorView final : public QWidget {
  Q_OBJECT

 public:
  explicit EditorView(AppModel& model, QWidget* parent = nullptr);

  QLabel* nameLabel() const { return name_; }
  StyledButton* backButton() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showName();

  AppModel& model_;
  QLabel* name_;
  StyledButton* back_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
