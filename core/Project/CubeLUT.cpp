#include "core/Project/CubeLUT.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "core/Metadata/Hashing.h"
#include "core/Util/CheckedMath.h"
#include "core/Util/Graphemes.h"

namespace vx {

namespace {

constexpr std::size_t kBadLinePrefix = 60;
constexpr std::int64_t kMaximumEntries =
    CubeLUT::kMaximumSize * CubeLUT::kMaximumSize * CubeLUT::kMaximumSize;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The byte length of a line break starting at `i`, 0 when none starts there: LF, CR, VT, FF, and
// in UTF-8 NEL (U+0085), LINE SEPARATOR (U+2028) and PARAGRAPH SEPARATOR (U+2029). A CR LF pair
// leaves an empty line between its halves, and empty lines are dropped.
std::size_t lineBreakLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  switch (byte(i)) {
    case '\n':
    case '\r':
    case '\v':
    case '\f':
      return 1;
    case 0xC2:
      return i + 1 < text.size() && byte(i + 1) == 0x85 ? 2 : 0;
    case 0xE2:
      return i + 2 < text.size() && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9) ? 3
                                                                                                        : 0;
    default:
      return 0;
  }
}

// Calls `visit(line)` for each non-empty line; stops when it returns false.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = lineBreakLength(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    if (i > start && !visit(text.substr(start, i - start))) return;
    i += length;
    start = i;
  }
  if (start < text.size()) visit(text.substr(start));
}

void splitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string upperASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A whole decimal integer: an optional sign, then digits, within a signed 64-bit integer.
std::optional<std::int64_t> wholeNumber(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  const std::size_t digitsFrom = !token.empty() && token.front() == '-' ? 1 : 0;
  if (token.size() == digitsFrom || !std::all_of(token.begin() + digitsFrom, token.end(), isDigit)) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// A number in plain decimal notation: sign, digits with an optional point, optional exponent.
// Infinity, not-a-number, hexadecimal floats and values beyond the range of a float are not
// numbers, so that no table holds a value the lookup cannot blend; values too small for a float
// become zero.
std::optional<float> decimalNumber(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  const std::size_t mantissaFrom = i;
  std::size_t digits = 0;
  while (i < token.size() && isDigit(token[i])) ++i, ++digits;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && isDigit(token[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    const std::size_t exponentFrom = i;
    while (i < token.size() && isDigit(token[i])) ++i;
    if (i == exponentFrom) return std::nullopt;
  }
  if (i != token.size()) return std::nullopt;

  const bool negative = token.front() == '-';
  // from_chars takes no leading "+"; the sign is put back afterwards.
  const char* first = token.data() + mantissaFrom;
  const char* last = token.data() + token.size();
  float value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    double wide = 0;
    std::from_chars(first, last, wide, std::chars_format::general);
    if (!(std::fabs(wide) < 1)) return std::nullopt;
    value = 0;
  } else if (ec != std::errc() || end != last) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

void collectNumbers(std::span<const std::string_view> tokens, std::vector<float>& numbers) {
  numbers.clear();
  for (std::string_view token : tokens)
    if (auto number = decimalNumber(token)) numbers.push_back(*number);
}

struct ParseState {
  std::optional<std::int64_t> size;
  std::optional<std::string> title;
  std::vector<float> values;
  std::int64_t rows = 0;
  std::vector<float> domainMin{0, 0, 0};
  std::vector<float> domainMax{1, 1, 1};
  std::optional<CubeLUT::ParseError> error;
};

std::string titleOf(std::string_view line) {
  std::string_view rest = trimmedBlanks(line.substr(5));
  while (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
  return std::string(rest);
}

enum class Keyword { none, title, size3D, size1D, domainMin, domainMax, inputRange };

// Keywords are matched without regard to case; anything else makes the line a data row.
Keyword keywordOf(std::string_view token) {
  // Every keyword starts with a letter: rows of numbers, the bulk of a file, skip the comparisons.
  const char c = token.front();
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return Keyword::none;
  const std::string upper = upperASCII(token);
  if (upper == "TITLE") return Keyword::title;
  if (upper == "LUT_3D_SIZE") return Keyword::size3D;
  if (upper == "LUT_1D_SIZE") return Keyword::size1D;
  if (upper == "DOMAIN_MIN") return Keyword::domainMin;
  if (upper == "DOMAIN_MAX") return Keyword::domainMax;
  if (upper == "LUT_3D_INPUT_RANGE" || upper == "LUT_1D_INPUT_RANGE") return Keyword::inputRange;
  return Keyword::none;
}

// Reads one line into the state; false when parsing must stop.
bool readLine(std::string_view raw, ParseState& state, std::vector<std::string_view>& tokens,
              std::vector<float>& numbers) {
  const std::string_view line = trimmedBlanks(raw);
  if (line.empty() || line.front() == '#') return true;
  splitTokens(line, tokens);
  switch (keywordOf(tokens.front())) {
    case Keyword::title:
      state.title = titleOf(line);
      return true;
    case Keyword::size3D:
      state.size = tokens.size() < 2 ? std::nullopt : wholeNumber(tokens[1]);
      return true;
    case Keyword::size1D:
      state.error = CubeLUT::ParseError::noSize();
      return false;
    case Keyword::domainMin:
      collectNumbers(std::span(tokens).subspan(1), state.domainMin);
      return true;
    case Keyword::domainMax:
      collectNumbers(std::span(tokens).subspan(1), state.domainMax);
      return true;
    case Keyword::inputRange:
      return true;  // input ranges do not change the lookup
    case Keyword::none:
      break;
  }
  collectNumbers(tokens, numbers);
  if (numbers.size() != 3) {
    state.error = CubeLUT::ParseError::badLine(Graphemes::prefix(line, kBadLinePrefix));
    return false;
  }
  // Past the largest table the text fails anyway; the rows are only counted.
  if (state.rows < kMaximumEntries) state.values.insert(state.values.end(), numbers.begin(), numbers.end());
  ++state.rows;
  return true;
}

// False for a domain that encloses no range in some channel, or that rescales a value beyond a
// float: a flat domain would turn ordinary rows into huge values or infinities the lookup cannot
// blend, so it is refused rather than divided by some smallest span.
bool rescaleToDomain(std::vector<float>& values, const std::vector<float>& lo, const std::vector<float>& hi) {
  if (lo.size() != 3 || hi.size() != 3) return true;
  if (lo == std::vector<float>{0, 0, 0} && hi == std::vector<float>{1, 1, 1}) return true;
  std::array<float, 3> span{};
  for (std::size_t c = 0; c < 3; ++c) {
    span[c] = hi[c] - lo[c];
    if (!(span[c] > 0)) return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t c = i % 3;
    values[i] = (values[i] - lo[c]) / span[c];
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

float unitChannel(float v) { return v > 0 ? (v > 1 ? 1.0f : v) : 0.0f; }

}  // namespace

std::string CubeLUT::ParseError::message() const {
  switch (kind_) {
    case Kind::wrongCount:
      return fmt::format("The .cube file should have {} entries but has {}.", first_, second_);
    case Kind::tooLarge:
      return fmt::format("A {}\u00B3 LUT is larger than Vexmara supports (65\u00B3).", first_);
    case Kind::badLine:
      return "Couldn't read this line of the .cube file: " + line_;
    case Kind::noSize:
      return "This isn't a 3D .cube file (no LUT_3D_SIZE).";
    case Kind::badDomain:
      return "The .cube file's DOMAIN_MIN and DOMAIN_MAX don't enclose a range.";
  }
  return {};
}

std::expected<CubeLUT, CubeLUT::ParseError> CubeLUT::parse(std::string_view text) {
  ParseState state;
  std::vector<std::string_view> tokens;
  std::vector<float> numbers;
  forEachLine(text, [&](std::string_view line) { return readLine(line, state, tokens, numbers); });
  if (state.error) return std::unexpected(std::move(*state.error));

  if (!state.size || *state.size < kMinimumSize) return std::unexpected(ParseError::noSize());
  const std::int64_t size = *state.size;
  if (size > kMaximumSize) return std::unexpected(ParseError::tooLarge(size));
  const std::int64_t expected = size * size * size;
  if (state.rows != expected) return std::unexpected(ParseError::wrongCount(expected, state.rows));

  if (!rescaleToDomain(state.values, state.domainMin, state.domainMax)) {
    return std::unexpected(ParseError::badDomain());
  }
  return CubeLUT{size, std::move(state.values), std::move(state.title)};
}

CubeLUT CubeLUT::identity(std::int64_t size) {
  const std::int64_t n = std::clamp(size, kMinimumSize, kMaximumSize);
  const float last = static_cast<float>(n - 1);
  CubeLUT table{n, {}, std::nullopt};
  table.values.reserve(static_cast<std::size_t>(3 * n * n * n));
  for (std::int64_t b = 0; b < n; ++b) {
    for (std::int64_t g = 0; g < n; ++g) {
      for (std::int64_t r = 0; r < n; ++r) {
        table.values.push_back(static_cast<float>(r) / last);
        table.values.push_back(static_cast<float>(g) / last);
        table.values.push_back(static_cast<float>(b) / last);
      }
    }
  }
  return table;
}

CubeLUT::Color CubeLUT::apply(Color color) const {
  const std::int64_t n = size;
  if (n < kMinimumSize) return color;
  const auto entries =
      CheckedMath::multiply(n, n).and_then([&](std::int64_t nn) { return CheckedMath::multiply(nn, n); });
  if (!entries || *entries > static_cast<std::int64_t>(values.size() / 3)) return color;

  std::array<std::int64_t, 3> index{};
  std::array<float, 3> fraction{};
  const std::array<float, 3> channels{color.r, color.g, color.b};
  const float last = static_cast<float>(n - 1);
  for (std::size_t c = 0; c < 3; ++c) {
    const float p = unitChannel(channels[c]) * last;
    index[c] = std::min(static_cast<std::int64_t>(std::trunc(p)), n - 2);
    fraction[c] = p - static_cast<float>(index[c]);
  }

  Color sum;
  for (std::int64_t db = 0; db < 2; ++db) {
    const float wb = db ? fraction[2] : 1 - fraction[2];
    for (std::int64_t dg = 0; dg < 2; ++dg) {
      const float wg = dg ? fraction[1] : 1 - fraction[1];
      for (std::int64_t dr = 0; dr < 2; ++dr) {
        const float wr = dr ? fraction[0] : 1 - fraction[0];
        const float weight = wr * wg * wb;
        const std::int64_t entry = (index[0] + dr) + n * ((index[1] + dg) + n * (index[2] + db));
        const float* rgb = values.data() + 3 * entry;
        sum.r += weight * rgb[0];
        sum.g += weight * rgb[1];
        sum.b += weight * rgb[2];
      }
    }
  }
  return sum;
}

}  // namespace vx

std::size_t std::hash<vx::CubeLUT>::operator()(const vx::CubeLUT& table) const noexcept {
  std::size_t seed = std::hash<std::int64_t>{}(table.size);
  for (float v : table.values) vx::Hashing::combine(seed, std::hash<float>{}(v == 0 ? 0.0f : v));
  vx::Hashing::combine(seed, table.title ? vx::Hashing::ofText(*table.title) : 0x5bd1e995u);
  return seed;
}
