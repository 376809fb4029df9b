// The main screen's fade when a controller comes and goes. The program installs them as
// the connection's arrival and removal events; the state machine steps the tween once a
// frame and moves on when it ends.
#pragma once

namespace torq {

struct Program;

// The controller is open: enable the action panel and fade the screen in over 30 frames
// (STATE_CONTROLLER_TWEEN_IN). Whether there are unsaved changes the connection has decided
// (a record read as it is has none; defaults that replaced an invalid one, or a journal
// put back, have). Not started during a firmware update (STATE_FIRMWARE_INITIALISE and
// after), except once an update in STATE_FIRMWARE_UPDATE has failed: the controller that
// comes back then is taken into use as any other, and the update's flags are cleared.
void BeginControllerFadeIn(Program& program);

// The controller left: dim the action panel, warn when edits were not written, and fade the
// screen out (STATE_CONTROLLER_TWEEN_OUT). Not started while waiting for a controller
// (STATE_WAITING) or during a firmware update (STATE_FIRMWARE_INITIALISE and after).
void BeginControllerFadeOut(Program& program);

inline constexpr const char* kUpdatesLostWarning = "WARNING : CONTROLLER UPDATES LOST!";
inline constexpr int kFadeSteps = 30;

}  // namespace torq
