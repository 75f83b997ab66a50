// No text the program shows names a place of macOS: every string literal of the sources (comments
// left out), and the desktop files, are read for the places a person on Linux would look for in
// vain. Keystroke symbols stay where they are data: the recorded keys and the agent's key names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vx::shown_texts_tests {
namespace {

namespace fs = std::filesystem;

// The string literals of C++ source `text`, outside comments, with their line numbers.
std::vector<std::pair<int, std::string>> stringLiterals(const std::string& text) {
  std::vector<std::pair<int, std::string>> found;
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      --i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
        if (text[i] == '\n') ++line;
      ++i;
    } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"') {
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      if (end == std::string::npos) break;
      const std::string body = text.substr(open + 1, end - open - 1);
      found.emplace_back(line, body);
      for (char b : body) line += b == '\n';
      i = end + close.size() - 1;
    } else if (c == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
      // A character literal (not a digit separator such as 1'000).
      for (++i; i < text.size() && text[i] != '\''; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '"') {
      std::string literal;
      for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) literal += text[i++];
        literal += text[i];
      }
      found.emplace_back(line, literal);
    }
  }
  return found;
}

struct Place {
  const char* name;
  std::regex pattern;
};

const std::vector<Place>& macPlaces() {
  static const std::vector<Place> places = {
      {"Privacy & Security", std::regex("Privacy (&|and) Security")},
      {"System Settings", std::regex("System (Settings|Preferences)")},
      {"Finder", std::regex("\\bFinder\\b")},
      {"Dock", std::regex("\\bDock\\b")},
      {"Mac", std::regex("\\bMac\\b|\\bmacOS\\b")},
      {"keychain", std::regex("\\b[Kk]eychain\\b")},
      {"Apple", std::regex("\\bApple('s)?\\b|x-apple")},
      {"\u2318", std::regex("\u2318|\\\\u2318")},
      {"Applications folder", std::regex("/Applications/|\\.app/Contents")},
  };
  return places;
}

// Texts that are never shown: the recorded keystrokes' symbols and the key names an agent may send
// are data, and the settings addresses of the permission table are kept for what reads them but
// never opened here (the desktop's own settings panels are).
bool neverShown(const fs::path& relative, std::string_view place) {
  static const std::set<std::pair<std::string, std::string>> kept = {
      {"core/Metadata/KeystrokeEvent.cpp", "\u2318"},
      {"core/Metadata/KeystrokeEvent.h", "\u2318"},
      {"mcp/UI/KeyCombo.cpp", "\u2318"},
      {"capture/Permission.cpp", "Apple"},
  };
  return kept.contains({relative.generic_string(), std::string(place)});
}

std::vector<std::string> findings(const fs::path& root) {
  std::vector<std::string> found;
  const std::vector<std::string> folders = {"app", "appmodel", "bridge", "capture", "core",
                                            "mcp", "platform", "render", "voice"};
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      const fs::path path = entry.path();
      const std::string ext = path.extension().string();
      const fs::path relative = fs::relative(path, root);
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      std::vector<std::pair<int, std::string>> texts;
      if (ext == ".cpp" || ext == ".h") {
        texts = stringLiterals(text.str());
      } else if (ext == ".desktop" || ext == ".in" || ext == ".xml") {
        int line = 0;
        std::string l;
        std::istringstream lines(text.str());
        while (std::getline(lines, l)) texts.emplace_back(++line, l);
      } else {
        continue;
      }
      for (const auto& [line, literal] : texts) {
        for (const Place& place : macPlaces()) {
          if (neverShown(relative, place.name)) continue;
          if (std::regex_search(literal, place.pattern))
            found.push_back(relative.generic_string() + ":" + std::to_string(line) + ": " + place.name +
                            " in \"" + literal + "\"");
        }
      }
    }
  }
  return found;
}

TEST(ShownTexts, TheReaderFindsLiteralsAndSkipsComments) {
  const std::string source =
      "// Show in Finder\n"
      "/* the Dock */ auto a = \"Show in \\\"Files\\\"\";\n"
      "char q = '\"'; int n = 1'000;\n"
      "auto b = R\"x(System Settings)x\";\n";
  const auto literals = stringLiterals(source);
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0], (std::pair<int, std::string>{2, "Show in \\\"Files\\\""}));
  EXPECT_EQ(literals[1], (std::pair<int, std::string>{4, "System Settings"}));
}

TEST(ShownTexts, NoShownTextNamesAPlaceOfMacOS) {
  const char* root = std::getenv("VEXMARA_SOURCE_DIR");
  if (!root) GTEST_SKIP() << "VEXMARA_SOURCE_DIR is not set";
  const std::vector<std::string> found = findings(root);
  std::string listed;
  for (const std::string& f : found) listed += f + "\n";
  EXPECT_TRUE(found.empty()) << listed;
}

}  // namespace
}  // namespace vx::shown_texts_tests
