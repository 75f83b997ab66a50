#include "core/Privacy/SensitiveTextClassifier.h"

#include <unicode/uregex.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "core/Privacy/CharacterClass.h"
#include "core/Privacy/NameTagger.h"
#include "core/Privacy/SensitiveText.h"
#include "core/Privacy/UTF16Text.h"
#include "core/Util/Graphemes.h"

namespace vx {

namespace {

struct RegexClose {
  void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using Regex = std::unique_ptr<URegularExpression, RegexClose>;

using Check = bool (*)(std::string_view);

// The number characters of a card candidate: 13 to 19 of them, passing the Luhn test.
bool isCardNumber(std::string_view text) {
  std::string digits;
  std::size_t count = 0;
  for (std::string_view c : Graphemes::clusters(text)) {
    if (!CharacterClass::isNumber(c)) continue;
    digits += c;
    ++count;
  }
  return count >= 13 && count <= 19 && SensitiveText::luhn(digits);
}

// Phone numbers hold 10 to 15 number characters.
bool isPhoneNumber(std::string_view text) {
  std::size_t count = 0;
  for (std::string_view c : Graphemes::clusters(text)) count += CharacterClass::isNumber(c);
  return count >= 10 && count <= 15;
}

bool isSecretValue(std::string_view text) { return SensitiveText::looksLikeValue(text); }

struct RuleSource {
  SensitiveKind kind;
  std::string_view pattern;
  int group;
  Check check;
};

// In priority order. A separator in a vendor key is a hyphen-minus or an en dash.
constexpr std::array<RuleSource, 23> kRuleSources = {{
    // 1. The opening marker line of a PEM private key.
    {SensitiveKind::privateKey, R"re(-----BEGIN [A-Z ]*PRIVATE KEY-----)re", 0, nullptr},
    // 2. Anthropic.
    {SensitiveKind::apiKey, R"re(sk[\-\u2013]ant[\-\u2013][A-Za-z0-9_\-\u2013]{16,})re", 0, nullptr},
    // 3. OpenAI, with project, service-account and admin keys.
    {SensitiveKind::apiKey,
     R"re(sk[\-\u2013](?:(?:proj|svcacct|admin)[\-\u2013])?[A-Za-z0-9_\-\u2013]{20,})re", 0, nullptr},
    // 4. AWS access key IDs, long-term and temporary.
    {SensitiveKind::apiKey, R"re((?<![A-Z0-9])A[KS][I1l]A[A-Z0-9]{16}(?![A-Za-z0-9]))re", 0, nullptr},
    // 5. GitHub personal, OAuth, user-to-server, server-to-server and refresh tokens.
    {SensitiveKind::apiKey, R"re(gh[pousr]_[A-Za-z0-9]{30,})re", 0, nullptr},
    // 6. GitHub fine-grained personal access tokens.
    {SensitiveKind::apiKey, R"re(github_pat_[A-Za-z0-9_]{30,})re", 0, nullptr},
    // 7. GitLab personal access tokens.
    {SensitiveKind::apiKey, R"re(glpat[\-\u2013][A-Za-z0-9_\-]{20,})re", 0, nullptr},
    // 8. Slack bot, user, app, refresh, legacy and OAuth tokens.
    {SensitiveKind::apiKey, R"re(xox[bparso][\-\u2013][A-Za-z0-9\-\u2013]{10,})re", 0, nullptr},
    // 9. Google API keys.
    {SensitiveKind::apiKey, R"re(A[I1l]za[A-Za-z0-9_\-]{30,})re", 0, nullptr},
    // 10. Stripe secret, restricted and publishable keys, live and test.
    {SensitiveKind::apiKey, R"re((?:sk|rk|pk)_(?:live|test)_[A-Za-z0-9]{16,})re", 0, nullptr},
    // 11. Stripe webhook signing secrets.
    {SensitiveKind::apiKey, R"re(whsec_[A-Za-z0-9]{20,})re", 0, nullptr},
    // 12. SendGrid.
    {SensitiveKind::apiKey, R"re(SG\.[A-Za-z0-9_\-]{16,}\.[A-Za-z0-9_\-]{16,})re", 0, nullptr},
    // 13. Hugging Face, npm, PyPI, DigitalOcean and Shopify (access token, shared secret).
    {SensitiveKind::apiKey, R"re((?:hf|npm|pypi|dop_v1|shpat|shpss)_[A-Za-z0-9_\-]{24,})re", 0, nullptr},
    // 14. A JSON Web Token.
    {SensitiveKind::token, R"re(eyJ[A-Za-z0-9_\-]{8,}\.eyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,})re", 0,
     nullptr},
    // 15. Something that starts like an encoded JSON object.
    {SensitiveKind::token, R"re(eyJ[A-Za-z0-9_\-]{24,})re", 0, nullptr},
    // 16. The credential after "bearer".
    {SensitiveKind::token, R"re((?i)\bbearer\s+([A-Za-z0-9._\-~+/]{16,}=*))re", 1, nullptr},
    // 17. A credential parameter of a URL.
    {SensitiveKind::token,
     R"re((?i)[?&#](?:access_token|refresh_token|id_token|token|api_?key|key|sig|signature|secret|auth|code|password|pwd)=([^&\s#]{6,}))re",
     1, nullptr},
    // 18. The password in a URL's user information.
    {SensitiveKind::token, R"re((?i)://[^\s/:@]+:([^\s/@]{4,})@)re", 1, nullptr},
    // 19.
    {SensitiveKind::email, R"re([A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,})re", 0,
     nullptr},
    // 20.
    {SensitiveKind::card, R"re((?<![\d.])(?<!\d[ \-])(?:\d[ \-]?){12,18}\d(?![\d.])(?![ \-]\d))re", 0,
     isCardNumber},
    // 21. The value after a password-like caption; the caption itself is not covered.
    {SensitiveKind::secret,
     R"re((?i)(?<![A-Za-z0-9])(?:password|passwd|passphrase|pwd|secret|token|api[_\- ]?key|apikey|access[_\- ]?key|auth[_\- ]?key|credentials?|private[_\- ]?key|client[_\- ]?secret|signing[_\- ]?key)[A-Za-z0-9_\-]*\s*[:=]\s*["'`]?([^\s"'`,;]{6,}))re",
     1, isSecretValue},
    // 22.
    {SensitiveKind::phone,
     R"re((?<![\w.])(?<!\d[\s\-])(?:\+\d{1,3}[\s.\-]?)?(?:\(\d{2,4}\)[\s.\-]?)?\d{2,4}(?:[\s.\-]\d{3,4}){1,2}(?![\w.])(?![\s\-]\d))re",
     0, isPhoneNumber},
    // 23.
    {SensitiveKind::phone, R"re((?<![\w.])\+\d{10,14}(?![\w.]))re", 0, nullptr},
}};

// Runs of letters, digits and + / = _ - . ~ long enough to be a machine-made secret.
constexpr std::string_view kRandomRunPattern = R"re([A-Za-z0-9+/=_\-.~]{20,})re";

// Captions that announce a secret, compared trimmed and in lower case.
constexpr std::array<std::string_view, 20> kSecretLabels = {"password",
                                                            "passwd",
                                                            "passphrase",
                                                            "secret",
                                                            "secret key",
                                                            "api key",
                                                            "api_key",
                                                            "apikey",
                                                            "token",
                                                            "access token",
                                                            "auth token",
                                                            "access key",
                                                            "secret access key",
                                                            "client secret",
                                                            "private key",
                                                            "signing key",
                                                            "webhook secret",
                                                            "api secret",
                                                            "personal access token",
                                                            "bearer token"};

std::optional<Regex> compile(std::string_view pattern, uint32_t flags) {
  const std::u16string units = UTF16Text::fromUTF8(pattern);
  UParseError where{};
  UErrorCode status = U_ZERO_ERROR;
  Regex regex(uregex_open(units.data(), static_cast<int32_t>(units.size()), flags, &where, &status));
  if (U_FAILURE(status) || !regex) return std::nullopt;
  return regex;
}

Regex compileBuiltIn(std::string_view pattern) {
  std::optional<Regex> regex = compile(pattern, 0);
  if (!regex) std::abort();  // a constant of this file: a programming error, never input
  return std::move(*regex);
}

Regex clone(const Regex& regex) {
  UErrorCode status = U_ZERO_ERROR;
  Regex copy(uregex_clone(regex.get(), &status));
  if (U_FAILURE(status) || !copy) std::abort();  // only out of memory
  return copy;
}

// A custom word with every special character of the expression syntax escaped, so that it stands
// for itself.
std::string escaped(std::string_view word) {
  constexpr std::string_view kSpecial = R"(\^$.|?*+()[]{})";
  std::string out;
  for (char c : word) {
    if (kSpecial.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

struct SensitiveTextClassifier::Rule {
  SensitiveKind kind;
  Regex regex;
  int group;
  Check check;  // none: accept
};

namespace {

using Rule = SensitiveTextClassifier::Rule;

struct BuiltIns {
  std::vector<Rule> rules;
  Regex randomRun;
};

const BuiltIns& builtIns() {
  static const BuiltIns tables = [] {
    BuiltIns made;
    for (const RuleSource& source : kRuleSources)
      made.rules.push_back({source.kind, compileBuiltIn(source.pattern), source.group, source.check});
    made.randomRun = compileBuiltIn(kRandomRunPattern);
    return made;
  }();
  return tables;
}

// How a search over one line ended: through, stopped when the line's time was spent, or failed
// (out of backtracking memory).
enum class Run { completed, stopped, failed };

// Every match of `regex` over `text`, left to right; a group that took no part gives no match.
template <class Visit>
Run forEachMatch(URegularExpression* regex, std::u16string_view text, int group, Visit visit) {
  UErrorCode status = U_ZERO_ERROR;
  uregex_setText(regex, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return Run::failed;
  while (uregex_findNext(regex, &status)) {
    const int32_t start = uregex_start(regex, group, &status);
    const int32_t end = uregex_end(regex, group, &status);
    if (U_FAILURE(status)) break;
    if (start < 0 || end < start) continue;
    visit(UTF16Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
  }
  if (status == U_REGEX_STOPPED_BY_CALLER) return Run::stopped;
  return U_FAILURE(status) ? Run::failed : Run::completed;
}

// The engine time the custom expressions have left on the current line, in the engine's units.
struct LineBudget {
  int left = 0;
};

// Called by the engine once per unit of time a match has taken; false stops the match.
UBool spendTime(const void* context, int32_t) {
  auto* budget = static_cast<LineBudget*>(const_cast<void*>(context));
  if (budget->left <= 0) return false;
  --budget->left;
  return true;
}

// A matcher for input others may have written: it spends the line's budget and is bounded in stack.
Regex bounded(Regex regex, LineBudget& budget) {
  UErrorCode status = U_ZERO_ERROR;
  uregex_setMatchCallback(regex.get(), spendTime, &budget, &status);
  uregex_setStackLimit(regex.get(), SensitiveTextClassifier::kCustomStackLimit, &status);
  if (U_FAILURE(status)) std::abort();  // only for limits out of range, which are constants
  return regex;
}

// The expressions one call of `matches` uses: ICU matchers hold the text they run over, so each
// thread works with its own clones of the shared compiled expressions, and with its own budget.
struct Matchers {
  std::vector<Regex> rules;
  std::vector<Regex> custom;
  Regex randomRun;
  LineBudget budget;
};

// The first `most` entries of a custom list that are within `mostCharacters`.
std::vector<std::string_view> usableEntries(const std::vector<std::string>& entries, std::size_t most,
                                            std::size_t mostCharacters) {
  std::vector<std::string_view> usable;
  for (std::size_t i = 0; i < entries.size() && i < most; ++i) {
    if (RedactionSettings::fitsCharacters(entries[i], mostCharacters)) usable.push_back(entries[i]);
  }
  return usable;
}

}  // namespace

struct SensitiveTextClassifier::Impl {
  RedactionSettings settings;
  std::vector<Regex> custom;  // the words, then the patterns
  // Set once a custom expression has run out of time or stack: it is unusable from then on.
  std::unique_ptr<std::atomic<bool>[]> ranOut;

  std::mutex poolLock;
  std::vector<std::unique_ptr<Matchers>> pool;

  std::unique_ptr<Matchers> acquire() {
    {
      const std::lock_guard lock(poolLock);
      if (!pool.empty()) {
        std::unique_ptr<Matchers> matchers = std::move(pool.back());
        pool.pop_back();
        return matchers;
      }
    }
    auto matchers = std::make_unique<Matchers>();
    for (const Rule& rule : builtIns().rules) matchers->rules.push_back(clone(rule.regex));
    // Limits belong to a matcher, so a clone needs its own.
    for (const Regex& regex : custom) matchers->custom.push_back(bounded(clone(regex), matchers->budget));
    matchers->randomRun = clone(builtIns().randomRun);
    return matchers;
  }

  void release(std::unique_ptr<Matchers> matchers) {
    const std::lock_guard lock(poolLock);
    pool.push_back(std::move(matchers));
  }
};

SensitiveTextClassifier::SensitiveTextClassifier(RedactionSettings settings)
    : impl_(std::make_shared<Impl>()) {
  // The bounds come before compiling: the engine takes time beyond measure to compile a pattern
  // hundreds of kilobytes long, and a long one costs more for every step of its matching too.
  std::vector<Regex> custom;
  for (std::string_view word : usableEntries(settings.customWords, RedactionSettings::kMostCustomWords,
                                             RedactionSettings::kMostCustomWordCharacters)) {
    const std::string_view t = SensitiveText::trimmed(word);
    if (t.empty()) continue;
    if (auto regex = compile(escaped(t), UREGEX_CASE_INSENSITIVE)) custom.push_back(std::move(*regex));
  }
  for (std::string_view pattern :
       usableEntries(settings.customPatterns, RedactionSettings::kMostCustomPatterns,
                     RedactionSettings::kMostCustomPatternCharacters)) {
    if (pattern.empty()) continue;
    if (auto regex = compile(pattern, 0)) custom.push_back(std::move(*regex));
  }
  impl_->ranOut = std::make_unique<std::atomic<bool>[]>(custom.size());
  impl_->custom = std::move(custom);
  impl_->settings = std::move(settings);
}

SensitiveTextClassifier::~SensitiveTextClassifier() = default;
SensitiveTextClassifier::SensitiveTextClassifier(const SensitiveTextClassifier&) = default;
SensitiveTextClassifier& SensitiveTextClassifier::operator=(const SensitiveTextClassifier&) = default;

const RedactionSettings& SensitiveTextClassifier::settings() const { return impl_->settings; }

std::size_t SensitiveTextClassifier::usableCustomCount() const {
  std::size_t usable = 0;
  for (std::size_t i = 0; i < impl_->custom.size(); ++i) usable += !impl_->ranOut[i].load();
  return usable;
}

std::size_t SensitiveTextClassifier::ruleCount() { return kRuleSources.size(); }

std::vector<SensitiveMatch> SensitiveTextClassifier::matches(std::string_view line) const {
  std::vector<SensitiveMatch> accepted;
  const std::set<SensitiveKind>& kinds = impl_->settings.kinds;
  if (line.empty() || kinds.empty()) return accepted;

  std::u16string text = UTF16Text::fromUTF8(line);
  if (!UTF16Text::isASCII(line)) SensitiveText::foldLookAlikes(text);
  const std::u16string_view view = text;
  const auto valueOf = [&](const UTF16Range& r) {
    return UTF16Text::toUTF8(view.substr(r.location, r.length));
  };
  const auto claim = [&](const UTF16Range& r, SensitiveKind kind) {
    if (r.length < 1 || r.end() > view.size()) return;
    for (const SensitiveMatch& m : accepted)
      if (m.range.overlaps(r)) return;
    accepted.push_back({kind, r, valueOf(r)});
  };
  const bool wanted[] = {kinds.contains(SensitiveKind::custom), kinds.contains(SensitiveKind::secret),
                         kinds.contains(SensitiveKind::name)};

  std::unique_ptr<Matchers> matchers = impl_->acquire();
  const std::vector<Rule>& rules = builtIns().rules;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const Rule& rule = rules[i];
    if (!kinds.contains(rule.kind)) continue;
    forEachMatch(matchers->rules[i].get(), view, rule.group, [&](const UTF16Range& r) {
      if (rule.check && !rule.check(valueOf(r))) return;
      claim(r, rule.kind);
    });
  }

  if (wanted[0]) {
    std::vector<UTF16Range> found;
    LineBudget& budget = matchers->budget;
    budget.left = kLineTimeBudget;
    bool timeRanOut = false;
    std::optional<std::size_t> costliest;
    int mostSpent = -1;
    for (std::size_t i = 0; i < matchers->custom.size(); ++i) {
      if (impl_->ranOut[i].load(std::memory_order_relaxed)) continue;
      found.clear();
      const int before = budget.left;
      const Run run =
          forEachMatch(matchers->custom[i].get(), view, 0, [&](const UTF16Range& r) { found.push_back(r); });
      if (run == Run::failed) {
        // Out of backtracking memory on a line of screen text: it would be on every later line too.
        impl_->ranOut[i].store(true);
        continue;
      }
      timeRanOut = timeRanOut || run == Run::stopped;
      if (before - budget.left > mostSpent) {
        mostSpent = before - budget.left;
        costliest = i;
      }
      // What a stopped search found before it stopped are matches all the same.
      for (const UTF16Range& r : found) claim(r, SensitiveKind::custom);
    }
    // Expressions that cannot share a line's time would stall every later line too: the one that
    // took most of it goes, so that each line that runs out leaves one fewer.
    if (timeRanOut && costliest) impl_->ranOut[*costliest].store(true);
  }

  if (wanted[1]) {
    std::vector<UTF16Range> runs;
    forEachMatch(matchers->randomRun.get(), view, 0, [&](const UTF16Range& r) { runs.push_back(r); });
    for (const UTF16Range& r : runs)
      if (SensitiveText::looksRandom(valueOf(r))) claim(r, SensitiveKind::secret);
  }
  impl_->release(std::move(matchers));

  if (wanted[2])
    for (const UTF16Range& r : NameTagger::personalNames(view)) claim(r, SensitiveKind::name);

  std::stable_sort(accepted.begin(), accepted.end(), [](const SensitiveMatch& a, const SensitiveMatch& b) {
    return a.range.location < b.range.location;
  });
  return accepted;
}

bool SensitiveTextClassifier::isSecretLabel(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" :=*\t");
  if (first == std::string_view::npos) return false;
  const std::string_view core = text.substr(first, text.find_last_not_of(" :=*\t") - first + 1);
  const std::string lowered = UTF16Text::lowercased(core);
  return std::find(kSecretLabels.begin(), kSecretLabels.end(), lowered) != kSecretLabels.end();
}

}  // namespace vx
