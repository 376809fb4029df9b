/*
 * Moves whole files through binary streams, so no newline translation can change a byte.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace torq::testing {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open or write leaves the stream's fail state set, so this last check reports either
  // one.
  return static_cast<bool>(out.flush());
}

}  // namespace torq::testing
