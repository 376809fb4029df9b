// How frame_gap_bench cuts a flow's span out of the recorded presents: from the last present
// at or before the input to the first present of the picture the window settled on.
#include "bench/present_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace torq::bench {
namespace {

// Presents 1 ms apart from t = 1 ms on, with these picture hashes.
std::vector<Present> Pictures(const std::vector<std::uint64_t>& hashes) {
  std::vector<Present> presents;
  for (std::size_t i = 0; i < hashes.size(); ++i)
    presents.push_back({static_cast<long long>(i + 1) * 1'000'000, hashes[i]});
  return presents;
}

TEST(PresentLog, TheSpanEndsWithTheFirstPresentOfTheLastPicture) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> hashes;
    std::size_t first;
    std::size_t expected;
  };
  const Case cases[] = {
      {"nothing changed after the input", {1, 1, 1, 1}, 0, 0},
      {"a change before the input does not count", {1, 2, 2, 2}, 1, 1},
      {"a new picture that stays", {1, 1, 2, 2, 2}, 0, 2},
      {"a panel and back to the first picture", {1, 3, 3, 1, 1}, 0, 3},
      {"the last of several changes", {1, 2, 3, 4, 4}, 0, 3},
      {"a change on the very last present", {1, 1, 1, 5}, 0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstPresentOfLastPicture(Pictures(c.hashes), c.first), c.expected) << c.what;
  }
}

TEST(PresentLog, TheGapsRunFromTheLastPresentBeforeTheInput) {
  // Presents at 10, 26, 43 ms, a blocked frame until 700 ms, then 716 ms.
  const std::vector<Present> presents{
      {10'000'000, 1}, {26'000'000, 1}, {43'000'000, 2}, {700'000'000, 3}, {716'000'000, 3}};
  EXPECT_FALSE(LastPresentAtOrBefore(presents, 9'999'999).has_value());
  EXPECT_EQ(LastPresentAtOrBefore(presents, 26'000'000), 1U);
  const std::optional<std::size_t> first = LastPresentAtOrBefore(presents, 30'000'000);
  ASSERT_EQ(first, 1U);
  const SpanFigures figures = MeasureSpan(presents, FlowSpan{*first, 3, true}, 30'000'000);
  EXPECT_DOUBLE_EQ(figures.longestGapMs, 657.0);
  EXPECT_EQ(figures.frames, 2);
  EXPECT_DOUBLE_EQ(figures.spanMs, 670.0);
}

TEST(PresentLog, ReadsOnlyWholeLinesAndPicksUpTheRestLater) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("torq-present-log-" + std::to_string(::getpid()))).string();
  std::ofstream(path) << "P 1000 00000000000000ff\nR 1500\nP 2000 00000000000000";
  PresentLog log(path);
  log.ReadNew();
  ASSERT_EQ(log.Presents().size(), 1U);
  EXPECT_EQ(log.Presents()[0].pictureHash, 0xFFU);
  EXPECT_TRUE(log.RestedAfter(1000));
  EXPECT_FALSE(log.RestedAfter(1500));
  std::ofstream(path, std::ios::app) << "ab\n";
  log.ReadNew();
  ASSERT_EQ(log.Presents().size(), 2U);
  EXPECT_EQ(log.Presents()[1].ns, 2000);
  EXPECT_EQ(log.Presents()[1].pictureHash, 0xABU);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace torq::bench
