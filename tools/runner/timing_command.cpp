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
  std::int64_t rasterisedBefore = 0;
};

bool TimeFrames(RunnerContext& context, const std::vector<std::string>& words, std::string& error) {
  if (words.empty() || words.size() > 2 || (words.size() == 2 && words[1] != "redraw")) {
    error = "takes a frame count and optionally redraw";
    return false;
  }
  long long count = 0;
  if (!ParseInteger(words[0], 1, 10'000'000, count)) {
    error = "frame count must be a whole number from 1";
    return false;
  }
  const bool redraw = words.size() == 2;
  auto timing = std::make_shared<Timing>();
  HeadlessEngine& engine = context.Engine();
  context.Then([timing, &engine] {
    timing->rasterisedBefore = engine.RasterisedScenes();
    timing->start = Clock::now();
  });
  if (redraw) {
    // Every frame as if the window had just been uncovered: fully rasterised.
    for (long long i = 0; i < count; ++i) {
      context.Then([&engine] { engine.Expose(); });
      context.RunFrames(1);
    }
  } else {
    context.RunFrames(static_cast<int>(count));
  }
  context.Then([timing, &engine, &context, count, redraw] {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timing->start);
    context.Log().Add(TranscriptEvent("frame-time")
                          .Number("frames", count)
                          .Number("ns_per_frame", elapsed.count() / count)
                          .Number("rasterised", engine.RasterisedScenes() - timing->rasterisedBefore)
                          .Text("mode", redraw ? "redraw" : "as-run"));
  });
  return true;
}

}  // namespace

void RegisterTimingCommand(CommandRegistry& registry) { registry.Register("time-frames", TimeFrames); }

}  // namespace torq
