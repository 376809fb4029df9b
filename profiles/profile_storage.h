// Loading a profile file into the live record and saving the live record as one: the parts
// of the profile commands after the file chooser. Both show and log their own failures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/configuration_record.h"
#include "platform/result/result.h"
#include "profiles/profile_file.h"

namespace torq {

class Reporter;

// Dialog settings shared by load and save.
inline constexpr const char* kProfileFilter = "Controller Profiles|*.profile||";
inline constexpr const char* kProfileExtension = "profile";

// The texts the commands show (and log).
inline constexpr const char* kProfileSaveError = "SAVE COMPLETE PROFILE\n \nWRITE ERROR";
inline constexpr const char* kProfileReadError = "LOAD COMPLETE PROFILE\n \nREAD ERROR";
inline constexpr const char* kProfileNotValid = "Profile data is not valid!";

// Replaces the live record with the profile at path (stamped with the carried firmware
// version) and marks everything for upload; leaves it alone when the file cannot be read or
// is not a valid profile. The error's reason is the text shown.
[[nodiscard]] Result<void> LoadProfileFrom(const std::string& path, LiveConfiguration& live, const Reporter& reporter);
// The same for a profile already read (from standard input, say).
[[nodiscard]] Result<void> LoadProfileBytes(std::span<const std::uint8_t> bytes, LiveConfiguration& live,
                                            const Reporter& reporter);
// Saves record as a profile at path, replacing the file whole or not at all.
[[nodiscard]] Result<void> SaveProfileTo(const std::string& path, const ConfigurationRecord& record,
                                         const Reporter& reporter);

// The file halves of the two above, for a thread that is not the window's: they show and log
// nothing and touch no record; a failure's reason is the text to show (ReportProfileError).
// The bytes read are at most one more than a profile, enough to tell a wrong size.
[[nodiscard]] Result<std::vector<std::uint8_t>> ReadProfileFile(const std::string& path);
[[nodiscard]] Result<void> WriteProfileFile(const std::string& path, const ProfileBytes& file);
// Shows and logs the reason of a failed load or save, as the commands do.
void ReportProfileError(const Reporter& reporter, const Error& error);

}  // namespace torq
