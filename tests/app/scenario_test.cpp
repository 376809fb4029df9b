// The main screen driven end to end: torq-demo runs a script against the virtual controller
// and dumps the live record after each gesture.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/context_menu.h"
#include "config/configuration_record.h"
#include "platform/engine/headless/headless_engine.h"
#include "tests/app/main_screen_fixture.h"
#include "tests/support/scenario_run.h"

namespace torq {
namespace {

using testing::ReadBytes;

class MainScreenScenario : public testing::ScenarioTest {
 protected:
  MainScreenScenario() { CaptureOutput(); }

  void SetUp() override {
    // The menu's rows are as high as the small font; measure it as the program does.
    HeadlessEngine engine;
    auto font = testing::EmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png");
    lineHeight = static_cast<int>(font->GetHeight());
    menuWidth = 200;
    for (const char* text :
         {"Not active", "Press F1 to toggle feature", "Hold F1 to activate feature", "Press F2 to toggle feature",
          "Hold F2 to activate feature", "Always active", "Adjust icon color", "Load profile", "Save profile",
          "Reset feature to default setting", "Low Recoil", "Rapid Fire", "Context title"}) {
      menuWidth = std::max(menuWidth, static_cast<int>(font->GetStringWidth(text)) + 26);
    }
  }
  // Top of a row's hit band for a menu opened at y = menuTop.
  int RowTop(int menuTop, int row) const {
    static constexpr bool kSeparator[MENU_ROWS] = {false, true,  false, true,  false, false, true,  false, false,
                                                   true,  false, true,  false, true,  false, false, true,  false};
    int y = menuTop;
    for (int r = 0; r < row; ++r) y += kSeparator[r] ? 16 : lineHeight;
    return y;
  }

  int lineHeight = 0;
  int menuWidth = 0;
};

TEST_F(MainScreenScenario, DragMenuModeAndColourBetweenSwatchesReachTheRecord) {
  const int menuX = 510, menuY = 110;
  const int alwaysActiveY = RowTop(menuY, 10) + lineHeight / 2;
  const int colourRowY = RowTop(menuY, 12) + lineHeight / 2;
  int pickerLeft = menuX + menuWidth - 5;
  if (pickerLeft + 296 >= 1019) pickerLeft = 723;
  const int pickerTop = RowTop(menuY, 12) - 4;

  std::ostringstream script;
  script << "controller plug\nframes 40\nexpect-state 5\n"
         // Rapid Fire (entry 2 at (745, 352)) onto slot 3 (at (499, 104)).
         << "mouse 745 352\nframes 1\npress left\nframes 1\nmouse 600 200\nframes 1\nmouse 499 104\nframes 1\n"
         << "release left\nframes 1\ndump-record " << Path("after_drop.bin")
         << "\n"
         // Right press on slot 3, then "Always active".
         << "mouse " << menuX << " " << menuY << "\npress right\nframes 1\nrelease right\nframes 1\n"
         << "mouse 560 " << alwaysActiveY << "\nframes 1\npress left\nframes 1\nrelease left\nframes 2\n"
         << "dump-record " << Path("after_mode.bin")
         << "\n"
         // Again, then a click inside the colour picker left of the first swatch.
         << "mouse " << menuX << " " << menuY << "\npress right\nframes 1\nrelease right\nframes 1\n"
         << "mouse 560 " << colourRowY << "\nframes 1\n"
         << "mouse " << pickerLeft + 2 << " " << pickerTop + 10 << "\nframes 1\npress left\nframes 1\n"
         << "release left\nframes 2\ndump-record " << Path("after_colour.bin") << "\n";
  ASSERT_EQ(Run(script.str()), 0) << Output();

  const auto dropped = ReadBytes(Path("after_drop.bin"));
  const auto moded = ReadBytes(Path("after_mode.bin"));
  const auto coloured = ReadBytes(Path("after_colour.bin"));
  ASSERT_EQ(dropped.size(), CONFIG_RECORD_SIZE);
  ASSERT_EQ(moded.size(), CONFIG_RECORD_SIZE);
  ASSERT_EQ(coloured.size(), CONFIG_RECORD_SIZE);
  ConfigurationRecord record{};
  const std::uint8_t plugged = DefaultRecord().slotMode[3];

  std::copy(dropped.begin(), dropped.end(), record.Bytes().begin());
  EXPECT_EQ(record.slots[3].featureCode, 202);
  EXPECT_EQ(record.slotMode[3], (plugged & 0x90) | 0x10);
  EXPECT_EQ(record.IconColour(3), 0);

  std::copy(moded.begin(), moded.end(), record.Bytes().begin());
  EXPECT_EQ(record.slotMode[3], (((plugged & 0x90) | 0x10) & 0xFB) | 0x13);

  std::copy(coloured.begin(), coloured.end(), record.Bytes().begin());
  EXPECT_EQ(record.IconColour(3), -1);
  EXPECT_EQ(record.slots[3].featureCode, 202);
}

}  // namespace
}  // namespace torq
