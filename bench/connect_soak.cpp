// Soak run: many connect / unplug cycles on the real-time link, each with a random fault
// and an unplug at a random moment, on one program for the whole run.
//
// Each cycle plugs the controller in, arms (two cycles in three) one fault of a random kind
// at a random request, starts the connect sequence as an arrival would, pulls the
// controller out after a random wait (0 to 1.5 s: before, during or after the connect,
// which takes about a second) and runs the removal. A connect that has not ended 15 s
// after the unplug is a hang. The resident set is sampled after
// every cycle; after a warm-up it must stay flat.
//
//   cmake --build build --target connect_soak
//   ./build/bench/connect_soak [CYCLES] [SEED]      (500 cycles, seed 1 when not given)
//
// Prints one line per 50 cycles and a summary; exits 1 on a hang or when the resident set
// grew by more than 2 MiB between the end of the warm-up and the end.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/program.h"
#include "sim/virtual_controller.h"

namespace torq {
namespace {

constexpr int kWarmUpCycles = 50;
constexpr long kAllowedGrowthKiB = 2048;
constexpr auto kHangLimit = std::chrono::seconds(15);

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr FaultKind kKinds[] = {FaultKind::DropAnswer,   FaultKind::CorruptAnswer, FaultKind::WrongTag,
                                FaultKind::WrongCommand, FaultKind::Stall,         FaultKind::Unplug};

struct Totals {
  int connected = 0;
  int notConnected = 0;
  double longestCycleMs = 0;
  long residentAfterWarmUp = 0;
  long residentPeak = 0;
};

int Soak(int cycles, unsigned seed) {
  VirtualSetup setup = CreateVirtualController({}, LinkMode::Usb, false);
  auto program = std::make_unique<Program>(nullptr, nullptr, setup.transport);
  std::mt19937 random(seed);
  // A connect sends about 620 requests; faults are aimed anywhere in it.
  std::uniform_int_distribution<int> kindOf(0, static_cast<int>(std::size(kKinds)) - 1);
  std::uniform_int_distribution<int> requestOf(1, 640);
  std::uniform_int_distribution<int> unplugAfterMs(0, 1500);

  Totals totals;
  const auto runStart = std::chrono::steady_clock::now();
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    const auto cycleStart = std::chrono::steady_clock::now();
    setup.controller->ClearFaults();
    if (!setup.controller->Plug()) {
      std::fprintf(stderr, "cycle %d: the controller could not be plugged in\n", cycle);
      return 1;
    }
    // Two cycles in three get a fault; the others see only the unplug.
    if (cycle % 3 != 0) setup.controller->InjectFault(Fault(kKinds[kindOf(random)], requestOf(random)));
    const std::string path = setup.controller->DevicePath();
    std::future<void> connect =
        std::async(std::launch::async, [&program, path] { program->connection.WriteRadioState(path.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(unplugAfterMs(random)));
    (void)setup.controller->Unplug();
    if (connect.wait_for(kHangLimit) != std::future_status::ready) {
      std::fprintf(stderr, "cycle %d: the connect did not end %lld s after the unplug\n", cycle,
                   static_cast<long long>(kHangLimit.count()));
      std::fflush(stderr);
      std::_Exit(1);  // the stuck thread holds the program; nothing can be torn down safely
    }
    connect.get();
    ++(program->shell.controllerConnected ? totals.connected : totals.notConnected);
    program->connection.ControllerRemoved();
    setup.controller->ClearTrace();

    const double cycleMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cycleStart).count();
    totals.longestCycleMs = std::max(totals.longestCycleMs, cycleMs);
    const long resident = ResidentKiB();
    if (cycle == kWarmUpCycles) totals.residentAfterWarmUp = resident;
    totals.residentPeak = std::max(totals.residentPeak, resident);
    if (cycle % 50 == 0) {
      std::printf("cycle %4d  resident %6ld KiB  connected %d, not connected %d\n", cycle, resident, totals.connected,
                  totals.notConnected);
      std::fflush(stdout);
    }
  }
  const double runS = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
  program.reset();
  const long end = ResidentKiB();
  const long growth = cycles >= kWarmUpCycles ? totals.residentPeak - totals.residentAfterWarmUp : 0;
  std::printf(
      "%d cycles in %.1f s (longest %.0f ms); connected %d, not connected %d; resident after %d cycles %ld KiB, "
      "peak %ld KiB, at the end %ld KiB: growth after the warm-up %ld KiB\n",
      cycles, runS, totals.longestCycleMs, totals.connected, totals.notConnected, kWarmUpCycles,
      totals.residentAfterWarmUp, totals.residentPeak, end, growth);
  if (growth > kAllowedGrowthKiB) {
    std::fprintf(stderr, "the resident set grew by %ld KiB after the warm-up\n", growth);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace torq

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 500;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
  if (cycles <= 0) {
    std::fprintf(stderr, "usage: connect_soak [CYCLES] [SEED]\n");
    return 2;
  }
  return torq::Soak(cycles, seed);
}
