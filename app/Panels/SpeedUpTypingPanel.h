#pragma once
// "Speed up typing": the typing stretches, the factor and the button that speeds them up as one edit.

#include <QWidget>

#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class OpenDocument;
class SegmentedChoice;
class StyledButton;

class SpeedUpTypingPanel : public QWidget {
 public:
  explicit SpeedUpTypingPanel(OpenDocument& document, QWidget* parent = nullptr);

  void sync();
  double factor() const { return *factor_; }
  QLabel* countLabel() const { return count_; }
  QLabel* emptyLabel() const { return empty_; }
  SegmentedChoice* factorChoice() const { return choice_; }
  StyledButton* speedUpButton() const { return button_; }

 private:
  OpenDocument& document_;
  std::shared_ptr<double> factor_;
  QLabel* count_ = nullptr;
  QLabel* empty_ = nullptr;
  SegmentedChoice* choice_ = nullptr;
  StyledButton* button_ = nullptr;
  Subscription project_;
};

}  // namespace vx
