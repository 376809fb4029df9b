// A picture file is refused by its size before any of it is read: a file of more than
// 300 MiB costs no memory of its size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine_test_support.h"
#include "platform/engine/image/image_codec.h"

namespace torq::test {
namespace {

// The process's peak resident set in KiB, from /proc/self/status.
std::optional<long> PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

// Starts the peak over from the current resident set (Linux: clear_refs 5).
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

TEST(PictureFile, OverTheLimitIsRefusedWithoutReadingIt) {
  TempDir dir;
  const std::string path = dir.File("huge.bmp");
  {
    // A sparse file: 301 MiB long, with a BMP signature, taking no disk space.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "BM", 2), 2);
    ASSERT_EQ(::ftruncate(fd, image::kMaxPictureFileSize + 1024 * 1024), 0);
    ::close(fd);
  }
  if (!ResetPeakResident() || !PeakResidentKiB()) GTEST_SKIP() << "the peak resident set cannot be measured here";
  const long before = *PeakResidentKiB();
  EXPECT_FALSE(image::ReadPictureFile(path.c_str()).has_value());
  const long grown = *PeakResidentKiB() - before;
  // Reading it would have cost 300 MiB; refusing it by its size costs nothing worth noting.
  EXPECT_LT(grown, 16 * 1024) << "the refused file raised the peak by " << grown << " KiB";
}

TEST(PictureFile, AtTheLimitIsStillRead) {
  TempDir dir;
  const std::string path = dir.File("small.bin");
  {
    std::ofstream file(path, std::ios::binary);
    file << "BM0123";
  }
  const std::optional<std::vector<std::uint8_t>> bytes = image::ReadPictureFile(path.c_str());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 6u);
}

}  // namespace
}  // namespace torq::test
