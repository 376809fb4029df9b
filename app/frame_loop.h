// The two functions the engine calls: the frame function (controller arrivals and removals,
// prompts, pointer sampling, the state update, dragging the window) and the render function.
#pragma once

#include <cstdint>

#include "app/shell_state.h"
#include "controller/confirmation_texts.h"
#include "platform/hid/device_change_queue.h"

namespace torq {

// Kept between frames to drag the borderless window by its top band.
struct WindowDrag {
  // The desktop moves the window by its band (Engine::Window_SetDragArea); the frame
  // function then leaves it alone.
  bool desktopMoves = false;
  int startLeft = 0;
  int startTop = 0;
  int startCursorX = 0;
  int startCursorY = 0;
  int prevButtons = 0;
  int prevCursorX = 0;
  int prevCursorY = 0;
};

// The search for a controller that is already plugged in waits until the window has shown
// its first picture, so that a controller on a slow link never keeps the window black.
enum class FirstControllerSearch {
  None,             // made, or never asked for
  AfterFirstFrame,  // start-up asked for it; the first picture is not out yet
  Due,              // the next frame makes it
};

struct Program;

// The pointer of this frame: all zero when it is outside the window.
[[nodiscard]] MouseSample SampleMouse(Engine& engine);

// One frame; true ends the program.
[[nodiscard]] bool FrameFunction(Program& program);
// One frame's drawing; always false. After it, when nothing on the screen moves by itself (a
// resting state: the waiting screen, the main screen or an editor page; no worker, fade,
// prompt, first search, tooltip or list-help countdown, no button held), it lets the
// window wait for the next input instead of running the next frame on time
// (Engine::System_AllowIdleWait, at most 500 ms).
bool RenderFunction(Program& program);
// What the controller worker leaves for this frame.
enum class JobFrame {
  Free,        // nothing keeps the frame
  Waiting,     // a connect or a record-only write is under way: the frame only draws
  EndProgram,  // the record-only write failed and its box was shown
};

// The events the controller worker posted, then the end of its job once it has one.
[[nodiscard]] JobFrame TakeControllerJobEnd(Program& program);

// One device arrival or removal, as the frame takes it from program.deviceChanges.
void HandleDeviceChange(Program& program, const DeviceChange& change);

// The line logged when opening the download page failed with this shell result, or nullptr
// when the result logs nothing. The line has one %s for the address.
[[nodiscard]] const char* ShellErrorLine(int shellResult);

inline constexpr const char* kNewerVersionQuestion =
    "A newer version of this software is available online\n \nWould you like to download it now?\n \n";
inline constexpr const char* kMustUpgradeApp =
    "You must upgrade to the latest version of the app to ensure you have\nthe latest firmware upgrades for your "
    "controller.";
inline constexpr const char* kMustUpgradeFirmware =
    "You must upgrade to the latest version of the firmware for your\ncontroller to be able to use this software\n \n";
inline constexpr const char* kRecordWriteFailed =
    "An error occurred when updating your controller\nplease remove your controller and restart the application\n";

}  // namespace torq
