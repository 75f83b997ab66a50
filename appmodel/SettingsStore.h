#pragma once
// Where the application keeps its small settings between launches: named blobs of bytes. The
// application binds it to its settings file; tests use the in-memory store.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The bytes stored under `key`; nothing when none are (or the stored value is no blob).
  virtual std::optional<std::string> data(std::string_view key) const = 0;
  // Replaces what is stored under `key`.
  virtual void setData(std::string_view key, std::string bytes) = 0;
};

// Main thread only, like the model that writes it.
class MemorySettingsStore final : public SettingsStore {
 public:
  std::optional<std::string> data(std::string_view key) const override {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  void setData(std::string_view key, std::string bytes) override {
    values_.insert_or_assign(std::string(key), std::move(bytes));
    ++writes_;
  }

  // How many writes reached the store.
  std::size_t writeCount() const { return writes_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::size_t writes_ = 0;
};

}  // namespace vx
