// What the window costs when nothing moves, and what a frame costs.
//
// Window: starts torq-demo (main screen, a virtual controller plugged in) and
// torq-customizer (no controller: the waiting screen) in a real window on a private Xvfb
// display, lets them settle, and reads from /proc the process CPU over 20 s (percent of one
// core), the peak resident memory and the number of threads. Skipped without Xvfb.
//
// Headless: runs torq-demo's scenario runner on each screen (main, slot menu open, waiting,
// an editor page, the progress panel of a firmware update) and reports the wall time of a
// frame as the program runs it (a frame that changes nothing is not rasterised) and of a
// frame rasterised in full (as after an expose), each also as a ratio to the 16.7 ms of a
// 60 Hz frame.
//
//   cmake --build build --target idle_window_bench torq-demo torq-customizer
//   ./build/bench/idle_window_bench
// TORQ_BENCH_DEMO and TORQ_BENCH_CUSTOMIZER name other binaries to measure (an older build).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_process.h"

namespace {

using torq::bench::BinaryPath;
using torq::bench::Child;
using torq::bench::OneTimedRun;
using torq::bench::RunRegisteredBenchmarks;
using torq::bench::VirtualDisplay;

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr auto kSettle = std::chrono::seconds(8);
constexpr auto kMeasure = std::chrono::seconds(20);
// A closed local port: the settings fetch fails at once and never leaves the machine.
constexpr const char* kNoSettingsServer = "http://127.0.0.1:9/none.xml";

// User plus system CPU time of the process, in clock ticks.
std::optional<long long> CpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The command name may hold spaces: the fields after it start past the last ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stoll(field);
    if (index == 15) {
      stime = std::stoll(field);
      return utime + stime;
    }
  }
  return std::nullopt;
}

// A "Name: value kB" line of /proc/PID/status.
long long StatusValue(pid_t pid, const std::string& name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stoll(line.substr(name.size() + 1));
  }
  return -1;
}

void IdleWindow(benchmark::State& state, const std::string& binary, std::vector<std::string> arguments) {
  VirtualDisplay display;
  if (display.Display().empty()) {
    state.SkipWithError("Xvfb is not installed or did not start");
    return;
  }
  for (auto _ : state) {
    arguments.insert(arguments.begin(), binary);
    Child program(arguments, {"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"});
    std::this_thread::sleep_for(kSettle);
    const std::optional<long long> before = CpuTicks(program.Pid());
    std::this_thread::sleep_for(kMeasure);
    const std::optional<long long> after = CpuTicks(program.Pid());
    if (!before || !after) {
      state.SkipWithError("the program ended early");
      return;
    }
    const double seconds = static_cast<double>(*after - *before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    state.SetIterationTime(std::chrono::duration<double>(kMeasure).count());
    state.counters["cpu_percent"] = 100.0 * seconds / std::chrono::duration<double>(kMeasure).count();
    state.counters["peak_rss_MB"] = static_cast<double>(StatusValue(program.Pid(), "VmHWM")) / 1024.0;
    state.counters["threads"] = static_cast<double>(StatusValue(program.Pid(), "Threads"));
  }
}

struct Screen {
  const char* name;
  const char* setup;  // script lines that reach the screen
};

constexpr Screen kScreens[] = {
    {"main", "controller plug\nwait-idle 60\nexpect-state 5\n"},
    {"menu_open", "controller plug\nwait-idle 60\nexpect-state 5\nmouse 499 104\npress right\nframes 1\n"
                  "release right\nframes 5\n"},
    {"waiting", "frames 30\nexpect-state 0\n"},
    {"editor_page", "controller plug\nwait-idle 60\nexpect-state 5\nclick 465 72\nframes 30\n"},
    // A controller on old firmware on the real-time link: the update's progress panel stays
    // up for seconds.
    {"progress_panel", "controller plug version=0x0232 link=usb\nanswer ok\nanswer yes\nframes 120\n"},
};

// The ns_per_frame of the transcript's frame-time event of this mode; -1 when missing.
double FrameNanoseconds(const std::string& transcript, const std::string& mode) {
  std::ifstream file(transcript);
  for (std::string line; std::getline(file, line);) {
    if (line.find("\"frame-time\"") == std::string::npos || line.find("\"" + mode + "\"") == std::string::npos) {
      continue;
    }
    const std::size_t at = line.find("\"ns_per_frame\":");
    if (at != std::string::npos) return std::stod(line.substr(at + 15));
  }
  return -1;
}

void HeadlessFrame(benchmark::State& state, const std::string& binary, const Screen& screen) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("torq-frame-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / (std::string(screen.name) + ".txt")).string();
  const std::string transcript = (folder / (std::string(screen.name) + ".jsonl")).string();
  std::ofstream(script) << screen.setup << "time-frames 600\ntime-frames 120 redraw\n";
  for (auto _ : state) {
    Child runner({binary, "--headless", "--script", script, "--transcript", transcript, "--settings-url",
                  kNoSettingsServer},
                 {"SDL_AUDIODRIVER=dummy"});
    if (runner.Wait() != 0) {
      state.SkipWithError("the scenario runner failed");
      break;
    }
    const double asRun = FrameNanoseconds(transcript, "as-run") / 1e6;
    const double redraw = FrameNanoseconds(transcript, "redraw") / 1e6;
    state.SetIterationTime(asRun / 1000.0);
    state.counters["frame_ms"] = asRun;
    state.counters["frame_ratio"] = asRun / kFrameMs;
    state.counters["redraw_ms"] = redraw;
    state.counters["redraw_ratio"] = redraw / kFrameMs;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string demo = BinaryPath("TORQ_BENCH_DEMO", TORQ_DEMO_BINARY);
  const std::string customizer = BinaryPath("TORQ_BENCH_CUSTOMIZER", TORQ_CUSTOMIZER_BINARY);
  OneTimedRun(benchmark::RegisterBenchmark("IdleWindow/main_screen", IdleWindow, demo,
                                           std::vector<std::string>{"--settings-url", kNoSettingsServer}),
              benchmark::kSecond);
  OneTimedRun(benchmark::RegisterBenchmark("IdleWindow/waiting_screen", IdleWindow, customizer,
                                           std::vector<std::string>{}),
              benchmark::kSecond);
  for (const Screen& screen : kScreens) {
    OneTimedRun(benchmark::RegisterBenchmark((std::string("HeadlessFrame/") + screen.name).c_str(), HeadlessFrame,
                                             demo, screen),
                benchmark::kMillisecond);
  }
  return RunRegisteredBenchmarks(argc, argv);
}
