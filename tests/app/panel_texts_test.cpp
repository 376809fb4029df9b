// The window's fixed panels hold their texts in the large interface font.
#include <gtest/gtest.h>

#include "app/state_machine.h"
#include "assets/atlas_rects.h"
#include "controller/firmware_update.h"
#include "controller/update_worker.h"
#include "platform/engine/hge_font.h"
#include "tests/support/asset_engine_fixture.h"

namespace torq {
namespace {

class FontAssetTest : public test::AssetEngineTest {};

// The panels have fixed sizes: in a face as wide as the one the fonts once came from, the
// error panel's second line ran 167 pixels out of its box.
TEST_F(FontAssetTest, PanelTextsFitTheirBoxesInTheLargeFont) {
  const auto text = Embedded("myriad_20s.fnt");
  const auto page = Embedded("myriad_20s.png");
  hgeFont large(&engine, text.data(), text.size(), page.data(), page.size());
  ASSERT_TRUE(large.IsValid());
  // The progress panel is 30 pixels wider than its warning picture (rectangle 154) each side.
  const float progressPanel = static_cast<float>(assets::AtlasRects()[154].width + 60);
  struct Case {
    const char* text;
    float boxWidth;
  };
  const Case cases[] = {
      {kUpdateErrorText, 460.0f},  // the error panel; the widest line counts
      {kWriteHeading, progressPanel},
      {kResettingHeading, progressPanel},
  };
  for (const Case& c : cases) EXPECT_LE(large.GetStringWidth(c.text), c.boxWidth) << c.text;
}

}  // namespace
}  // namespace torq
