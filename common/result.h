// A value or the exact text of why there is none: how the program and the site
// report an expected failure. The text is the whole error, written for whoever
// reads it last (a player, an operator, a log).
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace olvane {

struct Failure {
  std::string text;
};

template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<Failure>(state_).text; }
  // The value, or `fallback` in place of a failure whose reason does not matter here.
  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Failure> state_;
};

// For operations that yield nothing but may fail.
struct Done {};

}  // namespace olvane
