#include "profiles/profile_storage.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/picked_file.h"
#include "profiles/profile_file.h"
#include "status/reporter.h"

namespace torq {
namespace {

Result<void> ReportError(const Reporter& reporter, const char* text) {
  reporter.ShowError(text);
  reporter.Log("%s", text);
  return Fail(Error::Because(text));
}

}  // namespace

Result<void> LoadProfileFrom(const std::string& path, LiveConfiguration& live, const Reporter& reporter) {
  // One byte more than a profile is enough to tell that the size is wrong.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadPickedFile(path, PROFILE_FILE_SIZE + 1);
  if (!bytes) return ReportError(reporter, kProfileReadError);
  return LoadProfileBytes(*bytes, live, reporter);
}

Result<void> LoadProfileBytes(std::span<const std::uint8_t> bytes, LiveConfiguration& live, const Reporter& reporter) {
  std::optional<ConfigurationRecord> record = ParseProfile(bytes);
  if (!record) return ReportError(reporter, kProfileNotValid);
  // A profile is loaded as belonging to the firmware this tool carries, with the fields the
  // controller's next connect checks set, so that the controller accepts it once written;
  // one with a value the record cannot hold is refused like a damaged file.
  std::string fault;
  if (!PrepareOutsideRecord(*record, &fault)) {
    Result<void> refused = ReportError(reporter, kProfileNotValid);
    reporter.Log("Profile refused: %s", fault.c_str());
    return refused;
  }
  live.record = *record;
  live.MarkAllDirty();
  return Success();
}

Result<void> SaveProfileTo(const std::string& path, const ConfigurationRecord& record, const Reporter& reporter) {
  const ProfileBytes file = BuildProfile(record);
  if (!ReplaceFileContents(path, file)) return ReportError(reporter, kProfileSaveError);
  return Success();
}

}  // namespace torq
