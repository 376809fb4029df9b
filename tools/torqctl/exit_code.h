// How torqctl ends: the exit code and, for every code but Done, the one line for standard
// error that says what failed and what to do about it.
#pragma once

#include <string>
#include <utility>

namespace torq::torqctl {

enum class ExitCode : int {
  Done = 0,
  Failed = 1,
  Usage = 2,
  NoController = 3,
  NoPermission = 4,
  Busy = 5,
};

struct Outcome {
  ExitCode code = ExitCode::Done;
  std::string error;

  [[nodiscard]] bool Ok() const { return code == ExitCode::Done; }
  [[nodiscard]] static Outcome Success() { return {}; }
  [[nodiscard]] static Outcome Fail(ExitCode code, std::string error) { return {code, std::move(error)}; }
};

}  // namespace torq::torqctl
