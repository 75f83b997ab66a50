#pragma once
// The template behind TextEdits::cardField (included by TextInspectorState.h).

#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::TextEdits {

template <class T>
CustomBinding<T> cardField(OpenDocument& document, bool intro, T TitleCard::*field) {
  OpenDocument* m = &document;
  const auto card = [m, intro]() -> std::optional<TitleCard> {
    const auto& p = m->project.get();
    if (!p) return std::nullopt;
    return intro ? p->intro : p->outro;
  };
  return {m,
          intro ? "Intro Card" : "Outro Card",
          [card, field] {
            const auto c = card();
            return c ? (*c).*field : TitleCard{}.*field;
          },
          [card, field](const T& v) {
            const auto c = card();
            return !c || (*c).*field == v;
          },
          [intro, field](DemoProject& p, const T& v) {
            auto& c = intro ? p.intro : p.outro;
            if (c) (*c).*field = v;
          },
          {}};
}

}  // namespace vx::TextEdits
