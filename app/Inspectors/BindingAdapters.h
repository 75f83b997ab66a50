#pragma once
// The inspector bindings as the design system's controls take them.

#include "app/DesignSystem/Choice.h"
#include "app/Inspectors/CustomBinding.h"
#include "app/Inspectors/FieldBinding.h"
#include "app/Inspectors/ItemBinding.h"

namespace vx {

template <class Record, class T>
Binding<T> toBinding(FieldBinding<Record, T> field) {
  return {[field] { return field.get(); }, [field](const T& v) { field.set(v); }};
}
template <class T>
Binding<T> toBinding(ItemBinding<T> item) {
  return {[item] { return item.get(); }, [item](const T& v) { item.set(v); }};
}
template <class T>
Binding<T> toBinding(CustomBinding<T> custom) {
  auto shared = std::make_shared<const CustomBinding<T>>(std::move(custom));
  return {[shared] { return shared->get(); }, [shared](const T& v) { shared->set(v); }};
}

}  // namespace vx
