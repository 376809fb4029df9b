// Packing the same rendered pictures again gives the embedded atlas byte for byte: the
// packer and the PNG writer depend on nothing but their inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/embedded_assets.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace torq {
namespace {

using testing::ReadBytes;

TEST(AssetRebuild, PackingAgainGivesTheSameAtlasAndTable) {
  const testing::TempDir folder("torq-assets-rebuild");
  const std::filesystem::path& dir = folder.path();
  std::vector<std::vector<std::uint8_t>> pictures;
  std::vector<std::vector<std::uint8_t>> tables;
  for (int run = 0; run < 2; ++run) {
    const auto png = dir / ("atlas" + std::to_string(run) + ".png");
    const auto table = dir / ("rects" + std::to_string(run) + ".cpp");
    const std::string command = std::string("'") + TORQ_ASSETC_BINARY + "' atlas '" + TORQ_ATLAS_MANIFEST + "' '" +
                                TORQ_ATLAS_RENDERED_DIR + "' '" + png.string() + "' '" + table.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    pictures.push_back(ReadBytes(png));
    tables.push_back(ReadBytes(table));
  }
  ASSERT_FALSE(pictures[0].empty());
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_EQ(tables[0], tables[1]);
  const auto embedded = assets::Find("atlas.png");
  EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), pictures[0].begin(), pictures[0].end()));
}

// A broken manifest or a picture of the wrong size stops the build with a message instead of
// packing a wrong atlas.
TEST(AssetRebuild, BadManifestsAreRefused) {
  struct Case {
    const char* what;
    const char* manifest;
  };
  const Case cases[] = {
      {"index out of order", "1 54 54 frame\n"},
      {"size missing", "0 54\n"},
      {"zero size", "0 0 54 frame\n"},
      {"larger than the atlas", "0 4096 54 frame\n"},
      {"rendered picture of another size", "0 55 54 frame\n"},
  };
  const testing::TempDir folder("torq-assets-bad");
  const std::filesystem::path& dir = folder.path();
  // Rectangle 0 of the real atlas is 54 x 54.
  std::filesystem::copy_file(std::string(TORQ_ATLAS_RENDERED_DIR) + "/0.png", dir / "0.png");
  for (const Case& c : cases) {
    std::ofstream(dir / "manifest.txt") << c.manifest;
    const std::string command = std::string("'") + TORQ_ASSETC_BINARY + "' atlas '" + (dir / "manifest.txt").string() +
                                "' '" + dir.string() + "' '" + (dir / "out.png").string() + "' '" +
                                (dir / "out.cpp").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cpp")) << c.what;
  }
}

}  // namespace
}  // namespace torq
