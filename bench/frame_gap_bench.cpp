// The longest wait between two pictures the real window presents while the program does
// something slow: connecting the controller, the two kinds of write, loading and saving a
// profile, loading large pictures on the Custom Image page.
//
// Each flow starts torq-demo in a real window on a private Xvfb display under openbox, with
// its virtual controller on the real-time link (one report per 1 ms USB frame, erase busy
// times), driven from outside: xdotool for the pointer and the keys, the demo's --control
// pipe to plug the controller in and to answer the file chooser. The timing is outside the
// program's frame code: a preloaded library (present_recorder/) appends a CLOCK_MONOTONIC
// time and a hash of the window's picture for every present, and a line each time the loop
// goes to sleep because nothing moves. An expose event every 4 ms makes every run of the loop
// a present (bench/x_window.h), so a gap is a run of the loop that did not come.
//
// The span of a flow starts at the input that starts it (the key, the click, the plug) and
// ends with the present that first showed the picture the window then settled on: the
// picture stays the same for 2 s of presents and the loop has gone to sleep in that time
// (the program says nothing moves any more). A profile save changes nothing on the screen;
// its span ends with the first present after the file is on disk. Reported per flow:
// longest_gap_ms (between two consecutive presents, from the last present before the
// input to the end), frames (presents in the span) and span_ms, as counters and, once all
// flows ran, as a table.
//
//   cmake --build build --target frame_gap_bench
//   ./build/bench/frame_gap_bench
// TORQ_BENCH_DEMO names another torq-demo to measure (one that has --control);
// TORQ_BENCH_SCREENSHOTS=DIR keeps the screen at the end of each flow there, to check that
// the flow did what it says.
// Skipped without Xvfb, openbox or xdotool.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/present_log.h"
#include "bench/test_pictures.h"
#include "bench/window_process.h"
#include "bench/x_window.h"

namespace {

using torq::bench::BinaryPath;
using torq::bench::Child;
using torq::bench::FindOnPath;
using torq::bench::OneTimedRun;
using torq::bench::Present;
using torq::bench::PresentLog;
using torq::bench::RunRegisteredBenchmarks;
using torq::bench::SpanFigures;
using torq::bench::VirtualDisplay;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kNoSettingsServer = "http://127.0.0.1:9/none.xml";
constexpr const char* kWindowTitle = "Torq Customizer v";
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 600;

// Window coordinates of what the flows press (the main screen's layout).
constexpr torq::bench::ScreenPoint kFirstSlot{466, 71};
constexpr torq::bench::ScreenPoint kAlwaysActiveRow{525, 249};   // in the first slot's menu
constexpr torq::bench::ScreenPoint kAutoFireEntry{900, 445};     // palette entry 9
constexpr torq::bench::ScreenPoint kCustomImageEntry{836, 445};  // palette entry 8
constexpr torq::bench::ScreenPoint kLoadImageButton{344, 325};   // on the Custom Image page

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A folder of its own under the temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The display, its window manager and the tools, shared by every flow.
struct Desktop {
  VirtualDisplay display;
  std::optional<Child> windowManager;
  std::string xdotool;
  std::string demo;
  std::string recorder;
  std::string import;      // ImageMagick's, for TORQ_BENCH_SCREENSHOTS
  std::string skipReason;  // empty when the flows can run
};

// How a flow's end shows.
struct FlowEnd {
  // The picture the window settles on differs from the one before the input (the connect,
  // the writes, a load); false for a flow that shows nothing (a profile save).
  bool pictureChanges = true;
  // A file that is there, not empty, once the flow has done its work.
  std::string fileWritten;
  Clock::duration limit = seconds(60);
};

// The picture stands for this long, with the loop asleep at least once, before it counts as
// the one the window settled on.
constexpr auto kSettledFor = seconds(2);

// One torq-demo in the real window, driven through its control pipe and xdotool.
class DemoWindow {
 public:
  DemoWindow(const Desktop& desktop, const TemporaryFolder& folder)
      : desktop_(desktop), pipe_(folder.File("control")), log_(folder.File("presents.log")) {
    if (::mkfifo(pipe_.c_str(), 0600) != 0) return;
    const std::string& display = desktop.display.Display();
    program_.emplace(
        std::vector<std::string>{desktop.demo, "--settings-url", kNoSettingsServer, "--control", pipe_},
        std::vector<std::string>{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" + desktop.recorder,
                                 "TORQ_PRESENT_LOG=" + folder.File("presents.log"),
                                 "XDG_STATE_HOME=" + folder.File("state"), "XDG_CONFIG_HOME=" + folder.File("config")});
    connection_ = std::make_unique<torq::bench::XConnection>(display);
    if (connection_->Get() == nullptr) return;
    for (auto start = Clock::now(); !window_ && Clock::now() - start < seconds(20);) {
      window_ = torq::bench::FindWindowByTitle(connection_->Get(), DefaultRootWindow(connection_->Get()), kWindowTitle);
      std::this_thread::sleep_for(milliseconds(50));
    }
    if (!window_) return;
    origin_ = torq::bench::WindowOrigin(connection_->Get(), *window_);
    pump_ = std::make_unique<torq::bench::ExposePump>(display, *window_);
  }

  DemoWindow(const DemoWindow&) = delete;
  DemoWindow& operator=(const DemoWindow&) = delete;
  // The program is then asked to end as the desktop does; a set-up not written yet makes it
  // ask first, and the queued answer lets it go at once.
  ~DemoWindow() { (void)Send("answer yes"); }

  [[nodiscard]] bool Ready() const { return pump_ != nullptr; }

  // One line to the demo's control pipe (plug, choose-file PATH, ...).
  bool Send(const std::string& line) const {
    const int pipe = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0) return false;
    const std::string text = line + "\n";
    const bool sent = ::write(pipe, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(pipe);
    return sent;
  }

  // xdotool with these commands; window points are turned into screen points by Screen().
  bool Xdotool(std::vector<std::string> commands) const {
    commands.insert(commands.begin(), desktop_.xdotool);
    Child tool(commands, {"DISPLAY=" + desktop_.display.Display()});
    return tool.Wait() == 0;
  }
  [[nodiscard]] std::vector<std::string> MoveTo(torq::bench::ScreenPoint point) const {
    return {"mousemove", std::to_string(origin_.x + point.x), std::to_string(origin_.y + point.y), "sleep", "0.1"};
  }
  // A press and release the frames see apart.
  bool Click(torq::bench::ScreenPoint point, int button = 1) const {
    std::vector<std::string> commands = MoveTo(point);
    commands.insert(commands.end(), {"mousedown", std::to_string(button), "sleep", "0.1", "mouseup",
                                     std::to_string(button), "sleep", "0.1"});
    return Xdotool(commands);
  }
  // Drags a palette entry onto a slot, in steps the frames follow.
  bool Drag(torq::bench::ScreenPoint from, torq::bench::ScreenPoint to) const {
    std::vector<std::string> commands = MoveTo(from);
    commands.insert(commands.end(), {"mousedown", "1", "sleep", "0.1"});
    for (const std::string& step : MoveTo({(from.x + to.x) / 2, (from.y + to.y) / 2})) commands.push_back(step);
    for (const std::string& step : MoveTo(to)) commands.push_back(step);
    commands.insert(commands.end(), {"mouseup", "1", "sleep", "0.1"});
    return Xdotool(commands);
  }
  // Off the window, so that nothing there is hovered.
  bool PointerAway() const { return Xdotool(MoveTo({kWindowWidth + 20, kWindowHeight + 20})); }

  // Waits until the picture has settled after `sinceNs` (see FlowEnd); the span from the
  // last present at or before sinceNs to the present that showed the end, or nullopt when the
  // flow had not ended within its limit or the program ended.
  std::optional<torq::bench::FlowSpan> WaitForEnd(long long sinceNs, const FlowEnd& end) {
    std::optional<long long> fileSeenNs;
    for (auto start = Clock::now(); Clock::now() - start < end.limit;) {
      std::this_thread::sleep_for(milliseconds(2));
      if (!end.fileWritten.empty() && !fileSeenNs) {
        struct stat info {};
        if (::stat(end.fileWritten.c_str(), &info) == 0 && info.st_size > 0) fileSeenNs = NowNs();
      }
      log_.ReadNew();
      const std::vector<Present>& presents = log_.Presents();
      const std::optional<std::size_t> first = torq::bench::LastPresentAtOrBefore(presents, sinceNs);
      if (!first || *first + 1 >= presents.size()) continue;
      const std::size_t shown = torq::bench::FirstPresentOfLastPicture(presents, *first);
      const bool changed = shown > *first;
      if (end.pictureChanges && !changed) continue;
      if (!end.fileWritten.empty() && !fileSeenNs) continue;
      // Settled: the same picture presented for kSettledFor up to a moment ago, the loop
      // asleep since it first showed.
      const long long now = NowNs();
      const long long settledNs = std::chrono::duration_cast<std::chrono::nanoseconds>(kSettledFor).count();
      if (presents.back().ns - presents[shown].ns < settledNs || now - presents.back().ns > 100'000'000 ||
          !log_.RestedAfter(presents[shown].ns)) {
        continue;
      }
      torq::bench::FlowSpan span{*first, changed ? shown : *first + 1, changed};
      if (fileSeenNs) {
        const std::optional<std::size_t> before = torq::bench::LastPresentAtOrBefore(presents, *fileSeenNs);
        span.last = std::max(span.last, before ? *before + 1 : span.last);
        if (span.last >= presents.size()) continue;
      }
      return span;
    }
    return std::nullopt;
  }

  // Runs a set-up step and waits until the window has settled after it; pictureChanges: the
  // step must change the picture.
  bool Step(const std::function<bool()>& action, bool pictureChanges) {
    const long long sinceNs = NowNs();
    if (!action()) return false;
    FlowEnd end;
    end.pictureChanges = pictureChanges;
    return WaitForEnd(sinceNs, end).has_value();
  }
  bool Settle() {
    return Step([] { return true; }, false);
  }

  // Runs `input` and measures the flow it starts.
  std::optional<SpanFigures> Measure(const std::function<bool()>& input, const FlowEnd& end) {
    const long long inputNs = NowNs();
    if (!input()) return std::nullopt;
    const std::optional<torq::bench::FlowSpan> span = WaitForEnd(inputNs, end);
    if (!span) return std::nullopt;
    return torq::bench::MeasureSpan(log_.Presents(), *span, inputNs);
  }

 private:
  const Desktop& desktop_;
  std::string pipe_;
  PresentLog log_;
  std::optional<Child> program_;
  std::unique_ptr<torq::bench::XConnection> connection_;
  std::optional<Window> window_;
  torq::bench::ScreenPoint origin_;
  std::unique_ptr<torq::bench::ExposePump> pump_;
};

// A flow: the set-up steps that reach its start (not measured), the input that starts it and
// how its end shows.
struct Flow {
  const char* name;
  std::function<bool(DemoWindow&, const TemporaryFolder&)> prepare;
  std::function<bool(DemoWindow&, const TemporaryFolder&)> input;
  std::function<FlowEnd(const TemporaryFolder&)> end = [](const TemporaryFolder&) { return FlowEnd{}; };
};

bool Connect(DemoWindow& window) {
  return window.Settle() && window.Step([&] { return window.Send("plug"); }, true);
}

bool DropOnFirstSlot(DemoWindow& window, torq::bench::ScreenPoint entry) {
  return window.Step([&] { return window.Drag(entry, kFirstSlot) && window.PointerAway(); }, true);
}

// The Custom Image feature on the first slot, its page open, the pointer resting on Load Image.
bool OpenCustomImagePage(DemoWindow& window) {
  return Connect(window) && DropOnFirstSlot(window, kCustomImageEntry) &&
         window.Step([&] { return window.Click(kFirstSlot) && window.Xdotool(window.MoveTo(kLoadImageButton)); }, true);
}

Flow PictureFlow(const char* name, const std::string& file) {
  return Flow{name, [](DemoWindow& window, const TemporaryFolder&) { return OpenCustomImagePage(window); },
              [file](DemoWindow& window, const TemporaryFolder&) {
                return window.Send("choose-file " + file) && window.Xdotool({"click", "1"});
              }};
}

std::vector<Flow> Flows(const TemporaryFolder& pictures) {
  const auto connected = [](DemoWindow& window, const TemporaryFolder&) { return Connect(window); };
  const auto saveProfile = [](DemoWindow& window, const TemporaryFolder& folder) {
    return window.Send("choose-file " + folder.File("saved.profile")) && window.Xdotool({"key", "ctrl+shift+s"});
  };
  std::vector<Flow> flows{
      {"connect", [](DemoWindow& window, const TemporaryFolder&) { return window.Settle(); },
       [](DemoWindow& window, const TemporaryFolder&) { return window.Send("plug"); }},
      {"record_only_write",
       [](DemoWindow& window, const TemporaryFolder&) {
         return Connect(window) && window.Step(
                                       [&] {
                                         return window.Click(kFirstSlot, 3) && window.Click(kAlwaysActiveRow) &&
                                                window.PointerAway();
                                       },
                                       true);
       },
       [](DemoWindow& window, const TemporaryFolder&) {
         return window.Xdotool({"key", "ctrl+s"});
       }},
      {"full_update",
       [](DemoWindow& window, const TemporaryFolder&) {
         return Connect(window) && DropOnFirstSlot(window, kAutoFireEntry);
       },
       [](DemoWindow& window, const TemporaryFolder&) {
         return window.Xdotool({"key", "ctrl+s"});
       },
       [](const TemporaryFolder&) {
         FlowEnd end;
         end.limit = seconds(180);
         return end;
       }},
      {"profile_save", connected, saveProfile,
       [](const TemporaryFolder& folder) {
         FlowEnd end;
         end.pictureChanges = false;
         end.fileWritten = folder.File("saved.profile");
         return end;
       }},
      // The profile holds the set-up as the controller does; a palette drop changes the
      // first slot, and the load puts it back.
      {"profile_load",
       [saveProfile](DemoWindow& window, const TemporaryFolder& folder) {
         return Connect(window) && window.Step([&] { return saveProfile(window, folder); }, false) &&
                DropOnFirstSlot(window, kAutoFireEntry);
       },
       [](DemoWindow& window, const TemporaryFolder& folder) {
         return window.Send("choose-file " + folder.File("saved.profile")) && window.Xdotool({"key", "ctrl+o"});
       }},
      PictureFlow("custom_image/png_4096x3072", pictures.File("4096x3072.png")),
      PictureFlow("custom_image/png_8192x8192", pictures.File("8192x8192.png")),
      PictureFlow("custom_image/jpeg_8192x8192", pictures.File("8192x8192.jpg")),
  };
  return flows;
}

// The figures of every flow that ended, in the order they ran, for the table at the end.
struct FlowRow {
  std::string name;
  SpanFigures figures;
};

void PrintTable(const std::vector<FlowRow>& rows) {
  if (rows.empty()) return;
  std::printf("\n%-30s %16s %8s %12s\n", "flow", "longest gap ms", "frames", "span ms");
  for (const FlowRow& row : rows) {
    std::printf("%-30s %16.1f %8d %12.1f\n", row.name.c_str(), row.figures.longestGapMs, row.figures.frames,
                row.figures.spanMs);
  }
}

void RunFlow(benchmark::State& state, const Desktop& desktop, const Flow& flow, std::vector<FlowRow>& rows) {
  if (!desktop.skipReason.empty()) {
    state.SkipWithError(desktop.skipReason.c_str());
    return;
  }
  for (auto _ : state) {
    const TemporaryFolder folder("torq-frame-gap");
    DemoWindow window(desktop, folder);
    if (!window.Ready()) {
      state.SkipWithError("the demo's window did not appear");
      return;
    }
    if (!flow.prepare(window, folder)) {
      state.SkipWithError("the steps before the flow did not settle");
      return;
    }
    const std::optional<SpanFigures> figures =
        window.Measure([&] { return flow.input(window, folder); }, flow.end(folder));
    if (!figures) {
      state.SkipWithError("the flow did not end within its limit");
      return;
    }
    if (const char* screenshots = std::getenv("TORQ_BENCH_SCREENSHOTS");
        screenshots != nullptr && !desktop.import.empty()) {
      std::string file = std::string(screenshots) + "/" + flow.name + ".png";
      std::replace(file.begin() + static_cast<std::ptrdiff_t>(std::strlen(screenshots)) + 1, file.end(), '/', '_');
      Child(std::vector<std::string>{desktop.import, "-window", "root", file}, {"DISPLAY=" + desktop.display.Display()})
          .Wait();
    }
    rows.push_back({flow.name, *figures});
    state.SetIterationTime(figures->spanMs / 1000.0);
    state.counters["longest_gap_ms"] = figures->longestGapMs;
    state.counters["frames"] = figures->frames;
    state.counters["span_ms"] = figures->spanMs;
  }
}

// Why the flows cannot run here; empty when they can.
std::string MissingTools(const Desktop& desktop) {
  if (desktop.display.Display().empty()) return "Xvfb is not installed or did not start";
  if (desktop.xdotool.empty()) return "xdotool is not installed";
  if (!desktop.windowManager) return "openbox is not installed";
  return {};
}

bool WritePictures(const TemporaryFolder& pictures) {
  return torq::bench::WritePng(pictures.File("4096x3072.png"), 4096, 3072, 40) &&
         torq::bench::WritePng(pictures.File("8192x8192.png"), 8192, 8192, 120) &&
         torq::bench::WriteJpeg(pictures.File("8192x8192.jpg"), 8192, 8192, 200);
}

}  // namespace

int main(int argc, char** argv) {
  torq::bench::IgnoreXErrors();
  Desktop desktop;
  desktop.demo = BinaryPath("TORQ_BENCH_DEMO", TORQ_DEMO_BINARY);
  desktop.recorder = TORQ_PRESENT_RECORDER;
  desktop.xdotool = FindOnPath("xdotool").value_or("");
  desktop.import = FindOnPath("import").value_or("");
  // The window hands its top band to the desktop and keeps the keyboard focus only where a
  // window manager gives it one, as on a player's desktop.
  if (const std::optional<std::string> openbox = FindOnPath("openbox"); openbox && !desktop.display.Display().empty()) {
    desktop.windowManager.emplace(std::vector<std::string>{*openbox},
                                  std::vector<std::string>{"DISPLAY=" + desktop.display.Display()});
    std::this_thread::sleep_for(milliseconds(500));
  }
  desktop.skipReason = MissingTools(desktop);
  const TemporaryFolder pictures("torq-frame-gap-pictures");
  if (desktop.skipReason.empty() && !WritePictures(pictures)) desktop.skipReason = "the pictures could not be written";
  const std::vector<Flow> flows = Flows(pictures);
  std::vector<FlowRow> rows;
  for (const Flow& flow : flows) {
    OneTimedRun(benchmark::RegisterBenchmark((std::string("FrameGap/") + flow.name).c_str(), RunFlow,
                                             std::cref(desktop), std::cref(flow), std::ref(rows)),
                benchmark::kMillisecond);
  }
  const int code = RunRegisteredBenchmarks(argc, argv);
  PrintTable(rows);
  return code;
}
