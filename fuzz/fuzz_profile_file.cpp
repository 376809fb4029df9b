// Feeds arbitrary bytes to the ".profile" reader: it must neither crash nor read outside the
// file, and a file it accepts must write back to the same bytes (the two "EE" filler bytes
// aside, which a reader ignores).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "profiles/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto record = torq::ParseProfile(std::span<const std::uint8_t>(data, size));
  if (!record) return 0;
  if (size != torq::PROFILE_FILE_SIZE) __builtin_trap();
  const torq::ProfileBytes written = torq::BuildProfile(*record);
  if (std::memcmp(written.data(), data, 6) != 0) __builtin_trap();
  if (std::memcmp(written.data() + torq::PROFILE_HEADER_SIZE, data + torq::PROFILE_HEADER_SIZE,
                  torq::CONFIG_RECORD_SIZE) != 0)
    __builtin_trap();
  return 0;
}
