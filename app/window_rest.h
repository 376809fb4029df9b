// Whether the window rests: the waiting screen or the main screen, with no editor page, no
// slot menu, no write and no firmware update under way or about to start. A question that
// can end the program, or change what the screen holds (the newer-version question, the
// restore of a cut-off write), waits for such a frame, so that it never lands in the middle
// of something that must run to its end.
#pragma once

namespace torq {

struct Program;

[[nodiscard]] bool WindowAtRest(const Program& program);

}  // namespace torq
