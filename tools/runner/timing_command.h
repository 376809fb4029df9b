// time-frames N [redraw]: runs N frames and writes how long they took to the transcript,
// for the frame-cost benchmark.
#pragma once

namespace torq {

class CommandRegistry;

void RegisterTimingCommand(CommandRegistry& registry);

}  // namespace torq
