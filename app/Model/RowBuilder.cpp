#include "app/Model/RowBuilder.h"

#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Model/InspectorLayout.h"

namespace vx {

namespace {

template <class T>
Binding<T> bindingOf(const InspectorRows::Value<T>& value) {
  return {value.get, value.set};
}

}  // namespace

RowBuilder::RowBuilder(ContinuousEditing editing, int menuWidth)
    : editing_(std::move(editing)), menuWidth_(menuWidth) {}

QWidget* RowBuilder::make(const InspectorRows::Row& row) { return make(row, menuWidth_); }

QWidget* RowBuilder::make(const InspectorRows::Row& row, int menuWidth) {
  using namespace InspectorRows;
  if (const auto* s = std::get_if<Slider>(&row)) {
    auto* slider = new LabeledSlider(qtText(s->label), bindingOf(s->value), s->minimum,
                                     s->maximum, InspectorLayout::readout(s->format), editing_);
    sliders_.emplace_back(s->label, slider);
    return slider;
  }
  if (const auto* t = std::get_if<Toggle>(&row)) {
    std::optional<QString> subtitle;
    if (t->subtitle) subtitle = qtText(*t->subtitle);
    auto* toggle = new Toggle2(qtText(t->label), std::move(subtitle), bindingOf(t->value));
    toggles_.emplace_back(t->label, toggle);
    return toggle;
  }
  if (const auto* g = std::get_if<Segments>(&row)) {
    std::vector<ChoiceOption<std::size_t>> options;
    for (std::size_t i = 0; i < g->options.size(); ++i) options.push_back({i, qtText(g->options[i])});
    auto* choice = SegmentedChoice::make(std::move(options), bindingOf(g->chosen));
    segments_.push_back(choice);
    if (g->label.empty()) return choice;
    return new InspectorRow(qtText(g->label), choice);
  }
  const auto& m = std::get<Menu>(row);
  std::vector<ChoiceOption<std::size_t>> options;
  for (std::size_t i = 0; i < m.options.size(); ++i)
    options.push_back({i, qtText(m.options[i])});
  auto* menu = FieldMenu::make(std::move(options), bindingOf(m.chosen));
  menu->setFixedWidth(menuWidth);
  menus_.push_back(menu);
  return new InspectorRow(qtText(m.label), menu);
}

std::vector<QWidget*> RowBuilder::make(const std::vector<InspectorRows::Row>& rows) {
  std::vector<QWidget*> made;
  for (const auto& row : rows) made.push_back(make(row));
  return made;
}

LabeledSlider* RowBuilder::slider(std::string_view label) const {
  for (const auto& [l, s] : sliders_)
    if (l == label) return s;
  return nullptr;
}

Toggle2* RowBuilder::toggle(std::string_view label) const {
  for (const auto& [l, t] : toggles_)
    if (l == label) return t;
  return nullptr;
}

std::vector<LabeledSlider*> RowBuilder::sliders() const {
  std::vector<LabeledSlider*> all;
  for (const auto& [label, s] : sliders_) all.push_back(s);
  return all;
}

void RowBuilder::sync() {
  for (const auto& [label, t] : toggles_) t->sync();
  for (const auto& [label, s] : sliders_) s->sync();
  for (FieldMenu* m : menus_) m->sync();
  for (SegmentedChoice* g : segments_) g->sync();
}

}  // namespace vx
