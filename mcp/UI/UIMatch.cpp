#include "mcp/UI/UIMatch.h"

#include <array>
#include <string_view>
#include <unordered_set>

#include "mcp/UI/UIText.h"

namespace vx::UIMatch {
namespace {

constexpr std::array<std::string_view, 8> kControlRoles = {"Button",     "RadioButton", "Tab",  "MenuItem",
                                                           "MenuButton", "PopUpButton", "Link", "CheckBox"};
constexpr std::array<std::string_view, 7> kItemRoles = {
    "Row", "Cell", "OutlineRow", "DisclosureTriangle", "Slider", "TextField", "SearchField"};

enum class Score { exact, prefix, contains };

struct Candidate {
  const UIElement* element;
  Score score;
};

// Whether `c` beats `best`: the first difference decides.
bool better(const Candidate& c, const Candidate& best) {
  if (c.score != best.score) return c.score < best.score;
  if (c.element->enabled != best.element->enabled) return c.element->enabled;
  const int rank = roleRank(c.element->role);
  const int bestRank = roleRank(best.element->role);
  if (rank != bestRank) return rank < bestRank;
  return c.element->frame.area() < best.element->frame.area();
}

}  // namespace

std::string normalised(std::string_view text) {
  std::string out;
  for (const std::string& word : UIText::words(UIText::lowercased(text))) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

int roleRank(std::string_view role) {
  for (std::string_view r : kControlRoles)
    if (r == role) return 0;
  for (std::string_view r : kItemRoles)
    if (r == role) return 1;
  return 2;
}

std::optional<UIElement> find(std::string_view title, std::optional<std::string_view> role,
                              std::span<const UIElement> elements) {
  const std::string q = normalised(title);
  if (q.empty()) return std::nullopt;
  std::optional<std::string> wantedRole;
  if (role) {
    std::string r = normalised(*role);
    if (r.starts_with("ax")) r.erase(0, 2);
    wantedRole = std::move(r);
  }

  std::optional<Candidate> best;
  for (const UIElement& element : elements) {
    if (wantedRole && normalised(element.role) != *wantedRole) continue;
    const std::string t = normalised(element.title);
    Score score;
    if (t == q) {
      score = Score::exact;
    } else if (t.starts_with(q)) {
      score = Score::prefix;
    } else if (t.find(q) != std::string::npos) {
      score = Score::contains;
    } else {
      continue;
    }
    const Candidate candidate{&element, score};
    if (!best || better(candidate, *best)) best = candidate;
  }
  if (!best) return std::nullopt;
  return *best->element;
}

std::vector<std::string> suggestions(std::span<const UIElement> elements, std::size_t limit) {
  std::vector<std::string> out;
  std::unordered_set<std::string_view> taken;
  for (const UIElement& element : elements) {
    if (out.size() >= limit) break;
    if (element.title.empty() || !taken.insert(element.title).second) continue;
    out.push_back(element.title);
  }
  return out;
}

}  // namespace vx::UIMatch
