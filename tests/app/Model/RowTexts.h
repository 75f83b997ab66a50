#pragma once
// Inspector rows as lines a table of cases compares: a slider's label, range and readouts at both
// ends; a toggle's label and subtitle; a menu's label and options; a segmented choice's label and
// its options in brackets.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/Model/InspectorRows.h"

namespace vx::testing {

inline std::vector<std::string> rowTexts(const std::vector<InspectorRows::Row>& rows) {
  using namespace InspectorRows;
  std::vector<std::string> out;
  for (const Row& row : rows) {
    if (const auto* s = std::get_if<Slider>(&row)) {
      out.push_back(fmt::format("{} {}…{} {}…{}", s->label, s->minimum, s->maximum, s->format(s->minimum),
                                s->format(s->maximum)));
    } else if (const auto* t = std::get_if<Toggle>(&row)) {
      out.push_back(t->subtitle ? t->label + " | " + *t->subtitle : t->label);
    } else if (const auto* m = std::get_if<Menu>(&row)) {
      out.push_back(fmt::format("{}: {}", m->label, fmt::join(m->options, ", ")));
    } else {
      const auto& g = std::get<Segments>(row);
      out.push_back(fmt::format("{}[{}]", g.label, fmt::join(g.options, " | ")));
    }
  }
  return out;
}

}  // namespace vx::testing
