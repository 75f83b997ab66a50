#include "mcp/UI/KeyCombo.h"

#include <string>
#include <utility>
#include <vector>

#include "mcp/UI/UIText.h"

namespace vx {
namespace {

constexpr int kFunctionKeys = 12;
constexpr std::uint16_t kFunctionKeyCodes[kFunctionKeys] = {122, 120, 99,  118, 96,  97,
                                                            98,  100, 101, 109, 103, 111};

std::vector<std::string> split(std::string_view text, bool keepEmpty) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (true) {
    const std::size_t plus = text.find('+', begin);
    const std::string_view part = text.substr(begin, plus == std::string_view::npos ? plus : plus - begin);
    if (keepEmpty || !part.empty()) parts.emplace_back(part);
    if (plus == std::string_view::npos) return parts;
    begin = plus + 1;
  }
}

}  // namespace

const std::map<std::string, std::uint64_t, std::less<>>& KeyCombo::modifiers() {
  static const std::map<std::string, std::uint64_t, std::less<>> table = {
      {"cmd", command}, {"command", command}, {"⌘", command},       {"shift", shift},
      {"⇧", shift},     {"opt", option},      {"option", option},   {"alt", option},
      {"⌥", option},    {"ctrl", control},    {"control", control}, {"⌃", control},
  };
  return table;
}

const std::map<std::string, std::uint16_t, std::less<>>& KeyCombo::keys() {
  static const std::map<std::string, std::uint16_t, std::less<>> table = [] {
    std::map<std::string, std::uint16_t, std::less<>> t = {
        {"a", 0},          {"s", 1},       {"d", 2},        {"f", 3},
        {"h", 4},          {"g", 5},       {"z", 6},        {"x", 7},
        {"c", 8},          {"v", 9},       {"b", 11},       {"q", 12},
        {"w", 13},         {"e", 14},      {"r", 15},       {"y", 16},
        {"t", 17},         {"1", 18},      {"2", 19},       {"3", 20},
        {"4", 21},         {"6", 22},      {"5", 23},       {"=", 24},
        {"9", 25},         {"7", 26},      {"-", 27},       {"8", 28},
        {"0", 29},         {"]", 30},      {"o", 31},       {"u", 32},
        {"[", 33},         {"i", 34},      {"p", 35},       {"return", 36},
        {"enter", 36},     {"l", 37},      {"j", 38},       {"'", 39},
        {"k", 40},         {";", 41},      {"\\", 42},      {",", 43},
        {"/", 44},         {"n", 45},      {"m", 46},       {".", 47},
        {"tab", 48},       {"space", 49},  {"`", 50},       {"delete", 51},
        {"backspace", 51}, {"escape", 53}, {"esc", 53},     {"forwarddelete", 117},
        {"home", 115},     {"end", 119},   {"pageup", 116}, {"pagedown", 121},
        {"left", 123},     {"right", 124}, {"down", 125},   {"up", 126},
    };
    for (int i = 0; i < kFunctionKeys; ++i) t.emplace("f" + std::to_string(i + 1), kFunctionKeyCodes[i]);
    return t;
  }();
  return table;
}

std::optional<KeyCombo> KeyCombo::parse(std::string_view text) {
  const std::string s = UIText::lowercased(UIText::trimmed(text));
  if (s.empty()) return std::nullopt;

  std::vector<std::string> parts;
  if (s.ends_with("++")) {
    // A trailing plus names the key that carries "+": the "=" key, with no shift added.
    parts = split(std::string_view(s).substr(0, s.size() - 2), false);
    parts.emplace_back("=");
  } else {
    parts = split(s, true);
  }
  for (std::string& part : parts) part = UIText::trimmed(part);
  if (parts.empty()) return std::nullopt;

  const auto key = keys().find(parts.back());
  if (key == keys().end()) return std::nullopt;
  std::uint64_t flags = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto modifier = modifiers().find(parts[i]);
    if (modifier == modifiers().end()) return std::nullopt;
    flags |= modifier->second;
  }
  return KeyCombo{key->second, flags};
}

}  // namespace vx
