// Whether a controller is present, and bringing a newly present one into use.
//
// At start-up the shell registers for HID arrival and removal notifications and calls
// WriteRadioState without a path to pick up a controller that is already plugged in; the
// window-message hook then passes each arrival (with its upper-cased device path) and each
// removal here. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "device/controller_lock.h"
#include "platform/engine/engine.h"

namespace torq {

struct HidDevice;

// Registers the main window for HID arrival and removal notifications: the current HID
// transport starts posting them to the engine (the real backend's udev monitor), and the
// engine hands them to the window-message hook between frames. Logs "Notification failure"
// and returns false when there is no transport or engine, or the transport cannot watch.
[[nodiscard]] bool RegisterControllerNotifications(WindowHandle window);

// The connect sequence: opens the controller at path (nullptr: the first one found),
// reads its firmware version and its configuration, checks for the firmware marker and
// an out-of-date version, and starts the main screen's fade-in.
void WriteRadioState(const char* path);

// Set when the last connect found the controller held by another program (its lock, see
// device/controller_lock.h) and left it alone; empty otherwise.
[[nodiscard]] std::optional<LockHolder> ConnectionRefusedBy();

// Starts the fade-in after a successful connect (nothing during a firmware update).
void ControllerArrived();

// The removal sequence: closes the controller, clears the connection flags and, outside
// the waiting and firmware states, fades the main screen out (warning about unsaved edits).
void ControllerRemoved();

// The controller of the current connection (also published as ActiveHidDevice()).
[[nodiscard]] std::shared_ptr<HidDevice> ConnectedDevice();

// The pause between reading the firmware version and reading the record. The product
// sleeps on the controller link's clock; tests may install another.
using ConnectionPause = std::function<void(int ms)>;
void SetConnectionPause(ConnectionPause pause);
inline constexpr int kVersionReadPauseMs = 250;

// Forgets the current device and the pause (tests).
void ResetConnection();

// Texts of the connect sequence.
inline constexpr const char* kRadioStateFailBox = "WriteRadioState : FAIL";
inline constexpr int kRequiredFirmwareDecimal = 563;

}  // namespace torq
