#pragma once
// Finds the sensitive stretches of one line of screen text: vendor keys and tokens, private-key
// markers, e-mail addresses, card and phone numbers, values written after a password caption,
// random-looking machine-made secrets, the user's custom words and patterns and, when turned on,
// personal names. Ranges are UTF-16 ranges of the line as given.
//
// A classifier is made once per scan and never changes; `matches` may run on many threads at once.
// Copies share the compiled expressions.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Privacy/RedactionSettings.h"
#include "core/Privacy/SensitiveMatch.h"

namespace vx {

class SensitiveTextClassifier {
 public:
  // Custom words and patterns come from the project file, which others may have written. All of
  // them together may spend this much of the expression engine's time on one line (in its own
  // units, each about a millisecond, counted in steps so that the same line always gets as far),
  // and each this much backtracking memory. When a line's time runs out, the expression that spent
  // most of it is dropped for the rest of the scan, and so is one that runs out of memory; once the
  // time is spent, the others get only what needs no time at all (a word on a short line).
  static constexpr int kLineTimeBudget = 100;
  static constexpr int kCustomStackLimit = 1 << 20;

  // One built-in detection rule: the kind it reports, its compiled expression, the capture group
  // whose range is the finding (0: the whole match) and an optional extra check of that text.
  struct Rule;

  // Never fails: an empty word or pattern, a pattern that is not a valid expression, and what
  // lies beyond RedactionSettings' bounds on the custom lists are left out.
  explicit SensitiveTextClassifier(RedactionSettings settings);
  ~SensitiveTextClassifier();
  SensitiveTextClassifier(const SensitiveTextClassifier&);
  SensitiveTextClassifier& operator=(const SensitiveTextClassifier&);

  const RedactionSettings& settings() const;
  // How many custom words and patterns are usable now: compiled, and none has run out of time.
  std::size_t usableCustomCount() const;

  // The findings in the line, by position, none overlapping: the built-in rules in priority order
  // first, then the custom words and patterns, then random-looking runs, then names; a later
  // candidate that overlaps an earlier finding is dropped whole. Values are of the text after
  // look-alike folding.
  std::vector<SensitiveMatch> matches(std::string_view text) const;

  // Whether a line is a caption announcing a secret ("Password:", "API_KEY =", "*Secret*").
  static bool isSecretLabel(std::string_view text);
  // The number of built-in rules.
  static std::size_t ruleCount();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace vx
