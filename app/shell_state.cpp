/*
 * Keeps a single state object, built on first use; a reset destroys it, leaving earlier Shell()
 * references dangling.
 */
#include "app/shell_state.h"

#include <memory>

namespace torq {
namespace {
std::unique_ptr<ShellState>& Instance() {
  static std::unique_ptr<ShellState> instance = std::make_unique<ShellState>();
  return instance;
}
}  // namespace

ShellState& Shell() { return *Instance(); }

void ResetShellState() { Instance() = std::make_unique<ShellState>(); }

}  // namespace torq
