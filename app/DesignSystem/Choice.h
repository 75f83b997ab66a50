#pragma once
// How the choice controls (chip rows, swatch grids, segmented choices, field menus) hold what they
// choose from: an ordered list of (value, label) pairs and a two-way binding to the caller's
// value. A control keeps no selection of its own; it shows the first pair whose value equals the
// binding's.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vx {

template <class T>
struct ChoiceOption {
  T value;
  QString label;
};

// Read and write access to a value that lives with the caller.
template <class T>
struct Binding {
  std::function<T()> get;
  std::function<void(const T&)> set;

  // A binding to a value held by `state` (the caller's own state, shared with the control).
  static Binding to(std::shared_ptr<T> state) {
    return {[state] { return *state; }, [state](const T& v) { *state = v; }};
  }
};

// The position of the first option whose value equals `value`, or none.
template <class T>
std::optional<std::size_t> selectedIndex(const std::vector<ChoiceOption<T>>& options, const T& value) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].value == value) return i;
  }
  return std::nullopt;
}

// The label of the selected option; empty text when no option's value equals the binding's.
template <class T>
QString currentLabel(const std::vector<ChoiceOption<T>>& options, const T& value) {
  const auto index = selectedIndex(options, value);
  return index ? options[*index].label : QString();
}

// The same, without the value type, for the widgets.
struct ChoiceModel {
  QStringList labels;
  std::function<std::optional<std::size_t>()> selected;
  std::function<void(std::size_t)> choose;

  QString currentLabel() const {
    const auto index = selected ? selected() : std::nullopt;
    return index && *index < static_cast<std::size_t>(labels.size()) ? labels[static_cast<qsizetype>(*index)]
                                                                     : QString();
  }
};

template <class T>
ChoiceModel makeChoice(std::vector<ChoiceOption<T>> options, Binding<T> binding) {
  auto shared = std::make_shared<const std::vector<ChoiceOption<T>>>(std::move(options));
  ChoiceModel model;
  for (const auto& option : *shared) model.labels << option.label;
  model.selected = [shared, get = binding.get] { return selectedIndex(*shared, get()); };
  // Written on every choice, also when the chosen option is already selected.
  model.choose = [shared, set = binding.set](std::size_t index) {
    if (index < shared->size()) set((*shared)[index].value);
  };
  return model;
}

}  // namespace vx
