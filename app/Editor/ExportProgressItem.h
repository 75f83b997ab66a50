#pragma once
// The editor toolbar's sign of an export under way: a small ring filling with the export and its
// percentage. It is there only while an export runs; a click shows the export sheet again.

#include <QAbstractButton>
#include <vector>

#include "appmodel/Observable.h"

namespace vx {

class ProjectExport;

class ExportProgressItem : public QAbstractButton {
 public:
  ExportProgressItem(ProjectExport& exporting, QWidget* parent = nullptr);

  static constexpr int kHeight = 28;
  static constexpr int kRing = 14;

  double fraction() const { return fraction_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  ProjectExport& exporting_;
  double fraction_ = 0;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
