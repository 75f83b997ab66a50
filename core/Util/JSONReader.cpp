#include "core/Util/JSONReader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Util/JSONDocument.h"
#include "core/Util/PartedWork.h"

namespace vx {

using Kind = JSONNode::Kind;

std::vector<std::string_view> JSONReader::keys() const {
  std::vector<std::string_view> out;
  if (!isObject()) return out;
  for (const JSONMember* m = document_->membersBegin(*value_); m != document_->membersEnd(*value_); ++m) {
    out.push_back(m->key());
  }
  return out;
}

void JSONReader::readElements(ElementReader read, void* context) const {
  const std::size_t count = arraySize();
  const std::size_t parts = PartedWork::partsFor(count, kManyElements / 2);
  std::vector<DecodeState> states(parts);
  PartedWork::run(count, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
    DecodeState* state = &states[part];
    for (std::size_t i = begin; i < end && !state->error; ++i) {
      const JSONReader element(document_, &document_->element(*value_, i), this, {},
                               static_cast<std::int64_t>(i), state);
      read(element, context, i);
    }
  });
  // The parts before the first that failed read whole, so its error is the first of the array.
  for (DecodeState& state : states) {
    if (state.error) {
      if (!failed()) state_->error = std::move(state.error);
      return;
    }
  }
}

double JSONReader::readDoubleFailing() const {
  if (failed()) return 0;
  failTypeMismatch("Double");
  return 0;
}

std::int64_t JSONReader::readInt64() const {
  if (failed()) return 0;
  if (value_ != nullptr) {
    if (value_->kind == Kind::signedInteger) return value_->value.signedValue;
    if (value_->kind == Kind::unsignedInteger) {
      const std::uint64_t u = value_->value.unsignedValue;
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
      failDataCorrupted("Parsed JSON number <" + std::to_string(u) + "> does not fit in Int.");
      return 0;
    }
    if (value_->kind == Kind::floating) {
      const double d = value_->value.floatingValue;
      // Whole numbers written with a fraction ("3.0") are integers; anything else is not. Integer
      // text beyond 64 bits also arrives here, rounded: only magnitudes a double holds exactly
      // (below 2^53) can be told from a neighbour that does not fit.
      constexpr double kExactLimit = 9007199254740992.0;
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kExactLimit) {
        return static_cast<std::int64_t>(d);
      }
      // The number as JSON writes a double.
      failDataCorrupted("Parsed JSON number <" + nlohmann::json(d).dump() + "> does not fit in Int.");
      return 0;
    }
  }
  failTypeMismatch("Int");
  return 0;
}

bool JSONReader::readBool() const {
  if (failed()) return false;
  if (!isBool()) {
    failTypeMismatch("Bool");
    return false;
  }
  return value_->boolean;
}

std::string JSONReader::readString() const {
  if (failed()) return {};
  if (!isString()) {
    failTypeMismatch("String");
    return {};
  }
  return std::string(value_->text());
}

void JSONReader::failInvalidCaseKeys() const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::typeMismatch, codingPath(), {},
                                "Invalid number of keys found, expected one."};
}

std::string JSONReader::foundDescription() const {
  if (isMissing()) return "null";
  switch (value_->kind) {
    case Kind::string:
      return "a string";
    case Kind::boolean:
      return "bool";
    case Kind::array:
      return "an array";
    case Kind::object:
      return "a dictionary";
    default:
      return "a number";
  }
}

void JSONReader::failTypeMismatch(std::string_view expectedType) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::typeMismatch, codingPath(), {},
                                "Expected to decode " + std::string(expectedType) + " but found " +
                                    foundDescription() + " instead."};
}

void JSONReader::failValueNotFound(std::string_view expectedType) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::valueNotFound, codingPath(), {},
                                "Expected " + std::string(expectedType) + " value but found null instead."};
}

void JSONReader::failDataCorrupted(std::string description) const {
  if (failed()) return;
  state_->error = DecodingError{DecodingError::Kind::dataCorrupted, codingPath(), {}, std::move(description)};
}

void JSONReader::failKeyNotFound(std::string_view key) const {
  if (failed()) {
    // Further keys the object that failed first lacks join its error; anything else stays unread.
    DecodingError& first = *state_->error;
    if (first.kind != DecodingError::Kind::keyNotFound || !isObject() || first.key == key ||
        std::ranges::find(first.moreKeys, key) != first.moreKeys.end() || first.codingPath != codingPath())
      return;
    first.moreKeys.emplace_back(key);
    return;
  }
  state_->error = DecodingError{DecodingError::Kind::keyNotFound, codingPath(), std::string(key),
                                "No value associated with key \"" + std::string(key) + "\"."};
}

CodingPath JSONReader::codingPath() const {
  CodingPath path;
  for (const JSONReader* r = this; r->parent_ != nullptr; r = r->parent_) {
    if (r->index_ >= 0) {
      path.emplace_back(r->index_);
    } else {
      path.emplace_back(std::string(r->key_));
    }
  }
  return CodingPath(path.rbegin(), path.rend());
}

}  // namespace vx
