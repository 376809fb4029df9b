// A value or the reason it could not be had, for operations whose callers need to know why
// they failed and where: the file operations, and the controller operations, whose errors
// also name the step under way and the flash address it worked on.
//
// TORQ_TRY(expression) returns the error of a failed Result from the enclosing function
// (which must return a Result of any type with the same error type); TORQ_TRY_ASSIGN(name,
// expression) also binds the value of a successful one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace torq {

struct Error {
  // What went wrong, in the words the user is shown.
  std::string reason;
  // The step under way when it went wrong (empty when the operation has no steps).
  std::string step;
  // The flash address the failed transfer worked on, when there was one.
  std::optional<std::uint32_t> address;

  [[nodiscard]] static Error Because(std::string why) { return Error{std::move(why), {}, std::nullopt}; }
};

// A failure on its way into a Result; Fail(...) makes one from any error type.
template <typename E>
struct Failure {
  E error;
};
template <typename E>
[[nodiscard]] Failure<std::decay_t<E>> Fail(E&& error) {
  return {std::forward<E>(error)};
}

template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Failure<E> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}  // NOLINT

  [[nodiscard]] bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  [[nodiscard]] T& Value() & { return std::get<0>(state_); }
  [[nodiscard]] const T& Value() const& { return std::get<0>(state_); }
  [[nodiscard]] T&& Value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] T* operator->() { return &Value(); }
  [[nodiscard]] const T* operator->() const { return &Value(); }
  [[nodiscard]] T& operator*() & { return Value(); }
  [[nodiscard]] const T& operator*() const& { return Value(); }

  [[nodiscard]] const E& GetError() const& { return std::get<1>(state_); }
  [[nodiscard]] E&& GetError() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(Failure<E> failure) : error_(std::move(failure.error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool Ok() const { return !error_.has_value(); }
  explicit operator bool() const { return Ok(); }

  [[nodiscard]] const E& GetError() const& { return *error_; }
  [[nodiscard]] E&& GetError() && { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

template <typename E = Error>
[[nodiscard]] Result<void, E> Success() {
  return {};
}

}  // namespace torq

#define TORQ_RESULT_CONCAT_INNER(a, b) a##b
#define TORQ_RESULT_CONCAT(a, b) TORQ_RESULT_CONCAT_INNER(a, b)

#define TORQ_TRY(expression)                                                               \
  do {                                                                                     \
    auto&& torq_try_result = (expression);                                                 \
    if (!torq_try_result.Ok()) return ::torq::Fail(std::move(torq_try_result).GetError()); \
  } while (false)

#define TORQ_TRY_ASSIGN(name, expression)                                               \
  auto TORQ_RESULT_CONCAT(torq_try_, __LINE__) = (expression);                          \
  if (!TORQ_RESULT_CONCAT(torq_try_, __LINE__).Ok())                                    \
    return ::torq::Fail(std::move(TORQ_RESULT_CONCAT(torq_try_, __LINE__)).GetError()); \
  name = std::move(TORQ_RESULT_CONCAT(torq_try_, __LINE__)).Value() /* NOLINT(bugprone-macro-parentheses) */
