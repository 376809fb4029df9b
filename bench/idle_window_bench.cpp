// What the window costs when nothing moves, and what a frame costs.
//
// Window: starts torq-demo (main screen, a virtual controller plugged in) and
// torq-customizer (no controller: the waiting screen) in a real window on a private Xvfb
// display, lets them settle, and reads from /proc the process CPU over 20 s (percent of one
// core), the peak resident memory and the number of threads. Skipped without Xvfb.
//
// Pointer: torq-demo's main screen in the same window while xdotool moves the pointer over
// it 60 times a second for 20 s (sweeps along the slots and the palette, so that what is
// under the pointer keeps changing): the process CPU over that time.
//
// Headless: runs torq-demo's scenario runner on each screen (main, slot menu open, waiting,
// an editor page, the progress panel of a firmware update) and reports the wall time of a
// frame as the program runs it (a frame that changes nothing is not rasterised) and of a
// frame rasterised in full (as after an expose), each also as a ratio to the 16.7 ms of a
// 60 Hz frame. Then a changed frame: a hover (the pointer on and off a title-bar button
// every frame), the slot menu (the pointer between two of its rows), a list scroll step
// (the combo list one row down and back) and the progress panel of a firmware update
// (frames 1/60 s apart while the real-time link moves the bar): the wall time of a frame
// that rasterised something (the frame thread's CPU time), as run and rasterised in full,
// and their ratio.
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

// CPU time of all the process's threads, in nanoseconds (the scheduler's own count, far
// finer than the clock ticks of /proc/PID/stat).
std::optional<long long> CpuNanoseconds(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  long long total = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream file(task.path() / "schedstat");
    long long onCpu = 0;
    if (file >> onCpu) {
      total += onCpu;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  return total;
}

// User plus system CPU time of the process, in clock ticks.
[[maybe_unused]] std::optional<long long> CpuTicks(pid_t pid) {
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
    const std::optional<long long> before = CpuNanoseconds(program.Pid());
    std::this_thread::sleep_for(kMeasure);
    const std::optional<long long> after = CpuNanoseconds(program.Pid());
    if (!before || !after) {
      state.SkipWithError("the program ended early");
      return;
    }
    const double seconds = static_cast<double>(*after - *before) / 1e9;
    state.SetIterationTime(std::chrono::duration<double>(kMeasure).count());
    state.counters["cpu_percent"] = 100.0 * seconds / std::chrono::duration<double>(kMeasure).count();
    state.counters["peak_rss_MB"] = static_cast<double>(StatusValue(program.Pid(), "VmHWM")) / 1024.0;
    state.counters["threads"] = static_cast<double>(StatusValue(program.Pid(), "Threads"));
  }
}

// The window is centred on the virtual display's 1280 x 800 screen.
constexpr int kWindowLeft = (1280 - 1024) / 2;
constexpr int kWindowTop = (800 - 600) / 2;
constexpr int kPointerMoves = 1200;  // 20 s at 60 Hz

void PointerWindow(benchmark::State& state, const std::string& binary) {
  VirtualDisplay display;
  const std::optional<std::string> xdotool = torq::bench::FindOnPath("xdotool");
  if (display.Display().empty() || !xdotool) {
    state.SkipWithError("Xvfb or xdotool is not installed, or Xvfb did not start");
    return;
  }
  const std::vector<std::string> environment{"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  // Sweeps along the rows of the slots and of the palette, 4 pixels a move, a new row every
  // 125 moves: the pointer passes a new slot or palette entry every 14 moves or so (its
  // highlight, the help text, the tooltip countdown).
  std::vector<std::string> moves{*xdotool};
  constexpr int kRows[4] = {71, 131, 379, 445};
  for (int i = 0; i < kPointerMoves; ++i) {
    const int x = 440 + (i * 4) % 500;
    const int y = kRows[(i / 125) % 4];
    moves.insert(moves.end(),
                 {"mousemove", std::to_string(kWindowLeft + x), std::to_string(kWindowTop + y), "sleep", "0.0166"});
  }
  for (auto _ : state) {
    Child program({binary, "--settings-url", kNoSettingsServer}, environment);
    std::this_thread::sleep_for(kSettle);
    const auto start = std::chrono::steady_clock::now();
    const std::optional<long long> before = CpuNanoseconds(program.Pid());
    Child pointer(moves, environment);
    const int moved = pointer.Wait();
    const std::optional<long long> after = CpuNanoseconds(program.Pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!before || !after || moved != 0) {
      state.SkipWithError("the program ended early or xdotool failed");
      return;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_percent"] = 100.0 * static_cast<double>(*after - *before) / 1e9 / wall;
    state.counters["moves_per_s"] = kPointerMoves / wall;
  }
}

struct Screen {
  const char* name;
  const char* setup;  // script lines that reach the screen
  // The time-frames arguments as run and in full; a changed-frame case times only the
  // frames that rasterised something.
  const char* asRun = "600";
  const char* redraw = "120 redraw";
  bool changedFrames = false;
};

// The Combo Sequences feature dragged onto slot 0, its page opened and the first game's
// sequences unfolded: a list longer than its box, the pointer over it.
constexpr const char* kComboListSetup =
    "controller plug\nframes 40\nexpect-state 5\nmouse 644 379\nframes 1\npress left\nframes 1\n"
    "mouse 555 225\nframes 1\nmouse 466 71\nframes 1\nrelease left\nframes 2\nclick 466 71\nexpect-state 6\n"
    "click 100 310\nmouse 300 380\nframes 10\n";

constexpr Screen kScreens[] = {
    {"main", "controller plug\nwait-idle 60\nexpect-state 5\n"},
    {"menu_open",
     "controller plug\nwait-idle 60\nexpect-state 5\nmouse 499 104\npress right\nframes 1\n"
     "release right\nframes 5\n"},
    {"waiting", "frames 30\nexpect-state 0\n"},
    {"editor_page", "controller plug\nwait-idle 60\nexpect-state 5\nclick 465 72\nframes 30\n"},
    // A controller on old firmware on the real-time link: the update's progress panel stays
    // up for seconds.
    {"progress_panel", "controller plug version=0x0232 link=usb\nanswer ok\nanswer yes\nframes 120\n"},
    // Changed frames.
    {"hover", "controller plug\nwait-idle 60\nexpect-state 5\nmouse 300 450\nframes 30\n", "2000 mouse 950 19 300 450",
     "300 redraw mouse 950 19 300 450", true},
    {"menu",
     "controller plug\nwait-idle 60\nexpect-state 5\nmouse 499 104\npress right\nframes 1\n"
     "release right\nframes 5\n",
     "2000 mouse 600 149 600 282", "300 redraw mouse 600 149 600 282", true},
    {"list_scroll", kComboListSetup, "2000 wheel", "300 redraw wheel", true},
    {"progress", "controller plug version=0x0232 link=usb\nanswer ok\nanswer yes\nframes 60\n", "600 paced",
     "120 redraw", true},
};

// A number of the transcript's frame-time event of this mode; -1 when missing.
double FrameNanoseconds(const std::string& transcript, const std::string& mode,
                        const std::string& field = "ns_per_frame") {
  std::ifstream file(transcript);
  const std::string key = "\"" + field + "\":";
  for (std::string line; std::getline(file, line);) {
    if (line.find("\"frame-time\"") == std::string::npos || line.find("\"" + mode + "\"") == std::string::npos) {
      continue;
    }
    const std::size_t at = line.find(key);
    if (at != std::string::npos) return std::stod(line.substr(at + key.size()));
  }
  return -1;
}

void HeadlessFrame(benchmark::State& state, const std::string& binary, const Screen& screen) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("torq-frame-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / (std::string(screen.name) + ".txt")).string();
  const std::string transcript = (folder / (std::string(screen.name) + ".jsonl")).string();
  std::ofstream(script) << screen.setup << "time-frames " << screen.asRun << "\ntime-frames " << screen.redraw << "\n";
  for (auto _ : state) {
    Child runner(
        {binary, "--headless", "--script", script, "--transcript", transcript, "--settings-url", kNoSettingsServer},
        {"SDL_AUDIODRIVER=dummy"});
    if (runner.Wait() != 0) {
      state.SkipWithError("the scenario runner failed");
      break;
    }
    const double redraw = FrameNanoseconds(transcript, "redraw") / 1e6;
    if (screen.changedFrames) {
      // The frame thread's CPU time per frame that rasterised, as run and in full: the
      // wall time of one frame on a loaded machine is mostly the waits for a core.
      const double changed = FrameNanoseconds(transcript, "as-run", "cpu_ns_per_changed_frame") / 1e6;
      const double full = FrameNanoseconds(transcript, "redraw", "cpu_ns_per_changed_frame") / 1e6;
      state.SetIterationTime(changed / 1000.0);
      state.counters["changed_ms"] = changed;
      state.counters["redraw_ms"] = full;
      state.counters["changed_to_redraw"] = changed / full;
      state.counters["changed_frames"] = FrameNanoseconds(transcript, "as-run", "rasterised");
      continue;
    }
    const double asRun = FrameNanoseconds(transcript, "as-run") / 1e6;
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
  OneTimedRun(
      benchmark::RegisterBenchmark("IdleWindow/waiting_screen", IdleWindow, customizer, std::vector<std::string>{}),
      benchmark::kSecond);
  OneTimedRun(benchmark::RegisterBenchmark("PointerWindow/main_screen", PointerWindow, demo), benchmark::kSecond);
  for (const Screen& screen : kScreens) {
    OneTimedRun(benchmark::RegisterBenchmark((std::string("HeadlessFrame/") + screen.name).c_str(), HeadlessFrame, demo,
                                             screen),
                benchmark::kMillisecond);
  }
  return RunRegisteredBenchmarks(argc, argv);
}
