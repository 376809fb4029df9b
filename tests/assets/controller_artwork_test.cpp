// The pictures the tool sends to the controller: present under their names, in their sizes
// and byte forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/embedded_assets.h"

namespace torq {
namespace {

std::string Name(const char* family, int index, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%02d.%s", family, index, extension);
  return name;
}

int CountDifferent(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  int different = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) different += a[i] != b[i];
  return different;
}

TEST(ControllerArtwork, SlotBackgroundsForEveryIconColour) {
  for (int colour = 0; colour < 18; ++colour) {
    const auto a = assets::Find(Name("slotBackgroundA", colour, "rgba"));
    const auto b = assets::Find(Name("slotBackgroundB", colour, "rgba"));
    ASSERT_EQ(a.size(), 54u * 54 * 4) << colour;
    ASSERT_EQ(b.size(), 54u * 54 * 4) << colour;
    // The centre of a slot is solid: the controller shows it over black.
    EXPECT_EQ(a[(27 * 54 + 27) * 4 + 3], 255) << colour;
    EXPECT_GT(CountDifferent(a, b), 54 * 54) << "colour " << colour << ": A and B look alike";
  }
  EXPECT_TRUE(assets::Find(Name("slotBackgroundA", 18, "rgba")).empty());
}

TEST(ControllerArtwork, FeatureIconsAndModeBadges) {
  for (int feature = 0; feature < 10; ++feature) {
    const auto icon = assets::Find(Name("featureIcon", feature, "rgba"));
    ASSERT_EQ(icon.size(), 54u * 54 * 4) << feature;
    EXPECT_EQ(icon[3], 0) << feature << ": the corner must let the background through";
  }
  for (int badge = 0; badge < 5; ++badge) {
    ASSERT_EQ(assets::Find(Name("modeBadge", badge, "rgba")).size(), 24u * 24 * 4) << badge;
  }
  // Hold modes (badges 3 and 4) are the toggle modes' digits in orange.
  const auto white1 = assets::Find(Name("modeBadge", 0, "rgba"));
  const auto orange1 = assets::Find(Name("modeBadge", 3, "rgba"));
  EXPECT_GT(CountDifferent(white1, orange1), 100);
}

TEST(ControllerArtwork, BannersInControllerFormatForFeaturesThatHaveOne) {
  for (int feature = 0; feature < 10; ++feature) {
    const auto banner = assets::Find(Name("featureBanner", feature, "rgb565"));
    if (feature == 4 || feature == 8) {
      EXPECT_TRUE(banner.empty()) << "Button Remapping and Custom Image have no banner";
      continue;
    }
    ASSERT_EQ(banner.size(), 5104u) << feature;
    // The bottom row is the amber rule: R 0xFF, G 0xB0, B 0 packs to 0xFD80, high byte first.
    const std::size_t bottomMiddle = (21 * 116 + 58) * 2;
    EXPECT_EQ(banner[bottomMiddle], 0xFD) << feature;
    EXPECT_EQ(banner[bottomMiddle + 1], 0x80) << feature;
  }
}

TEST(ControllerArtwork, ComboOverlaysKeepTheTextAreaClear) {
  for (const char* name : {"comboOverlayA.rgba", "comboOverlayB.rgba"}) {
    const auto overlay = assets::Find(name);
    ASSERT_EQ(overlay.size(), 156u * 32 * 4) << name;
    // Text is drawn from (18, 3) and (7, 16) to x 154 before the overlay goes over it.
    for (int y = 4; y < 28; ++y) {
      for (int x = 20; x < 150; ++x) ASSERT_EQ(overlay[(y * 156 + x) * 4 + 3], 0) << name << " at " << x << ", " << y;
    }
  }
  EXPECT_GT(CountDifferent(assets::Find("comboOverlayA.rgba"), assets::Find("comboOverlayB.rgba")), 200);
}

TEST(EmbeddedAssets, NamesAreSortedAndFindable) {
  const auto names = assets::EmbeddedNames();
  ASSERT_FALSE(names.empty());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(names[i - 1], names[i]);
    }
    EXPECT_FALSE(assets::Find(names[i]).empty()) << names[i];
  }
  EXPECT_TRUE(assets::Find("no-such-file").empty());
  EXPECT_TRUE(assets::Find("").empty());
}

}  // namespace
}  // namespace torq
