// Whole files as bytes, for tests that compare what a program wrote with what it should.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace torq::testing {

// The whole file, empty when it cannot be read.
[[nodiscard]] std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// Replaces the file with `bytes`; false when it cannot be written.
[[nodiscard]] bool WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace torq::testing
