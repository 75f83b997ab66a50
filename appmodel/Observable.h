#pragma once
// One observable field of the application model: a value and the observers told when it changes.
// Fields and observers live on the main thread; nothing here locks.
//
// A field whose type has value equality tells its observers only when an assignment changes the
// value (ObserveRule::onChange). Fields of types without a meaningful equality (callbacks, the
// package, the job progress records, whole-document stacks changed in place) tell them on every
// assignment (ObserveRule::always).

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vx {

enum class ObserveRule { onChange, always };

// Ends an observation when destroyed (or reset). It may outlive the field it observes.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<void> list, std::function<void()> cancel)
      : list_(std::move(list)), cancel_(std::move(cancel)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      list_ = std::move(other.list_);
      cancel_ = std::move(other.cancel_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (cancel_ && !list_.expired()) cancel_();
    cancel_ = nullptr;
    list_.reset();
  }

 private:
  std::weak_ptr<void> list_;
  std::function<void()> cancel_;
};

template <class T, ObserveRule rule = ObserveRule::onChange>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  // Stores `value`; observers hear of it when it differs from the current value, or always for
  // fields of the `always` rule. The assignment hook runs after them, on every assignment.
  void set(T value) {
    bool changed = true;
    if constexpr (rule == ObserveRule::onChange) {
      static_assert(std::equality_comparable<T>, "an onChange field needs value equality");
      changed = !(value == value_);
    }
    value_ = std::move(value);
    if (changed) notify();
    if (afterAssign_) afterAssign_(value_);
  }

  // Stores a value the caller already knows to differ from the current one, without comparing.
  void setChanged(T value) {
    value_ = std::move(value);
    notify();
    if (afterAssign_) afterAssign_(value_);
  }

  // An assignment of the current value changed by `change`: compared as set() compares.
  template <class F>
  void modify(F&& change) {
    T copy = value_;
    std::forward<F>(change)(copy);
    set(std::move(copy));
  }

  // Changes the value in place and tells the observers, whether or not it changed (the stacks'
  // appends, drops and clears).
  template <class F>
  void mutate(F&& change) {
    std::forward<F>(change)(value_);
    notify();
    if (afterAssign_) afterAssign_(value_);
  }

  // `observer` is called after each notifying assignment with the new value, until the returned
  // subscription ends. Observers added or removed while observers run take effect afterwards.
  // Observing leaves the value as it is, so a read-only field can be observed too.
  [[nodiscard]] Subscription subscribe(Observer observer) const {
    const std::uint64_t id = list_->nextID++;
    list_->entries.push_back({id, std::make_shared<Observer>(std::move(observer))});
    std::weak_ptr<List> weak = list_;
    return Subscription(list_, [weak, id] {
      if (auto list = weak.lock()) std::erase_if(list->entries, [id](const Entry& e) { return e.id == id; });
    });
  }

  // Called with the new value after every assignment (notifying or not); one hook per field.
  void setAssignmentHook(std::function<void(const T&)> hook) { afterAssign_ = std::move(hook); }

  std::size_t observerCount() const { return list_->entries.size(); }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Observer> observer;
  };
  struct List {
    std::uint64_t nextID = 1;
    std::vector<Entry> entries;
  };

  void notify() {
    if (list_->entries.empty()) return;
    // A copy, so that observers may subscribe or cancel while being told.
    const std::vector<Entry> entries = list_->entries;
    for (const Entry& entry : entries) (*entry.observer)(value_);
  }

  T value_{};
  std::shared_ptr<List> list_ = std::make_shared<List>();
  std::function<void(const T&)> afterAssign_;
};

}  // namespace vx
