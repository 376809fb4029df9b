// The application state machine: which part of the screen takes the pointer in each state,
// the timed fade of the main screen, and the waiting states of writes and firmware updates.
//
// The frame function runs UpdateAppState() once a frame; the render function runs
// RenderAppState() between Gfx_BeginScene and Gfx_EndScene.
#pragma once

#include <cstdint>

#include "app/pointer_hold.h"
#include "app/shell_state.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "ui/tween.h"

namespace torq {

// The pointer bookkeeping (app/pointer_hold.h) is the part the screens update.
struct StateMachine : PointerHold {
  // How far the main screen is faded out: 0 fully shown, 1 fully hidden.
  double fadeLevel = 1.0;
  Tween controllerTween;
  // Set when the context menu closes: the press that closed it must not reach anything.
  bool swallowUntilRelease = false;
};

struct Program;

// What the screens, the frame function and the connection ask of the state machine. The
// state is changed here and by the machine's own update, nowhere else.
enum class StateRequest {
  ShowConnectPanel,       // the main screen was built: wait for a controller
  FadeIn,                 // a controller was opened
  FadeOut,                // the controller left
  OpenPage,               // a slot's editor page opens
  ClosePage,              // the page was confirmed or cancelled (or never opened)
  Write,                  // write the pending changes with the full update
  RecordOnlyWrite,        // write the record alone, in the next frame
  RecordOnlyWriteDone,    // that write succeeded
  FirmwareUpdate,         // the player agreed to update the firmware
  FirmwareWorkerStarted,  // a connect started the update on a controller back in its boot program
};

// Carries out request on shell's state (and the state a write returns to).
void RequestState(ShellState& shell, StateRequest request);

// Results of the state update: end the program, or whether the screen took the pointer
// this frame (a free pointer may drag the window by its top band).
enum StateUpdate : int {
  kUpdateQuit = -1,
  kUpdatePointerFree = 0,
  kUpdatePointerTaken = 1,
};

// The result for a frame that ends with the pointer taken (1) or free (0) as the
// machine's pointerTaken says, or with the program ending.
[[nodiscard]] inline StateUpdate PointerUpdate(bool quit, int pointerTaken) {
  if (quit) return kUpdateQuit;
  return pointerTaken != 0 ? kUpdatePointerTaken : kUpdatePointerFree;
}

// The one event code of this frame for the panels: press while a button is held, else
// release after held buttons or move. With `withWheel` (the editor pages only) a wheel
// turn adds UI_EVENT_WHEEL_UP / UI_EVENT_WHEEL_DOWN to a move or a release.
[[nodiscard]] std::int32_t InputEventCode(int buttons, int previousButtons, int wheel, bool withWheel);

// The opacity every fading drawing uses: 255 - trunc(255 * fadeLevel).
[[nodiscard]] int FadeOpacity(double fadeLevel);

// One frame of the state update; reads program.shell.mouse. Returns kUpdateQuit to end the
// program, kUpdatePointerTaken when the screen took the pointer, else kUpdatePointerFree.
[[nodiscard]] StateUpdate UpdateAppState(Program& program);

// The per-state drawing of one frame.
void RenderAppState(Program& program);

// The texts the state machine shows.
inline constexpr const char* kUpdatedNotice = "Your controller had been updated to the latest version.\n \n";
inline constexpr const char* kUpdateErrorText =
    "An error occurred when updating your controller\nplease contact customer services to inform them of the "
    "problem\n \n";

}  // namespace torq
