#include "profiles/profile_storage.h"

#include <cstring>
#include <optional>
#include <vector>

#include "config/reporter.h"
#include "platform/files/atomic_file.h"
#include "platform/files/picked_file.h"
#include "profiles/profile_file.h"

namespace torq {
namespace {

void ReportError(const Reporter& reporter, const char* text) {
  reporter.ShowError(text);
  reporter.Log("%s", text);
}

}  // namespace

bool LoadProfileFrom(const std::string& path, LiveConfiguration& live, const Reporter& reporter) {
  // One byte more than a profile is enough to tell that the size is wrong.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadPickedFile(path, PROFILE_FILE_SIZE + 1);
  if (!bytes) {
    ReportError(reporter, kProfileReadError);
    return false;
  }
  return LoadProfileBytes(*bytes, live, reporter);
}

bool LoadProfileBytes(std::span<const std::uint8_t> bytes, LiveConfiguration& live, const Reporter& reporter) {
  const std::optional<ConfigurationRecord> record = ParseProfile(bytes);
  if (!record) {
    ReportError(reporter, kProfileNotValid);
    return false;
  }
  live.record = *record;
  // A profile is loaded as belonging to the firmware this tool carries, so that the
  // controller accepts it once written.
  live.record.SetFirmwareVersion(REQUIRED_FIRMWARE_VERSION);
  live.MarkAllDirty();
  return true;
}

bool SaveProfileTo(const std::string& path, const ConfigurationRecord& record, const Reporter& reporter) {
  const ProfileBytes file = BuildProfile(record);
  if (!ReplaceFileContents(path, file)) {
    ReportError(reporter, kProfileSaveError);
    return false;
  }
  return true;
}

}  // namespace torq
