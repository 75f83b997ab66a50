#pragma once
// The editable project name in the toolbar. Return or the loss of focus commits a rename; the
// field reloads the name when another project opens, when a rename has ended (so that a name the
// model trimmed or refused is shown as the project really is called) and when the name changes
// elsewhere while nobody types here.

#include <QLineEdit>
#include <string>
#include <vector>

#include "appmodel/Observable.h"
#include "core/Util/UUID.h"

namespace vx {

class AppModel;

class ProjectTitleField : public QLineEdit {
 public:
  explicit ProjectTitleField(AppModel& model, QWidget* parent = nullptr);

  static constexpr int kMinimumWidth = 60;
  static constexpr int kMaximumWidth = 220;
  static constexpr int kHorizontalPadding = 6;
  static constexpr int kVerticalPadding = 3;
  static constexpr double kRadius = 5;

  // Starts a rename to the text as it is now.
  void commit();
  // How often the field took the project's name (a test's count).
  int loads() const { return loads_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void load();

  AppModel& model_;
  std::optional<UUID> shownID_;
  // The project's name as the field last showed it (as plain text).
  std::string shownName_;
  int loads_ = 0;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
