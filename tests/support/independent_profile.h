// The profile file format written out again from its description, without the program's
// code: magic "BTCP", the checksum high byte first, "EE", then the record image.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace torq::testing {

inline std::vector<std::uint8_t> IndependentProfile(const std::vector<std::uint8_t>& image) {
  unsigned sum = 0;
  for (std::uint8_t byte : image) {
    sum = (sum + byte) & 0xFFFF;
    sum = (sum & 1) != 0 ? (sum >> 1) ^ 0xFACE : sum >> 1;
  }
  sum ^= 0xFACE;
  std::vector<std::uint8_t> file(8 + image.size());
  file[0] = 'B';
  file[1] = 'T';
  file[2] = 'C';
  file[3] = 'P';
  file[4] = static_cast<std::uint8_t>(sum >> 8);
  file[5] = static_cast<std::uint8_t>(sum & 0xFF);
  file[6] = 'E';
  file[7] = 'E';
  std::copy(image.begin(), image.end(), file.begin() + 8);
  return file;
}

}  // namespace torq::testing
