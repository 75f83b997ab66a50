// What is shown of a finding: the partly hidden label and the public key starts it may show.

#include <unicode/utf8.h>

#include <array>

#include "core/Privacy/CharacterClass.h"
#include "core/Privacy/SensitiveText.h"
#include "core/Util/Graphemes.h"

namespace vx::SensitiveText {

namespace {

constexpr std::string_view kBullets = "\u2022\u2022\u2022";
constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kPrivateKeyLabel = "-----BEGIN \u2026 PRIVATE KEY-----";

// The documented fixed starts of vendor keys, in the order a label tries them: a longer start
// before one it begins with.
constexpr std::array<std::string_view, 31> kPublicPrefixes = {
    "sk-ant-",  "sk-proj-", "sk-",      "ghp_",     "gho_",     "ghu_",        "ghs_",   "ghr_",
    "github_pat_", "glpat-", "xoxb-",   "xoxp-",    "xoxa-",    "xoxr-",       "xoxs-",  "xoxo-",
    "AKIA",     "ASIA",     "AIza",     "sk_live_", "sk_test_", "rk_live_",    "rk_test_", "pk_live_",
    "pk_test_", "whsec_",   "SG.",      "hf_",      "npm_",     "eyJ",         "-----BEGIN",
};

// Splits at `separator` the way the labels' rules read: empty pieces are left out, and after
// `maxSplits` pieces the rest is one piece.
std::vector<std::string_view> split(std::string_view text, char separator, std::size_t maxSplits) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != separator) continue;
    if (i > start) pieces.push_back(text.substr(start, i - start));
    start = i + 1;
    if (pieces.size() == maxSplits) break;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string joined(std::span<const std::string_view> characters) {
  std::string out;
  for (std::string_view c : characters) out += c;
  return out;
}

std::string firstCharacters(std::string_view text, std::size_t count) { return Graphemes::prefix(text, count); }

std::string lastNumbers(std::string_view text, std::size_t count) {
  std::vector<std::string_view> numbers;
  for (std::string_view c : Graphemes::clusters(text))
    if (CharacterClass::isNumber(c)) numbers.push_back(c);
  const std::size_t from = numbers.size() > count ? numbers.size() - count : 0;
  return joined(std::span(numbers).subspan(from));
}

std::string emailLabel(std::string_view t) {
  const std::vector<std::string_view> pieces = split(t, '@', 1);
  if (pieces.size() != 2) return std::string(kBullets);
  const std::vector<std::string_view> domain = split(pieces[1], '.', std::string_view::npos);
  const std::string_view ending = domain.empty() ? std::string_view{} : domain.back();
  return firstCharacters(pieces[0], 1) + std::string(kBullets) + "@" + firstCharacters(pieces[1], 1) +
         std::string(kBullets) + "." + firstCharacters(ending, 6);
}

std::string keyLabel(std::string_view t) {
  std::string_view prefix;
  for (std::string_view p : kPublicPrefixes) {
    if (t.starts_with(p)) {
      prefix = p;
      break;
    }
  }
  const std::vector<std::string_view> characters = Graphemes::clusters(t);
  // The starts are ASCII, so their length in bytes is their length in characters.
  const std::span<const std::string_view> rest = std::span(characters).subspan(std::min(prefix.size(), characters.size()));
  const std::size_t keep = rest.size() >= 12 ? 4 : 2;
  const std::string tail = joined(rest.subspan(rest.size() > keep ? rest.size() - keep : 0));
  return prefix.empty() ? std::string(kBullets) + tail : std::string(prefix) + std::string(kEllipsis) + tail;
}

}  // namespace

std::span<const std::string_view> publicPrefixes() { return kPublicPrefixes; }

std::string_view trimmed(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (!CharacterClass::isWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, 0, previous, c);
    if (!CharacterClass::isWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string label(std::string_view value, SensitiveKind kind) {
  const std::string_view t = trimmed(value);
  switch (kind) {
    case SensitiveKind::email:
      return emailLabel(t);
    case SensitiveKind::phone:
      return std::string(kBullets) + " " + lastNumbers(t, 2);
    case SensitiveKind::card:
      return "\u2022\u2022\u2022\u2022 " + lastNumbers(t, 4);
    case SensitiveKind::privateKey:
      return std::string(kPrivateKeyLabel);
    case SensitiveKind::name:
      return firstCharacters(t, 1) + std::string(kBullets);
    case SensitiveKind::secret:
      // A password's last characters narrow a guess too much: a secret shows none of them.
      return std::string(kBullets);
    case SensitiveKind::apiKey:
    case SensitiveKind::token:
    case SensitiveKind::custom:
      return keyLabel(t);
  }
  return std::string(kBullets);
}

}  // namespace vx::SensitiveText
