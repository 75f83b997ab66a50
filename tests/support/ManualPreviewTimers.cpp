#include "tests/support/ManualPreviewTimers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/dispatch/Clock.h"

namespace vx {

struct ManualPreviewTimers::Table {
  std::map<std::uint64_t, Entry> entries;
  std::uint64_t nextID = 1;
};

namespace {

class ManualPreviewTimer final : public PreviewTimer {
 public:
  ManualPreviewTimer(std::weak_ptr<ManualPreviewTimers::Table> table, std::uint64_t id)
      : table_(std::move(table)), id_(id) {}
  ~ManualPreviewTimer() override { invalidate(); }
  void invalidate() override {
    if (auto table = table_.lock()) table->entries.erase(id_);
  }

 private:
  std::weak_ptr<ManualPreviewTimers::Table> table_;
  std::uint64_t id_;
};

}  // namespace

ManualPreviewTimers::ManualPreviewTimers(const Clock& clock) : clock_(clock), table_(std::make_shared<Table>()) {}
ManualPreviewTimers::~ManualPreviewTimers() = default;

std::unique_ptr<PreviewTimer> ManualPreviewTimers::repeating(double intervalSeconds, std::function<void()> handler) {
  const std::uint64_t id = table_->nextID++;
  const double interval = std::max(intervalSeconds, 1e-6);
  table_->entries[id] = Entry{clock_.seconds() + interval, interval, std::move(handler)};
  return std::make_unique<ManualPreviewTimer>(table_, id);
}

std::unique_ptr<PreviewTimer> ManualPreviewTimers::once(double delaySeconds, std::function<void()> handler) {
  const std::uint64_t id = table_->nextID++;
  table_->entries[id] = Entry{clock_.seconds() + std::max(delaySeconds, 0.0), 0, std::move(handler)};
  return std::make_unique<ManualPreviewTimer>(table_, id);
}

int ManualPreviewTimers::fireDue() {
  const double now = clock_.seconds();
  // Each timer fires at most once per call; a handler may add or invalidate timers meanwhile.
  std::vector<std::pair<double, std::uint64_t>> due;
  for (const auto& [id, entry] : table_->entries)
    if (entry.deadline <= now + 1e-12) due.emplace_back(entry.deadline, id);
  std::sort(due.begin(), due.end());
  int fired = 0;
  for (const auto& [deadline, id] : due) {
    auto found = table_->entries.find(id);
    if (found == table_->entries.end()) continue;
    std::function<void()> handler = found->second.handler;
    if (found->second.interval > 0) {
      const double interval = found->second.interval;
      const double missed = std::floor((now - found->second.deadline) / interval);
      found->second.deadline += (missed + 1) * interval;
    } else {
      table_->entries.erase(found);
    }
    ++fired;
    handler();
  }
  return fired;
}

std::size_t ManualPreviewTimers::activeCount() const { return table_->entries.size(); }

std::optional<double> ManualPreviewTimers::nextDeadline() const {
  std::optional<double> earliest;
  for (const auto& [id, entry] : table_->entries)
    if (!earliest || entry.deadline < *earliest) earliest = entry.deadline;
  return earliest;
}

}  // namespace vx
