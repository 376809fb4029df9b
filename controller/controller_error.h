// Why a controller operation failed: the stage of the operation it stopped in, with the
// reason, the step under way and the flash address, so that each front end can say what to
// do next in its own words without reading the progress texts back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/result/result.h"

namespace torq {

enum class ControllerStage {
  // Connecting.
  NotFound,   // no controller at the path (or none on the bus)
  Locked,     // another program holds the controller's lock
  NotOpened,  // the system would not open the controller
  NoAnswer,   // it opened but did not answer the connect sequence
  // Writing.
  FirmwareTooOld,   // the record belongs to newer firmware than the controller runs
  Write,            // a transfer of the write failed
  ReadBack,         // the record could not be read back
  ReadBackDiffers,  // the record read back is not the one written
  // Profiles.
  NothingToBackUp,  // the controller's record was refused, so there is nothing to keep
  ProfileRead,      // the profile file could not be read
  ProfileInvalid,   // the file is not a valid profile
  ProfileWrite,     // the profile file could not be written
  // The firmware update.
  ClearIdentity,     // dropping the installed application failed
  AwaitBootProgram,  // the controller did not come back in its boot program
  Reprogram,         // a step of the reprogramming failed
  AwaitRestart,      // the controller did not come back with the new firmware
  WriteDefaults,     // the firmware is in place but the default settings were not written
  VersionCheck,      // the controller reports another version after the update
};

struct ControllerError {
  ControllerStage stage = ControllerStage::Write;
  Error error;

  // The error of stage, for a reason with its step and address.
  [[nodiscard]] static ControllerError At(ControllerStage stage, std::string reason, std::string step = {},
                                          std::optional<std::uint32_t> address = std::nullopt) {
    return ControllerError{stage, Error{std::move(reason), std::move(step), address}};
  }
  [[nodiscard]] const std::string& Reason() const { return error.reason; }
};

template <typename T>
using ControllerResult = Result<T, ControllerError>;

}  // namespace torq
