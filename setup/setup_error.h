// Why a set-up change was refused: the key it concerns and one sentence. The set-up layer's
// operations return Result<T, SetupError>, so a front end can name the key at fault without
// knowing the rule that refused it.
#pragma once

#include <string>

#include "platform/result/result.h"

namespace torq {

struct SetupError {
  std::string key;  // empty when the refusal concerns no one key
  std::string reason;

  // "key 'rate': 9 is out of range 1..8", or the reason alone.
  [[nodiscard]] std::string Message() const { return key.empty() ? reason : "key '" + key + "': " + reason; }
};

}  // namespace torq

// TORQ_TRY as an expression: the value of a successful Result, or the enclosing function
// returns the failure.
#define TORQ_TRY_VALUE(expression)                                                       \
  __extension__({                                                                        \
    auto torq_try_value = (expression);                                                  \
    if (!torq_try_value.Ok()) return ::torq::Fail(std::move(torq_try_value).GetError()); \
    std::move(torq_try_value).Value();                                                   \
  })
