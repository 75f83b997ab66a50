#pragma once
// An inspector's rows as its view state lists them: a slider (label, range, readout), a toggle
// (label, subtitle), a menu (label, options) or a segmented choice (options), each with the value it reads
// and writes. The inspector kit's RowBuilder makes the controls; nothing here knows a widget.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/Model/LabeledOption.h"

namespace vx::InspectorRows {

// What a row shows and what a change of it does.
template <class T>
struct Value {
  std::function<T()> get;
  std::function<void(const T&)> set;
};

// Any binding of the inspectors (FieldBinding, ItemBinding, CustomBinding) as a row's value.
template <class T, class B>
Value<T> valueOf(B binding) {
  auto shared = std::make_shared<const B>(std::move(binding));
  return {[shared] { return shared->get(); }, [shared](const T& v) { shared->set(v); }};
}

struct Slider {
  std::string label;
  Value<double> value;
  double minimum = 0;
  double maximum = 1;
  std::string (*format)(double) = nullptr;
};

struct Toggle {
  std::string label;
  std::optional<std::string> subtitle;
  Value<bool> value;
};

// A menu's options by position, so that one row type serves every option type.
struct Menu {
  std::string label;
  std::vector<std::string> options;
  Value<std::size_t> chosen;  // past the end: none of the options
};

template <class T>
Menu menu(std::string label, std::vector<LabeledOption<T>> options, Value<T> value) {
  Menu m{std::move(label), {}, {}};
  for (const auto& o : options) m.options.push_back(o.label);
  auto shared = std::make_shared<const std::vector<LabeledOption<T>>>(std::move(options));
  m.chosen.get = [shared, get = value.get] {
    const T now = get();
    const auto found =
        std::find_if(shared->begin(), shared->end(), [&](const auto& o) { return o.value == now; });
    return static_cast<std::size_t>(found - shared->begin());
  };
  m.chosen.set = [shared, set = value.set](const std::size_t& i) {
    if (i < shared->size()) set((*shared)[i].value);
  };
  return m;
}

// A segmented choice: its options side by side, under no label when `label` is empty.
struct Segments {
  std::string label;
  std::vector<std::string> options;
  Value<std::size_t> chosen;  // past the end: none of the options
};

template <class T>
Segments segments(std::string label, std::vector<LabeledOption<T>> options, Value<T> value) {
  Menu m = menu(std::move(label), std::move(options), std::move(value));
  return {std::move(m.label), std::move(m.options), std::move(m.chosen)};
}

using Row = std::variant<Slider, Toggle, Menu, Segments>;

// The label every kind of row has.
inline const std::string& label(const Row& row) {
  return std::visit([](const auto& r) -> const std::string& { return r.label; }, row);
}

}  // namespace vx::InspectorRows
