#include "tools/runner/timing_command.h"

#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/headless/headless_engine.h"
#include "tools/runner/command_registry.h"
#include "tools/runner/runner_context.h"
#include "tools/runner/transcript.h"

namespace torq {
namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  Clock::time_point start;
  Clock::time_point frameStart;
  std::int64_t rasterisedBefore = 0;
  std::int64_t rasterisedAtFrame = 0;
  std::int64_t pixelsBefore = 0;
  std::int64_t changedFrames = 0;
  std::chrono::nanoseconds changedTime{0};
  std::int64_t frameCpuStart = 0;
  std::int64_t changedCpu = 0;
};

// CPU time of the calling thread in nanoseconds (what a frame cost the frame thread, which
// other work on the machine does not inflate as it does the wall time); 0 where unknown.
std::int64_t ThreadCpuNanoseconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0) {
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
#endif
  return 0;
}

// What changes from one timed frame to the next: nothing, the pointer between two points,
// or the wheel one step down and one back up.
struct Alternation {
  enum class Kind { kNone, kMouse, kWheel } kind = Kind::kNone;
  int x[2] = {0, 0};
  int y[2] = {0, 0};
};

constexpr const char* kUsage = "takes a frame count, then optionally redraw, paced, and wheel or mouse X1 Y1 X2 Y2";

bool TimeFrames(RunnerContext& context, const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = kUsage;
    return false;
  }
  long long count = 0;
  if (!ParseInteger(words[0], 1, 10'000'000, count)) {
    error = "frame count must be a whole number from 1";
    return false;
  }
  bool redraw = false;
  bool paced = false;
  Alternation alternation;
  for (std::size_t at = 1; at < words.size(); ++at) {
    if (words[at] == "redraw") {
      redraw = true;
    } else if (words[at] == "paced") {
      paced = true;
    } else if (words[at] == "wheel" && alternation.kind == Alternation::Kind::kNone) {
      alternation.kind = Alternation::Kind::kWheel;
    } else if (words[at] == "mouse" && alternation.kind == Alternation::Kind::kNone && at + 4 < words.size()) {
      long long v[4] = {};
      for (int i = 0; i < 4; ++i) {
        if (!ParseInteger(words[at + 1 + static_cast<std::size_t>(i)], 0, 1023, v[i])) {
          error = "mouse takes two points in the window";
          return false;
        }
      }
      alternation.kind = Alternation::Kind::kMouse;
      alternation.x[0] = static_cast<int>(v[0]);
      alternation.y[0] = static_cast<int>(v[1]);
      alternation.x[1] = static_cast<int>(v[2]);
      alternation.y[1] = static_cast<int>(v[3]);
      at += 4;
    } else {
      error = kUsage;
      return false;
    }
  }
  auto timing = std::make_shared<Timing>();
  HeadlessEngine& engine = context.Engine();
  context.Then([timing, &engine] {
    timing->rasterisedBefore = engine.RasterisedScenes();
    timing->pixelsBefore = engine.RasterisedPixels();
    timing->start = Clock::now();
  });
  for (long long i = 0; i < count; ++i) {
    context.Then([timing, &engine, redraw, paced, alternation, i] {
      // Paced frames start on a 60 Hz grid, as the window's do, so that what runs beside
      // the frames (a transfer on the real-time link) moves on between them as it would.
      if (paced) std::this_thread::sleep_until(timing->start + std::chrono::nanoseconds(i * 1'000'000'000LL / 60));
      switch (alternation.kind) {
        case Alternation::Kind::kNone: break;
        case Alternation::Kind::kMouse:
          engine.SetMousePosition(static_cast<float>(alternation.x[i % 2]), static_cast<float>(alternation.y[i % 2]));
          break;
        case Alternation::Kind::kWheel: engine.SetWheel(i % 2 == 0 ? -1 : 1); break;
      }
      // With redraw every frame is rasterised in full, as if the window had just been
      // uncovered.
      if (redraw) engine.Expose();
      timing->rasterisedAtFrame = engine.RasterisedScenes();
      timing->frameCpuStart = ThreadCpuNanoseconds();
      timing->frameStart = Clock::now();
    });
    context.RunFrames(1);
    context.Then([timing, &engine] {
      if (engine.RasterisedScenes() == timing->rasterisedAtFrame) return;
      ++timing->changedFrames;
      timing->changedTime += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timing->frameStart);
      timing->changedCpu += ThreadCpuNanoseconds() - timing->frameCpuStart;
    });
  }
  context.Then([timing, &engine, &context, count, redraw] {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timing->start);
    TranscriptEvent event("frame-time");
    event.Number("frames", count)
        .Number("ns_per_frame", elapsed.count() / count)
        .Number("rasterised", engine.RasterisedScenes() - timing->rasterisedBefore)
        .Number("rasterised_pixels", engine.RasterisedPixels() - timing->pixelsBefore)
        .Number("ns_per_changed_frame",
                timing->changedFrames > 0 ? timing->changedTime.count() / timing->changedFrames : 0)
        .Number("cpu_ns_per_changed_frame", timing->changedFrames > 0 ? timing->changedCpu / timing->changedFrames : 0)
        .Text("mode", redraw ? "redraw" : "as-run");
    context.Log().Add(event);
  });
  return true;
}

}  // namespace

void RegisterTimingCommand(CommandRegistry& registry) { registry.Register("time-frames", TimeFrames); }

}  // namespace torq
