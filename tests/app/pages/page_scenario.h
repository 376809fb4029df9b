// The editor pages driven end to end: a script for torq-demo is built from gestures at the
// pages' window coordinates, run against the virtual controller, and the live record is read
// back from the dumps it asked for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "config/configuration_record.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scenario_run.h"
#include "tests/support/stamped_record.h"

namespace torq::testing {

// Centres of the page's confirm tick and cancel cross.
inline constexpr int kConfirmX = 406, kCancelX = 446, kPageButtonY = 508;

// The centre of a slot on the controller's display and of a palette entry.
inline constexpr int SlotCentreX(int slot) { return (slot % 2 == 0 ? 439 : 499) + 27; }
inline constexpr int SlotCentreY(int slot) { return (slot < 2 ? 44 : 104) + 27; }
inline constexpr int PaletteCentreX(int entry) { return 617 + 64 * (entry % 5) + 27; }
inline constexpr int PaletteCentreY(int entry) { return (entry < 5 ? 352 : 418) + 27; }

// Where to grab the thumb of a slider whose track starts at (trackX, trackY) and whose thumb
// sits `pixel` pixels along it.
inline constexpr int ThumbX(int trackX, int pixel) { return trackX + pixel; }
inline constexpr int ThumbY(int trackY) { return trackY + 8; }

// Names a parameterised case after its `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

class PageScenario : public ScenarioTest {
 public:
  PageScenario() { CaptureOutput(); }

  // The gestures are public so that case tables can hold them as functions of the fixture.

  // Plugs the controller in with this record in its flash (stamped as a write leaves it)
  // and waits for the main screen. Without a record the controller holds the default one.
  void Plug(const std::optional<ConfigurationRecord>& record = std::nullopt) {
    script_ << "controller plug";
    if (record) {
      const ConfigurationRecord stamped = StampedAsWritten(*record);
      EXPECT_TRUE(WriteBytes(Path("plugged.bin"), stamped.Bytes()));
      script_ << " record=" << Path("plugged.bin");
    }
    script_ << "\nframes 40\nexpect-state 5\n";
  }
  void Line(const std::string& line) { script_ << line << "\n"; }
  void Frames(int count) { script_ << "frames " << count << "\n"; }
  void MoveTo(int x, int y) { script_ << "mouse " << x << " " << y << "\nframes 1\n"; }
  void Press(const char* button = "left") { script_ << "press " << button << "\nframes 1\n"; }
  void Release(const char* button = "left") { script_ << "release " << button << "\nframes 1\n"; }
  void Click(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
  }
  // Press at one point, move there while held (through a point between), let go.
  void Drag(int fromX, int fromY, int toX, int toY, const char* button = "left") {
    MoveTo(fromX, fromY);
    Press(button);
    MoveTo((fromX + toX) / 2, (fromY + toY) / 2);
    MoveTo(toX, toY);
    Release(button);
    Frames(1);
  }
  // A feature from the palette dropped on a slot.
  void Assign(int feature, int slot) {
    Drag(PaletteCentreX(feature), PaletteCentreY(feature), SlotCentreX(slot), SlotCentreY(slot));
  }
  void Open(int slot) {
    Click(SlotCentreX(slot), SlotCentreY(slot));
    Line("expect-state 6");
  }
  void Confirm() {
    Click(kConfirmX, kPageButtonY);
    Line("expect-state 5");
  }
  void Cancel() {
    Click(kCancelX, kPageButtonY);
    Line("expect-state 5");
  }
  void Dump(const std::string& name) { script_ << "dump-record " << Path(name + ".bin") << "\n"; }

 protected:
  // Runs the script so far; false (with the program's output) when it failed.
  [[nodiscard]] ::testing::AssertionResult RunScript() {
    const int code = Run(script_.str());
    if (code == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "torq-demo exited " << code << "\n" << Output();
  }
  // The record of a dump taken by the script.
  [[nodiscard]] ConfigurationRecord Record(const std::string& name) const {
    ConfigurationRecord record{};
    const auto bytes = ReadBytes(Path(name + ".bin"));
    EXPECT_EQ(bytes.size(), CONFIG_RECORD_SIZE) << name;
    std::copy_n(bytes.begin(), std::min(bytes.size(), CONFIG_RECORD_SIZE), record.Bytes().begin());
    return record;
  }

 private:
  std::ostringstream script_;
};

// The default record with the slots holding these features.
inline ConfigurationRecord RecordWithFeatures(int slot0, int slot1, int slot2, int slot3) {
  ConfigurationRecord record = DefaultRecord();
  const int features[SLOT_COUNT] = {slot0, slot1, slot2, slot3};
  for (int slot = 0; slot < SLOT_COUNT; ++slot)
    record.slots[slot].featureCode = static_cast<std::uint8_t>(FEATURE_CODE_BASE + features[slot]);
  return record;
}

}  // namespace torq::testing
