// torq-customizer: the product. A real window, the controller over USB HID, no arguments.
// One copy runs per user; a second start says so and ends with status 1.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "programs/desktop_program.h"
#include "platform/hid/system_hid_transport.h"

int main() {
  using namespace torq;
  const std::optional<InstanceLock> lock = ClaimDesktopInstance(stderr);
  if (!lock) return 1;
  const ProgramEnd end = RunDesktopProgram(CreateSystemHidTransport());
  EndProcess(end.code, end.fetchStillRunning);
}
