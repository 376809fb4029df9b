#include "sim/flash_file.h"

#include "sim/saved_flash_controller.h"
#include "sim/virtual_controller.h"

namespace torq {

FileOutcome FlashFile::Open(const std::string& path) {
  file_.reset();
  RegularFile file;
  const FileOutcome opened = OpenRegularFile(path, FileAccess::CreateOrOpen, file);
  if (opened == FileOutcome::Done) file_ = std::make_shared<RegularFile>(std::move(file));
  return opened;
}

FileOutcome FlashFile::Lock() const { return file_ ? file_->TryLock() : FileOutcome::Failed; }

std::int64_t FlashFile::Size() const { return file_ ? file_->Size() : -1; }

FileOutcome FlashFile::Read(std::vector<std::uint8_t>& flash) const {
  if (!file_) return FileOutcome::Failed;
  // The size is checked before anything is read: a file of the wrong size is no flash.
  if (file_->Size() != static_cast<std::int64_t>(kVirtualFlashSize)) return FileOutcome::TooLarge;
  return file_->ReadAll(kVirtualFlashSize, flash);
}

bool FlashFile::WriteWhole(std::span<const std::uint8_t> flash) const {
  return file_ && file_->Resize(flash.size()) && file_->WriteAt(0, flash) && file_->Sync();
}

bool FlashFile::Follow(VirtualController& controller) const {
  if (!file_ || !WriteWhole(ReadWholeFlash(controller))) return false;
  // The file stays open for as long as the controller reports to it.
  controller.SetFlashObserver([file = file_](std::uint32_t address, std::span<const std::uint8_t> bytes) {
    (void)file->WriteAt(address, bytes);
  });
  return true;
}

void FlashFile::Detach(VirtualController& controller) { controller.SetFlashObserver({}); }

}  // namespace torq
