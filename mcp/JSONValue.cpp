#include "mcp/JSONValue.h"

#include <bit>
#include <cmath>

namespace vx {

namespace {

// splitmix64's finaliser: spreads every input bit over the whole hash.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t combine(std::uint64_t seed, std::uint64_t value) { return mix(seed ^ mix(value)); }

}  // namespace

JSONValue::JSONValue(Array elements) : storage_(std::make_shared<Array>(std::move(elements))) {}
JSONValue::JSONValue(Object members) : storage_(std::make_shared<Object>(std::move(members))) {}

JSONValue JSONValue::array(std::initializer_list<JSONValue> elements) { return JSONValue(Array(elements)); }

JSONValue JSONValue::object(std::initializer_list<std::pair<std::string_view, JSONValue>> members) {
  Object object;
  for (const auto& [key, value] : members) object.insert_or_assign(std::string(key), value);
  return JSONValue(std::move(object));
}

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept {
  if (this != &other) {
    // The old value is released through a temporary, whose destructor tears it down flatly.
    JSONValue old(std::move(*this));
    storage_ = std::exchange(other.storage_, nullptr);
  }
  return *this;
}

void JSONValue::releaseChildren(std::vector<JSONValue>& pending) {
  if (auto* array = std::get_if<std::shared_ptr<Array>>(&storage_)) {
    if (*array && array->use_count() == 1) {
      for (JSONValue& element : **array) pending.push_back(std::move(element));
      (*array)->clear();
    }
  } else if (auto* object = std::get_if<std::shared_ptr<Object>>(&storage_)) {
    if (*object && object->use_count() == 1) {
      for (auto& [key, value] : **object) pending.push_back(std::move(value));
      (*object)->clear();
    }
  }
}

JSONValue::~JSONValue() {
  if (kind() != Kind::array && kind() != Kind::object) return;
  std::vector<JSONValue> pending;
  releaseChildren(pending);
  while (!pending.empty()) {
    JSONValue child = std::move(pending.back());
    pending.pop_back();
    child.releaseChildren(pending);
  }
}

const JSONValue* JSONValue::operator[](std::string_view key) const {
  const Object* object = asObject();
  if (object == nullptr) return nullptr;
  const auto it = object->find(key);
  return it == object->end() ? nullptr : &it->second;
}

std::optional<std::int64_t> JSONValue::asInt() const {
  const double* number = std::get_if<double>(&storage_);
  // 2^63 is exactly representable, so the range test is exact.
  if (number == nullptr || !std::isfinite(*number) || std::trunc(*number) != *number ||
      *number < -9223372036854775808.0 || *number >= 9223372036854775808.0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*number);
}

std::optional<double> JSONValue::asDouble() const {
  if (const double* number = std::get_if<double>(&storage_)) return *number;
  return std::nullopt;
}

std::optional<bool> JSONValue::asBool() const {
  if (const bool* value = std::get_if<bool>(&storage_)) return *value;
  return std::nullopt;
}

const std::string* JSONValue::asString() const { return std::get_if<std::string>(&storage_); }

const JSONValue::Array* JSONValue::asArray() const {
  const auto* array = std::get_if<std::shared_ptr<Array>>(&storage_);
  return array ? array->get() : nullptr;
}

const JSONValue::Object* JSONValue::asObject() const {
  const auto* object = std::get_if<std::shared_ptr<Object>>(&storage_);
  return object ? object->get() : nullptr;
}

namespace {

std::uint64_t hashAt(const JSONValue& value, int depth) {
  const auto discriminator = static_cast<std::uint64_t>(value.kind());
  std::uint64_t h = mix(discriminator);
  switch (value.kind()) {
    case JSONValue::Kind::null:
      return h;
    case JSONValue::Kind::boolean:
      return combine(h, *value.asBool() ? 1 : 0);
    case JSONValue::Kind::number: {
      const double x = *value.asDouble();
      return combine(h, std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x));
    }
    case JSONValue::Kind::string:
      return combine(h, std::hash<std::string>{}(*value.asString()));
    case JSONValue::Kind::array: {
      const auto& array = *value.asArray();
      h = combine(h, array.size());
      if (depth >= JSONValue::kMaxDepth) return h;
      for (const JSONValue& element : array) h = combine(h, hashAt(element, depth + 1));
      return h;
    }
    case JSONValue::Kind::object: {
      const auto& object = *value.asObject();
      if (depth >= JSONValue::kMaxDepth) return combine(h, object.size());
      std::uint64_t members = 0;
      for (const auto& [key, member] : object) {
        members ^= combine(std::hash<std::string>{}(key), hashAt(member, depth + 1));
      }
      return combine(h, members);
    }
  }
  return h;
}

}  // namespace

std::size_t JSONValue::hash() const { return static_cast<std::size_t>(hashAt(*this, 1)); }

bool operator==(const JSONValue& a, const JSONValue& b) {
  // An explicit work list instead of recursion, so that trees of any depth compare safely.
  std::vector<std::pair<const JSONValue*, const JSONValue*>> pending{{&a, &b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x->kind() != y->kind()) return false;
    switch (x->kind()) {
      case JSONValue::Kind::null:
        break;
      case JSONValue::Kind::boolean:
        if (*x->asBool() != *y->asBool()) return false;
        break;
      case JSONValue::Kind::number:
        if (!(*x->asDouble() == *y->asDouble())) return false;
        break;
      case JSONValue::Kind::string:
        if (*x->asString() != *y->asString()) return false;
        break;
      case JSONValue::Kind::array: {
        const auto& left = *x->asArray();
        const auto& right = *y->asArray();
        if (left.size() != right.size()) return false;
        for (std::size_t i = left.size(); i-- > 0;) pending.emplace_back(&left[i], &right[i]);
        break;
      }
      case JSONValue::Kind::object: {
        const auto& left = *x->asObject();
        const auto& right = *y->asObject();
        if (left.size() != right.size()) return false;
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
          if (l->first != r->first) return false;
          pending.emplace_back(&l->second, &r->second);
        }
        break;
      }
    }
  }
  return true;
}

}  // namespace vx
