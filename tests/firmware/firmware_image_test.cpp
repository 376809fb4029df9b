/*
 * Checks the firmware image the program carries and the generator that builds one for a given
 * version. The carried image is checked in detail, and against the generator's result, only when
 * its body starts with our descriptor; the generator's own checks run either way. Copies of a
 * generated image are then damaged, one spot at a time, to show that a version is read only from
 * an intact area.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device/crc32.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"

namespace torq {
namespace {

// A build with TORQ_FIRMWARE_IMAGE carries another maker's body, without our descriptor.
bool CarriesOwnImage() { return std::memcmp(FirmwareImage().data() + 16, APPLICATION_MAGIC, 4) == 0; }

TEST(FirmwareImage, CarriedImageHasHeaderAndVersion) {
  const auto image = FirmwareImage();
  ASSERT_EQ(image.size(), 65536u);
  EXPECT_EQ(std::memcmp(image.data(), "QUARN_DFU", 9), 0);
  if (!CarriesOwnImage()) GTEST_SKIP() << "built with another firmware image";
  EXPECT_EQ(std::memcmp(image.data(), "QUARN_DFU\0\0\0\0\0\0\0", 16), 0);
  EXPECT_TRUE(IsFirmwareHeader(image.first(16)));
  EXPECT_EQ(InstalledApplicationVersion(image), std::optional<std::uint16_t>(0x0233));
  // 65536 bytes less the 16 of the header leave 65520, which is 4095 blocks of 16.
  EXPECT_EQ(FIRMWARE_BODY_LENGTH / 16, 4095u);
}

TEST(FirmwareImage, GeneratorIsDeterministic) {
  const FirmwareImageBytes first = BuildFirmwareImage(0x0233);
  const FirmwareImageBytes second = BuildFirmwareImage(0x0233);
  EXPECT_EQ(first, second);
  if (CarriesOwnImage()) {
    const auto carried = FirmwareImage();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), carried.begin()));
  }
  const FirmwareImageBytes older = BuildFirmwareImage(0x0232);
  EXPECT_EQ(InstalledApplicationVersion(older), std::optional<std::uint16_t>(0x0232));
}

TEST(FirmwareImage, DamagedAreaIsNotRunnable) {
  FirmwareImageBytes area = BuildFirmwareImage(0x0233);
  FirmwareImageBytes noHeader = area;
  std::memset(noHeader.data(), 0, 16);  // what clearing the identity leaves
  EXPECT_FALSE(InstalledApplicationVersion(noHeader).has_value());
  FirmwareImageBytes erasedHeader = area;
  std::memset(erasedHeader.data(), 0xFF, 16);  // an update stopped before its header
  EXPECT_FALSE(InstalledApplicationVersion(erasedHeader).has_value());
  FirmwareImageBytes flipped = area;
  // Offset 40000 lies far behind the header, which still matches, so a check of the header alone
  // would let this area through.
  flipped[40000] ^= 0x01;  // one bit of the program
  EXPECT_FALSE(InstalledApplicationVersion(flipped).has_value());
  FirmwareImageBytes lastByte = area;
  lastByte[65535] = 0x00;  // the erased tail counts too
  EXPECT_FALSE(InstalledApplicationVersion(lastByte).has_value());
}

}  // namespace
}  // namespace torq
