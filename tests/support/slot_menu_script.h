// Script lines that open the fourth slot's menu on the main screen and click one of its rows, for
// the end-to-end tests that reach the menu's commands through the scenario runner.
#pragma once

#include <sstream>
#include <string>

#include "platform/engine/headless/headless_engine.h"
#include "tests/support/embedded_font.h"

namespace torq::testing {

class SlotMenuScript {
 public:
  // The menu's rows are as high as the small font.
  SlotMenuScript() {
    HeadlessEngine engine;
    lineHeight_ = static_cast<int>(EmbeddedFont(engine, "myriad_16s.fnt", "myriad_16s.png")->GetHeight());
  }

  // The middle of a menu row's hit band, for a menu opened at y = menuTop: rows 1, 3, 6, 9,
  // 11, 13 and 16 are 16-pixel separators, the others one line high.
  [[nodiscard]] int RowMiddle(int menuTop, int row) const {
    static constexpr bool kSeparator[18] = {false, true,  false, true,  false, false, true,  false, false,
                                            true,  false, true,  false, true,  false, false, true,  false};
    int y = menuTop;
    for (int r = 0; r < row; ++r) y += kSeparator[r] ? 16 : lineHeight_;
    return y + lineHeight_ / 2;
  }

  // Opens the fourth slot's menu and clicks a row; a file chooser it opens is answered with `file`.
  [[nodiscard]] std::string Click(int row, const std::string& file = {}) const {
    std::ostringstream lines;
    lines << "mouse " << kMenuX << " " << kMenuY << "\npress right\nframes 1\nrelease right\nframes 1\n"
          << "mouse 560 " << RowMiddle(kMenuY, row) << "\nframes 1\n";
    if (!file.empty()) lines << "choose-file " << file << "\n";
    lines << "press left\nframes 1\nrelease left\nframes 2\n";
    return lines.str();
  }

  static constexpr int kMenuX = 510;
  static constexpr int kMenuY = 110;

 private:
  int lineHeight_ = 0;
};

}  // namespace torq::testing
