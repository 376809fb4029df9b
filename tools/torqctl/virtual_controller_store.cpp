#include "tools/torqctl/virtual_controller_store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "combos/combo_block.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "platform/files/atomic_file.h"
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

Outcome VirtualControllerStore::Load(const std::string& dir) {
  flashPath_ = FlashPath(dir);
  std::vector<std::uint8_t> flash;
  std::ifstream file(flashPath_, std::ios::binary);
  if (file) {
    flash.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (flash.size() != kVirtualFlashSize) {
      return Outcome::Fail(ExitCode::Failed, "virtual controller: " + flashPath_ + " is not a controller's flash (" +
                                                 std::to_string(flash.size()) + " bytes, not " +
                                                 std::to_string(kVirtualFlashSize) +
                                                 "): remove it or name another folder");
    }
  } else {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
      return Outcome::Fail(ExitCode::Failed,
                           "virtual controller: cannot make the folder " + dir + ": " + error.message());
    }
    flash = NewControllerFlash();
    fresh_ = true;
  }

  transport_ = std::make_shared<VirtualHidTransport>(LinkMode::Instant);
  VirtualControllerOptions options;
  // What the controller runs after a reset follows its flash, as a real one does.
  options.firmwareRule = FirmwareImageRule();
  controller_ = AddControllerWithFlash(*transport_, flash, options);
  if (!controller_ || !controller_->Plug()) {
    return Outcome::Fail(ExitCode::Failed, "virtual controller: cannot set up the controller from " + flashPath_);
  }
  return Outcome::Success();
}

Outcome VirtualControllerStore::Save() const {
  if (!controller_) return Outcome::Success();
  const std::vector<std::uint8_t> flash = ReadWholeFlash(*controller_);
  if (!ReplaceFileContents(flashPath_, flash)) {
    return Outcome::Fail(ExitCode::Failed, "virtual controller: cannot write " + flashPath_ +
                                               ": check that the folder is writable and the disk not full");
  }
  return Outcome::Success();
}

}  // namespace torq::torqctl
