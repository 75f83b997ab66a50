#pragma once
// One command of the editor's palette, and the rule by which a query finds it.

#include <functional>
#include <string>
#include <string_view>

namespace vx {

struct EditorCommand {
  std::string id;  // unique within one table; the row's identity
  std::string title;
  std::string group;  // shown at the row's trailing end
  std::string symbol;
  std::string keywords;  // further words, separated by spaces
  bool isEnabled = true;  // a disabled command is not listed
  std::function<void()> run{};

  // Every word of the query (lower-cased, split at spaces only) is a prefix of some word of the
  // title, group and keywords, a word being a run of letters and numbers (Unicode code points);
  // a query without words matches everything.
  bool matches(std::string_view query) const;
};

}  // namespace vx
