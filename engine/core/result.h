#pragma once
// A value or the reason there is none, for operations that can fail on outside input.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : _state(std::move(value)) {}
  Result(Error error) : _state(std::move(error)) {}

  bool Ok() const { return std::holds_alternative<T>(_state); }
  explicit operator bool() const { return Ok(); }
  T& Value() {
    assert(Ok() && "Result::Value() on a failed result; check Ok() first");
    return std::get<T>(_state);
  }
  const T& Value() const {
    assert(Ok() && "Result::Value() on a failed result; check Ok() first");
    return std::get<T>(_state);
  }
  const std::string& ErrorMessage() const {
    static const std::string none;
    return Ok() ? none : std::get<Error>(_state).message;
  }

 private:
  std::variant<T, Error> _state;
};

/// Success or the reason for failure, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : _error(std::move(error.message)) {}
  static Status Success() { return {}; }
  bool Ok() const { return !_error.has_value(); }
  explicit operator bool() const { return Ok(); }
  const std::string& ErrorMessage() const {
    static const std::string none;
    return _error ? *_error : none;
  }

 private:
  std::optional<std::string> _error;
};

}  // namespace engine
