// The questions asked before an operation that changes the controller for good, in the
// window's boxes and at torqctl's prompt alike.
#pragma once

namespace torq {

inline constexpr const char* kFirmwareQuestion =
    "The firmware version on your controller is out of date\n \nWould you like to upgrade it now?\n \n";
inline constexpr const char* kResetAllQuestion = "Reset Profile Data To Default Setting?";

}  // namespace torq
