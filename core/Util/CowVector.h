#pragma once
// A vector with shared immutable storage, copied on the first write. The document's large lists
// (cursor samples, microphone levels, transcript words, ...) live in it, so that copying the
// document for an edit or an undo snapshot costs a reference count, not the samples.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace vx {

template <class T>
class CowVector {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  CowVector() = default;
  CowVector(std::vector<T> values) : data_(std::make_shared<std::vector<T>>(std::move(values))) {}
  CowVector(std::initializer_list<T> values) : data_(std::make_shared<std::vector<T>>(values)) {}

  const std::vector<T>& get() const { return data_ ? *data_ : emptyStorage(); }
  operator const std::vector<T>&() const { return get(); }

  // Write access: the storage is copied first when another document shares it.
  std::vector<T>& mutate() {
    if (!data_) {
      data_ = std::make_shared<std::vector<T>>();
    } else if (data_.use_count() > 1) {
      data_ = std::make_shared<std::vector<T>>(*data_);
    }
    return *data_;
  }
  void assign(std::vector<T> values) { data_ = std::make_shared<std::vector<T>>(std::move(values)); }

  std::size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const T& operator[](std::size_t i) const { return get()[i]; }
  const T& front() const { return get().front(); }
  const T& back() const { return get().back(); }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  const T* data() const { return get().data(); }

  // True when both share one storage (so they are equal without comparing).
  bool sharesStorageWith(const CowVector& other) const { return data_ == other.data_; }

  friend bool operator==(const CowVector& a, const CowVector& b) {
    return a.data_ == b.data_ || a.get() == b.get();
  }

 private:
  static const std::vector<T>& emptyStorage() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<std::vector<T>> data_;
};

}  // namespace vx
