// The main screen's fade when a controller comes and goes. The program installs it as the
// connection's arrival and removal events; the state machine steps the tween once a frame
// and moves on when it ends.
#pragma once

namespace torq {

class EditorHost;
class MainScreen;
class StateRequests;
struct Tween;
struct LiveConfiguration;
struct ShellState;

class ControllerFade {
 public:
  // shell: the state a fade starts from, the firmware update's flags and progress a fade in
  // clears, and the dialogs and log that warn of lost edits. tween is the state machine's,
  // which steps it. The main screen's buttons and gestures and an open page go with the
  // controller.
  ControllerFade(ShellState& shell, const LiveConfiguration& live, Tween& tween, MainScreen& mainScreen,
                 EditorHost& editorHost, StateRequests& requests);

  // The controller is open: enable the action panel and fade the screen in over 30 frames
  // (STATE_CONTROLLER_TWEEN_IN). Whether there are unsaved changes the connection has
  // decided (a record read as it is has none; defaults that replaced an invalid one, or a
  // journal put back, have). Not started during a firmware update (STATE_FIRMWARE_INITIALISE
  // and after), except once an update in STATE_FIRMWARE_UPDATE has failed: the controller
  // that comes back then is taken into use as any other, and the update's flags are cleared.
  void BeginFadeIn();

  // The controller left: dim the action panel, warn when edits were not written, and fade
  // the screen out (STATE_CONTROLLER_TWEEN_OUT). Not started while waiting for a controller
  // (STATE_WAITING) or during a firmware update (STATE_FIRMWARE_INITIALISE and after).
  void BeginFadeOut();

 private:
  ShellState& shell_;
  const LiveConfiguration& live_;
  Tween& tween_;
  MainScreen& mainScreen_;
  EditorHost& editorHost_;
  StateRequests& requests_;
};

inline constexpr const char* kUpdatesLostWarning = "WARNING : CONTROLLER UPDATES LOST!";
inline constexpr int kFadeSteps = 30;

}  // namespace torq
