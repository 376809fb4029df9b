#include "profiles/profile_storage.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "config/reporter.h"
#include "profiles/atomic_file.h"
#include "profiles/profile_file.h"

namespace torq {
namespace {

void ReportError(const Reporter& reporter, const char* text) {
  reporter.ShowError(text);
  reporter.Log("%s", text);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The whole file when it is exactly one profile long; otherwise fewer or more bytes, which
// the parser then refuses. nullopt when it cannot be read at all.
std::optional<std::vector<std::uint8_t>> ReadProfileFile(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  // One byte more than a profile is enough to tell that the size is wrong.
  std::vector<std::uint8_t> bytes(PROFILE_FILE_SIZE + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool LoadProfileFrom(const std::string& path, LiveConfiguration& live, const Reporter& reporter) {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadProfileFile(path);
  if (!bytes) {
    ReportError(reporter, kProfileReadError);
    return false;
  }
  const std::optional<ConfigurationRecord> record = ParseProfile(*bytes);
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
