#include "app/DesignSystem/ChipRow.h"

#include "app/DesignSystem/ChipButton.h"
#include "app/DesignSystem/FlowRow.h"

namespace vx {

ChipRow::ChipRow(ChoiceModel choices, QWidget* parent) : QWidget(parent), choices_(std::move(choices)) {
  auto* flow = new FlowRowLayout(kSpacing, this);
  const auto selected = choices_.selected();
  for (qsizetype i = 0; i < choices_.labels.size(); ++i) {
    const auto index = static_cast<std::size_t>(i);
    auto* chip = new ChipButton(choices_.labels[i], selected == index, this);
    connect(chip, &QAbstractButton::clicked, this, [this, index] {
      choices_.choose(index);
      sync();
    });
    flow->addWidget(chip);
    chips_.push_back(chip);
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ChipRow::sync() {
  const auto selected = choices_.selected();
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const bool on = selected == i;
    if (chips_[i]->isOn() != on) chips_[i]->setOn(on);
  }
}

}  // namespace vx
