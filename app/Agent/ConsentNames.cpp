#include "app/Agent/ConsentNames.h"

#include <QString>
#include <vector>

namespace vx::ConsentNames {

namespace {
constexpr std::string_view kUnnamed = "Unnamed client";
}

namespace {

std::string cleaned(std::string_view declaredName, std::size_t longest) {
  const QString given = QString::fromUtf8(declaredName.data(), static_cast<qsizetype>(declaredName.size()));
  // Each character kept (one or two UTF-16 units), and one more than fits, to know it was cut.
  std::vector<QString> kept;
  for (qsizetype i = 0; i < given.size() && kept.size() <= longest; ++i) {
    const QChar c = given.at(i);
    const bool pair = c.isHighSurrogate() && i + 1 < given.size() && given.at(i + 1).isLowSurrogate();
    if (!pair && c.isSurrogate()) continue;
    const char32_t code = pair ? QChar::surrogateToUcs4(c, given.at(i + 1)) : c.unicode();
    const auto category = QChar::category(code);
    const QString character = pair ? QString(given.mid(i, 2)) : QString(c);
    if (pair) ++i;
    // Control characters, and the format characters that reorder or hide text.
    if (category == QChar::Other_Control || category == QChar::Other_Format) continue;
    // Leading white space is no part of a name.
    if (kept.empty() && character.trimmed().isEmpty()) continue;
    kept.push_back(character);
  }
  const bool cut = kept.size() > longest;
  // Room for the mark that says the name goes on.
  if (cut) kept.resize(longest - 1);
  QString name;
  for (const QString& character : kept) name += character;
  name = name.trimmed();
  if (name.isEmpty()) return std::string(kUnnamed);
  if (cut) name += QChar(0x2026);
  return name.toStdString();
}

}  // namespace

std::string shown(std::string_view declaredName) { return cleaned(declaredName, kMaximumNameLength); }

std::string whole(std::string_view declaredName) { return cleaned(declaredName, kLongestWholeName); }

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
