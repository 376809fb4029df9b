// A value or the reason there is none. The set-up layer reports every refusal this way, so
// a front end can name the key at fault without knowing the rule that refused it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace torq {

// Why a set-up change was refused: the key it concerns (empty when none) and one sentence.
struct SetupError {
  std::string key;
  std::string reason;

  // "key 'rate': 9 is out of range 1..8", or the reason alone.
  [[nodiscard]] std::string Message() const { return key.empty() ? reason : "key '" + key + "': " + reason; }
};

template <typename T>
class [[nodiscard]] ErrorOr {
 public:
  ErrorOr(T value) : state_(std::move(value)) {}           // NOLINT(google-explicit-constructor)
  ErrorOr(SetupError error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool IsError() const { return std::holds_alternative<SetupError>(state_); }
  [[nodiscard]] const SetupError& Error() const { return std::get<SetupError>(state_); }
  [[nodiscard]] T& Value() { return std::get<T>(state_); }
  [[nodiscard]] const T& Value() const { return std::get<T>(state_); }
  [[nodiscard]] T ReleaseValue() { return std::move(std::get<T>(state_)); }

 private:
  std::variant<T, SetupError> state_;
};

// The result of a change that returns nothing but may be refused.
struct Done {};
using ErrorOrDone = ErrorOr<Done>;

}  // namespace torq

// Returns the error of an ErrorOr expression from the enclosing function, else yields its value.
#define TRY(expression)                                      \
  __extension__({                                            \
    auto _tried = (expression);                              \
    if (_tried.IsError()) return SetupError(_tried.Error()); \
    _tried.ReleaseValue();                                   \
  })
