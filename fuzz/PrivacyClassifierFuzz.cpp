// The sensitive-text classifier with custom words and patterns as a project file may carry them:
// the lines before a line "--" are the custom entries (a line starting "w:" is a word, any other a
// pattern), the lines after it are screen text. Every line ends within the classifier's budget
// (libFuzzer's time-out catches one that does not), and its findings lie inside it, in order,
// without overlapping; the usable custom entries stay within the bounds and never come back.
#include <string>
#include <string_view>
#include <vector>

#include "core/Privacy/SensitiveTextClassifier.h"
#include "core/Privacy/UTF16Text.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  const std::string_view input = fuzz::text(data, size);
  RedactionSettings settings;
  std::vector<std::string_view> lines;
  bool inText = false;
  for (std::size_t at = 0; at <= input.size();) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(at, end - at);
    at = end + 1;
    if (inText) {
      lines.push_back(line);
    } else if (line == "--") {
      inText = true;
    } else if (line.starts_with("w:")) {
      settings.customWords.emplace_back(line.substr(2));
    } else {
      settings.customPatterns.emplace_back(line);
    }
  }

  const SensitiveTextClassifier classifier(settings);
  std::size_t usable = classifier.usableCustomCount();
  fuzz::require(usable <= RedactionSettings::kMostCustomWords + RedactionSettings::kMostCustomPatterns,
                "no more custom entries are used than the bounds allow");
  for (std::string_view line : lines) {
    const std::size_t units = UTF16Text::fromUTF8(line).size();
    std::size_t previousEnd = 0;
    for (const SensitiveMatch& match : classifier.matches(line)) {
      fuzz::require(match.range.length > 0 && match.range.end() <= units, "a finding lies inside its line");
      fuzz::require(match.range.location >= previousEnd, "findings are in order and never overlap");
      previousEnd = match.range.end();
    }
    const std::size_t now = classifier.usableCustomCount();
    fuzz::require(now <= usable, "a dropped custom entry never comes back");
    usable = now;
  }
  return 0;
}
