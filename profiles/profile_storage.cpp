#include "profiles/profile_storage.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/picked_file.h"
#include "profiles/profile_file.h"
#include "status/reporter.h"

namespace torq {
namespace {

Result<void> ReportError(const Reporter& reporter, const char* text) {
  Error error = Error::Because(text);
  ReportProfileError(reporter, error);
  return Fail(std::move(error));
}

}  // namespace

Result<std::vector<std::uint8_t>> ReadProfileFile(const std::string& path) {
  // One byte more than a profile is enough to tell that the size is wrong.
  std::optional<std::vector<std::uint8_t>> bytes = ReadPickedFile(path, PROFILE_FILE_SIZE + 1);
  if (!bytes) return Fail(Error::Because(kProfileReadError));
  return std::move(*bytes);
}

Result<void> WriteProfileFile(const std::string& path, const ProfileBytes& file) {
  if (!ReplaceFileContents(path, file)) return Fail(Error::Because(kProfileSaveError));
  return Success();
}

void ReportProfileError(const Reporter& reporter, const Error& error) {
  reporter.ShowError(error.reason);
  reporter.Log("%s", error.reason.c_str());
}

Result<void> LoadProfileFrom(const std::string& path, LiveConfiguration& live, const Reporter& reporter) {
  const Result<std::vector<std::uint8_t>> bytes = ReadProfileFile(path);
  if (!bytes) {
    ReportProfileError(reporter, bytes.GetError());
    return Fail(bytes.GetError());
  }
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
  Result<void> written = WriteProfileFile(path, BuildProfile(record));
  if (!written) ReportProfileError(reporter, written.GetError());
  return written;
}

}  // namespace torq
