#include "tools/torqctl/virtual_controller_store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "combos/combo_block.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "platform/log/log_text.h"
#include "sim/firmware_image_rule.h"
#include "sim/saved_flash_controller.h"
#include "sim/virtual_controller.h"

namespace torq::torqctl {
namespace {

// A controller as it leaves the factory with this tool's firmware: erased flash with the
// carried image in its application area and an empty combo block. The record is written
// by the session through the tool's own record write.
std::vector<std::uint8_t> NewControllerFlash() {
  std::vector<std::uint8_t> flash(kVirtualFlashSize, 0xFF);
  const auto image = FirmwareImage();
  std::copy(image.begin(), image.end(), flash.begin() + FIRMWARE_FLASH_ADDRESS);
  std::fill_n(flash.begin() + COMBO_BLOCK_ADDRESS, COMBO_BLOCK_SIZE, std::uint8_t{0});
  return flash;
}

}  // namespace

std::string VirtualControllerStore::FlashPath(const std::string& dir) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(dir, error);
  if (error) folder = dir;
  return (folder.lexically_normal() / kVirtualFlashFileName).string();
}

Outcome VirtualControllerStore::Load(const std::string& dir, const std::string& programName) {
  flashPath_ = FlashPath(dir);
  const std::string shown = MaskedForLog(flashPath_);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    return Outcome::Fail(ExitCode::Failed,
                         "virtual controller: cannot make the folder " + MaskedForLog(dir) + ": " + error.message());
  }
  switch (file_.Open(flashPath_)) {
    case FileOutcome::Done: break;
    case FileOutcome::NotRegular: {
      std::error_code ignored;
      const auto type = std::filesystem::symlink_status(flashPath_, ignored).type();
      const char* what = type == std::filesystem::file_type::symlink     ? "a link"
                         : type == std::filesystem::file_type::directory ? "a folder"
                         : type == std::filesystem::file_type::fifo      ? "a named pipe"
                                                                         : "not a regular file";
      return Outcome::Fail(ExitCode::Failed, "virtual controller: " + shown + " is " + what +
                                                 ", not a controller's flash: remove it or name another folder");
    }
    default:
      return Outcome::Fail(ExitCode::Failed, "virtual controller: cannot open " + shown + ": " + std::strerror(errno) +
                                                 ": check the folder's permissions");
  }
  // One program at a time on this controller, by a lock on the file itself.
  if (const FileOutcome locked = file_.Lock(); locked != FileOutcome::Done) {
    if (locked == FileOutcome::Busy) {
      return Outcome::Fail(ExitCode::Busy, "virtual controller " + MaskedForLog(dir) + " is in use by " +
                                               DescribeLockHolder(HolderNote::Read(flashPath_)) +
                                               ": wait for it to finish and try again");
    }
    return Outcome::Fail(ExitCode::Failed, "virtual controller: cannot lock " + shown + ": " + std::strerror(errno));
  }
  note_ = HolderNote::Write(flashPath_, programName);

  std::vector<std::uint8_t> flash;
  const std::int64_t size = file_.Size();
  if (size == 0) {
    // Just made: a new controller.
    flash = NewControllerFlash();
    fresh_ = true;
  } else if (file_.Read(flash) != FileOutcome::Done) {
    return Outcome::Fail(ExitCode::Failed, "virtual controller: " + shown + " is not a controller's flash (" +
                                               std::to_string(size) + " bytes, not " +
                                               std::to_string(kVirtualFlashSize) +
                                               "): remove it or name another folder");
  }

  transport_ = std::make_shared<VirtualHidTransport>(LinkMode::Instant);
  VirtualControllerOptions options;
  // What the controller runs after a reset follows its flash, as a real one does.
  options.firmwareRule = FirmwareImageRule();
  controller_ = AddControllerWithFlash(*transport_, flash, options);
  if (!controller_ || !file_.Follow(*controller_) || !controller_->Plug()) {
    return Outcome::Fail(ExitCode::Failed, "virtual controller: cannot set up the controller from " + shown);
  }
  return Outcome::Success();
}

Outcome VirtualControllerStore::Save() const {
  if (!controller_) return Outcome::Success();
  // Every change is in the file already; once more whole, and to the disk.
  if (!file_.WriteWhole(ReadWholeFlash(*controller_))) {
    return Outcome::Fail(ExitCode::Failed, "virtual controller: cannot write " + MaskedForLog(flashPath_) +
                                               ": check that the folder is writable and the disk not full");
  }
  return Outcome::Success();
}

}  // namespace torq::torqctl
