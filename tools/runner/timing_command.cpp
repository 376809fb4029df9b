#include "tools/runner/timing_command.h"

#include <chrono>
#include <memory>
#include <string>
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
};

// What changes from one timed frame to the next: nothing, the pointer between two points,
// or the wheel one step down and one back up.
struct Alternation {
  enum class Kind { kNone, kMouse, kWheel } kind = Kind::kNone;
  int x[2] = {0, 0};
  int y[2] = {0, 0};
};

bool ParseAlternation(const std::vector<std::string>& words, std::size_t at, Alternation& alternation,
                      std::string& error) {
  if (at == words.size()) return true;
  if (words[at] == "wheel" && words.size() == at + 1) {
    alternation.kind = Alternation::Kind::kWheel;
    return true;
  }
  if (words[at] == "mouse" && words.size() == at + 5) {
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
    return true;
  }
  error = "takes a frame count, optionally redraw, then optionally wheel or mouse X1 Y1 X2 Y2";
  return false;
}

bool TimeFrames(RunnerContext& context, const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "takes a frame count, optionally redraw, then optionally wheel or mouse X1 Y1 X2 Y2";
    return false;
  }
  long long count = 0;
  if (!ParseInteger(words[0], 1, 10'000'000, count)) {
    error = "frame count must be a whole number from 1";
    return false;
  }
  const bool redraw = words.size() >= 2 && words[1] == "redraw";
  Alternation alternation;
  if (!ParseAlternation(words, redraw ? 2 : 1, alternation, error)) return false;
  auto timing = std::make_shared<Timing>();
  HeadlessEngine& engine = context.Engine();
  context.Then([timing, &engine] {
    timing->rasterisedBefore = engine.RasterisedScenes();
    timing->pixelsBefore = engine.RasterisedPixels();
    timing->start = Clock::now();
  });
  for (long long i = 0; i < count; ++i) {
    context.Then([timing, &engine, redraw, alternation, i] {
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
      timing->frameStart = Clock::now();
    });
    context.RunFrames(1);
    context.Then([timing, &engine] {
      if (engine.RasterisedScenes() == timing->rasterisedAtFrame) return;
      ++timing->changedFrames;
      timing->changedTime += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timing->frameStart);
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
        .Text("mode", redraw ? "redraw" : "as-run");
    context.Log().Add(std::move(event));
  });
  return true;
}

}  // namespace

void RegisterTimingCommand(CommandRegistry& registry) { registry.Register("time-frames", TimeFrames); }

}  // namespace torq
