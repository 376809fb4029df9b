// The rectangle table against the sizes the screens draw, and the packing inside the atlas.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/atlas_rects.h"

namespace torq {
namespace {

// Compares the rectangle table with literal sizes and checks its geometry, without loading the
// picture or starting an engine. A SizeRule gives one width and height to a list of rectangle
// indices, and the size test walks the rules one by one. Indices are positions in the table, so
// inserting or removing an entry shifts the later ones and breaks the pairing. Rectangles that no
// rule names, such as 51 to 54, are still covered by the bounds and overlap test.
struct SizeRule {
  std::vector<int> indices;
  int width;
  int height;
};

// Both ends are included: Range(158, 193) gives 36 indices, the last being the final rectangle of
// 194.
std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// Every size a screen relies on, by rectangle.
const std::vector<SizeRule>& SizeRules() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<SizeRule> rules = {
      {Range(0, 35), 54, 54},                              // icon frames, normal and hovered
      {{73, 75, 77, 79, 81, 83, 85, 87, 89, 92}, 54, 54},  // feature icons
      {{36}, 140, 98},
      {{37}, 305, 209},
      {{38, 39, 40}, 129, 43},
      {{41}, 16, 16},
      {{42, 43, 44, 45}, 22, 22},
      {{46}, 270, 220},
      {{47, 48}, 92, 72},
      {{49}, 220, 16},
      {{50, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67}, 27, 30},
      {{69, 70, 71, 72, 91}, 24, 24},
      {{94, 95, 96}, 38, 39},
      {{97, 98, 99}, 67, 51},
      {{100}, 1024, 600},
      {{107, 108, 109, 122, 123, 124, 125, 126, 127}, 23, 23},
      {{110}, 447, 184},
      {{111, 112, 113, 155, 156, 157}, 32, 32},
      {{114}, 60, 60},
      {{115}, 518, 331},
      {{118}, 29, 99},
      {{119, 120, 121}, 30, 30},
      {{131}, 133, 31},
      {{135, 136, 137}, 68, 51},
      {{154}, 447, 114},
      {Range(158, 193), 44, 48},
  };
  return rules;
}

TEST(AtlasTable, HasEveryRectangleOfTheProgram) {
  EXPECT_EQ(assets::AtlasRects().size(), 194u);
  EXPECT_EQ(assets::kAtlasRectCount, 194u);
}

TEST(AtlasTable, SizesAreTheOnesTheScreensDraw) {
  const auto rects = assets::AtlasRects();
  for (const SizeRule& rule : SizeRules()) {
    for (const int index : rule.indices) {
      EXPECT_EQ(rects[index].width, rule.width) << "rectangle " << index;
      EXPECT_EQ(rects[index].height, rule.height) << "rectangle " << index;
    }
  }
  // Feature titles: the page heading leaves room for 97 to 281 pixels of 16 or 17 high.
  for (const int index : {142, 143, 145, 146, 147, 148, 149, 150, 151, 152}) {
    EXPECT_GE(rects[index].width, 97) << "title " << index;
    EXPECT_LE(rects[index].width, 281) << "title " << index;
    EXPECT_TRUE(rects[index].height == 16 || rects[index].height == 17) << "title " << index;
  }
  // These two titles sit exactly on the limits checked above, so the range cannot be narrowed.
  EXPECT_EQ(rects[148].width, 97);   // the shortest title, REMAP
  EXPECT_EQ(rects[145].width, 281);  // the longest, LEFT HANDED MODE
}

TEST(AtlasTable, RectanglesLieInsideTheAtlasWithoutOverlapping) {
  const auto rects = assets::AtlasRects();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const SpriteRect& a = rects[i];
    EXPECT_GT(a.width, 0) << i;
    EXPECT_GT(a.height, 0) << i;
    EXPECT_GE(a.x, 0) << i;
    EXPECT_GE(a.y, 0) << i;
    EXPECT_LE(a.x + a.width, assets::kAtlasWidth) << i;
    EXPECT_LE(a.y + a.height, assets::kAtlasHeight) << i;
    // Starting at i + 1 compares each pair once and never a rectangle with itself.
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const SpriteRect& b = rects[j];
      // One separating axis is enough, and touching edges count as apart: a rectangle at x 0 with
      // width 54 ends where one at x 54 begins.
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << "rectangles " << i << " and " << j << " overlap";
    }
  }
}

}  // namespace
}  // namespace torq
