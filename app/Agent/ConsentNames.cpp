#include "app/Agent/ConsentNames.h"

#include <QString>

namespace vx::ConsentNames {

namespace {
constexpr std::string_view kUnnamed = "Unnamed client";
}

std::string shown(std::string_view declaredName) {
  const QString given = QString::fromUtf8(declaredName.data(), static_cast<qsizetype>(declaredName.size()));
  QString cleaned;
  std::size_t count = 0;
  for (qsizetype i = 0; i < given.size() && count < kMaximumNameLength; ++i) {
    const QChar c = given.at(i);
    if (c.isHighSurrogate() && i + 1 < given.size() && given.at(i + 1).isLowSurrogate()) {
      const char32_t code = QChar::surrogateToUcs4(c, given.at(i + 1));
      const auto category = QChar::category(code);
      if (category != QChar::Other_Control && category != QChar::Other_Format) {
        cleaned.append(c);
        cleaned.append(given.at(i + 1));
        ++count;
      }
      ++i;
      continue;
    }
    if (c.isSurrogate()) continue;
    // Control characters, and the format characters that reorder or hide text.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
    cleaned.append(c);
    ++count;
  }
  cleaned = cleaned.trimmed();
  if (cleaned.isEmpty()) return std::string(kUnnamed);
  return cleaned.toStdString();
}

std::string entry(std::string_view shownName, std::string_view program) {
  std::string out(shownName);
  out += '\n';
  out += program;
  return out;
}

Entry parse(std::string_view entry) {
  const auto newline = entry.find('\n');
  // An entry of an earlier form, the name alone, binds to no program.
  if (newline == std::string_view::npos) return {std::string(entry), {}};
  return {std::string(entry.substr(0, newline)), std::string(entry.substr(newline + 1))};
}

}  // namespace vx::ConsentNames
