/*
 * Moves values between one slot's bytes in the configuration record and the controls of four
 * editor pages. Each Build function adds sliders or check boxes and sets them from the record,
 * each Render function draws labels and pictures, and each Apply function carries the control
 * values back to the record. The index given when a control is added is the one used later to set
 * and read it, so it ties the three steps together. Build has to run before Apply, which expects
 * the controls to exist.
 */
#include "editors/stick_pages.h"

#include <array>
#include <cstdint>

#include "config/configuration_record.h"
#include "editors/page_widgets.h"
#include "platform/engine/hge_font.h"
#include "setup/page_rules.h"
#include "ui/draw.h"
#include "ui/ui_check.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

constexpr std::uint32_t kTextColour = 0xFFFFFFFF;

// A stick scale is stored in percent of normal, 0..200, and shown as five slider steps per
// percent.
constexpr int kScaleSteps = 5;

// stickScale bytes.
constexpr int kLeftX = 0, kLeftY = 1, kLeftTrigger = 2, kRightX = 3, kRightY = 4, kRightTrigger = 5;

// Four slider rows with right-aligned labels left of them.
constexpr std::int32_t kRowSliderX = 160;
// The position and label arrays run in parallel: row r takes entry r of each, so a new row needs
// an entry in all of them.
constexpr std::array<std::int32_t, 4> kRowSliderY = {312, 362, 412, 462};
constexpr float kRowLabelX = 140;
constexpr std::array<float, 4> kRowLabelY = {310, 360, 410, 460};
constexpr std::array<const char*, 4> kSniperLabels = {"Left X-Axis", "Left Y-Axis", "Right X-Axis", "Right Y-Axis"};
constexpr std::array<const char*, 4> kAnalogLabels = {"Left Analog", "Left Trigger", "Right Analog", "Right Trigger"};
// The stickScale byte each Sniper Mode row edits.
constexpr std::array<int, 4> kSniperBytes = {kLeftX, kLeftY, kRightX, kRightY};

constexpr std::int32_t kRecoilSliderX = 160;
constexpr std::array<std::int32_t, 2> kRecoilSliderY = {332, 447};
constexpr std::array<std::int32_t, 2> kMotorRects = {47, 48};
constexpr std::int32_t kMotorX = 40;
constexpr std::array<std::int32_t, 2> kMotorY = {302, 417};
constexpr float kRumbleLabelX = 86;
constexpr std::array<float, 2> kRumbleLabelY = {372, 487};
constexpr std::array<const char*, 2> kRumbleLabels = {"Left Rumble", "Right Rumble"};

constexpr std::int32_t kStickPicture = 36;
constexpr std::array<std::int32_t, 2> kStickPictureX = {60, 250};
constexpr std::int32_t kStickPictureY = 312;
constexpr std::array<std::int32_t, 2> kReverseBoxX = {68, 258};
constexpr std::int32_t kReverseBoxY = 432;
constexpr std::array<float, 2> kReverseLabelX = {100, 290};
constexpr float kReverseLabelY = 424;
constexpr std::array<const char*, 2> kReverseLabels = {"Reverse Left Stick\nY-Axis", "Reverse Right Stick\nY-Axis"};
// Entry 0 is the left stick and entry 1 the right, in the same order as the box positions and
// labels above.
constexpr std::array<std::uint8_t, 2> kReverseBits = {SLOT_MODE_REVERSE_LEFT_Y, SLOT_MODE_REVERSE_RIGHT_Y};

// Points into the record itself, not at a copy, so writing through it changes the stored scale of
// the slot at once.
std::uint8_t* StickScale(PageContext& page) { return page.record.stickScale[page.Slot()]; }

int SliderValue(const PageContext& page, int row) {
  return page.editor.pageSliders[static_cast<std::size_t>(row)]->value;
}

// Shared by Sniper Mode and Analog Sensitivity. It only creates the sliders; the caller must
// follow it with SetRow for each row to show the stored values.
void AddRowSliders(PageContext& page) {
  for (std::size_t row = 0; row < kRowSliderY.size(); ++row)
    AddPageSlider(page, static_cast<int>(row), kScaleSliderMax, kRowSliderX, kRowSliderY[row],
                  SliderCaption{kScaleSteps, 0, "%d%%"});
}

void SetRow(PageContext& page, int row, int percent) {
  page.editor.pageSliders[static_cast<std::size_t>(row)]->SetValue(kScaleSteps * percent);
}

// Undoes SetRow: 87 percent is set as 435 and reads back as 87. A slider left between two steps
// rounds down, so 439 also gives 87. Percentages up to 200 fit the byte.
std::uint8_t RowPercent(const PageContext& page, int row) {
  return static_cast<std::uint8_t>(SliderValue(page, row) / kScaleSteps);
}

// Without a small font the labels are skipped and the page still works. Labels end at kRowLabelX
// because of the right alignment, which keeps long ones clear of the sliders.
void RenderLabels(PageContext& page, const std::array<const char*, 4>& labels) {
  hgeFont* font = page.smallFont;
  if (font == nullptr) return;
  font->SetColor(kTextColour);
  for (std::size_t row = 0; row < labels.size(); ++row)
    font->Render(kRowLabelX, kRowLabelY[row], HGETEXT_RIGHT, labels[row]);
}

}  // namespace

void BuildSniperPage(PageContext& page) {
  AddRowSliders(page);
  const std::uint8_t* scale = StickScale(page);
  for (std::size_t row = 0; row < kSniperBytes.size(); ++row)
    SetRow(page, static_cast<int>(row), scale[kSniperBytes[row]]);
}

void RenderSniperPage(PageContext& page) { RenderLabels(page, kSniperLabels); }

// Writes four of the six scale bytes, going through the same kSniperBytes map as BuildSniperPage
// so that each row returns to the byte it came from.
void ApplySniperPage(PageContext& page) {
  // The triggers are Analog Sensitivity's; Sniper Mode leaves them as they are.
  std::uint8_t* scale = StickScale(page);
  for (std::size_t row = 0; row < kSniperBytes.size(); ++row)
    scale[kSniperBytes[row]] = RowPercent(page, static_cast<int>(row));
}

// Rows 0 and 2 each stand for two bytes. With X at 100 and Y at 81 the sum is 181, and the shift
// shows 90, so unequal axes can't be told apart on this page.
void BuildAnalogPage(PageContext& page) {
  AddRowSliders(page);
  const std::uint8_t* scale = StickScale(page);
  // A whole stick shows the rounded-down average of its two axes.
  SetRow(page, 0, (scale[kLeftX] + scale[kLeftY]) >> 1);
  SetRow(page, 1, scale[kLeftTrigger]);
  SetRow(page, 2, (scale[kRightX] + scale[kRightY]) >> 1);
  SetRow(page, 3, scale[kRightTrigger]);
}

void RenderAnalogPage(PageContext& page) { RenderLabels(page, kAnalogLabels); }

void ApplyAnalogPage(PageContext& page) {
  // The values go in row order: left stick, left trigger, right stick, right trigger. That order
  // has to match BuildAnalogPage and kAnalogLabels.
  StoreAnalogPage(page.record.stickScale[page.Slot()],
                  {RowPercent(page, 0), RowPercent(page, 1), RowPercent(page, 2), RowPercent(page, 3)});
}

void BuildLowRecoilPage(PageContext& page) {
  const std::uint8_t* strength = page.record.lowRecoil[page.Slot()];
  for (std::size_t motor = 0; motor < kRecoilSliderY.size(); ++motor) {
    // The caption divides by kScaleSliderMax / 100, so the whole slider covers 0 to 100 percent
    // here, unlike the fixed five steps per percent of the scale pages.
    UISlider* slider = AddPageSlider(page, static_cast<int>(motor), kScaleSliderMax, kRecoilSliderX,
                                     kRecoilSliderY[motor], SliderCaption{kScaleSliderMax / 100, 0, "%d%%"});
    // Multiplying before dividing keeps the precision: a strength of 50 lands on half of
    // kScaleSliderMax, and 100 on its end.
    slider->SetValue(strength[motor] * kScaleSliderMax / 100);
  }
}

void RenderLowRecoilPage(PageContext& page) {
  for (std::size_t motor = 0; motor < kMotorRects.size(); ++motor)
    DrawSprite(page.atlas, kMotorRects[motor], kMotorX, kMotorY[motor], 255);
  hgeFont* font = page.smallFont;
  // The motor pictures are already drawn at this point, so a missing font costs only the captions.
  if (font == nullptr) return;
  font->SetColor(kTextColour);
  for (std::size_t motor = 0; motor < kRumbleLabels.size(); ++motor)
    font->Render(kRumbleLabelX, kRumbleLabelY[motor], HGETEXT_CENTER, kRumbleLabels[motor]);
}

// Reverses the scaling of BuildLowRecoilPage. The integer division drops any fraction of a
// percent, so a slider at its maximum stores 100.
void ApplyLowRecoilPage(PageContext& page) {
  std::uint8_t* strength = page.record.lowRecoil[page.Slot()];
  for (int motor = 0; motor < 2; ++motor)
    strength[motor] = static_cast<std::uint8_t>(SliderValue(page, motor) * 100 / kScaleSliderMax);
}

void BuildReverseYPage(PageContext& page) {
  const std::uint8_t mode = page.record.slotMode[page.Slot()];
  for (std::size_t stick = 0; stick < kReverseBits.size(); ++stick) {
    UICheck* check = AddRoundCheck(page, static_cast<int>(stick), kReverseBoxX[stick], kReverseBoxY);
    // The comparison turns the masked bit into a plain bool, whatever position the bit has in the
    // byte.
    check->SetChecked((mode & kReverseBits[stick]) != 0);
  }
}

void RenderReverseYPage(PageContext& page) {
  for (const std::int32_t x : kStickPictureX) DrawSprite(page.atlas, kStickPicture, x, kStickPictureY, 255);
  hgeFont* font = page.smallFont;
  if (font == nullptr) return;
  font->SetColor(kTextColour);
  for (std::size_t stick = 0; stick < kReverseLabels.size(); ++stick)
    font->Render(kReverseLabelX[stick], kReverseLabelY, HGETEXT_LEFT, kReverseLabels[stick]);
}

// Each box sets or clears its own bit, so applying the page twice gives the same byte as applying
// it once.
void ApplyReverseYPage(PageContext& page) {
  // Only the two reverse bits belong to this page; the mode and the other flags stay.
  std::uint8_t& mode = page.record.slotMode[page.Slot()];
  for (std::size_t stick = 0; stick < kReverseBits.size(); ++stick) {
    if (page.editor.pageChecks[stick]->checked) {
      mode = static_cast<std::uint8_t>(mode | kReverseBits[stick]);
    } else {
      // The complement is computed as an int; the cast brings the result back to one byte.
      mode = static_cast<std::uint8_t>(mode & ~kReverseBits[stick]);
    }
  }
}

}  // namespace torq
