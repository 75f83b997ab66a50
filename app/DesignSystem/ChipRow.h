#pragma once
// A wrapping row of text chips, one of them selected, for short sets such as aspect ratios, zoom
// levels or playback speeds.

#include <QWidget>

#include "app/DesignSystem/Choice.h"

namespace vx {

class ChipButton;

class ChipRow : public QWidget {
 public:
  explicit ChipRow(ChoiceModel choices, QWidget* parent = nullptr);

  template <class T>
  static ChipRow* make(std::vector<ChoiceOption<T>> options, Binding<T> selection,
                       QWidget* parent = nullptr) {
    return new ChipRow(makeChoice(std::move(options), std::move(selection)), parent);
  }

  static constexpr double kSpacing = 4;

  const std::vector<ChipButton*>& chips() const { return chips_; }
  // Shows a selection changed elsewhere.
  void sync();

 private:
  ChoiceModel choices_;
  std::vector<ChipButton*> chips_;
};

}  // namespace vx
