// The main screen's fade when a controller comes and goes. The program installs them as
// the connection's arrival and removal events; the state machine steps the tween once a
// frame and moves on when it ends.
#pragma once

namespace torq {

struct Program;

// The controller is open: enable the action panel, forget unsaved changes (the record was
// just read from the controller) and fade the screen in over 30 frames (STATE_CONTROLLER_TWEEN_IN).
// Not started during a firmware update (STATE_FIRMWARE_INITIALISE and after).
void BeginControllerFadeIn(Program& program);

// The controller left: dim the action panel, warn when edits were not written, and fade the
// screen out (STATE_CONTROLLER_TWEEN_OUT). Not started while waiting for a controller
// (STATE_WAITING) or during a firmware update (STATE_FIRMWARE_INITIALISE and after).
void BeginControllerFadeOut(Program& program);

inline constexpr const char* kUpdatesLostWarning = "WARNING : CONTROLLER UPDATES LOST!";
inline constexpr int kFadeSteps = 30;

}  // namespace torq
