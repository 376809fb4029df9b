// The pages that scale or invert the analog controls and the rumble of a slot:
// - Sniper Mode: the X and Y scale of each stick, one slider each;
// - Analog Sensitivity: the same bytes, one slider per whole stick and one per trigger;
// - Low Recoil: the strength of the left and right rumble motor;
// - Reverse Y-Axis: two boxes that invert the Y axis of the left or right stick.
// Sniper Mode and Analog Sensitivity share the slot's stickScale bytes: the feature placed in
// the slot decides how the controller reads them.
#pragma once

#include "editors/editor_framework.h"

namespace torq {

void BuildSniperPage(PageContext& page);
void RenderSniperPage(PageContext& page);
void ApplySniperPage(PageContext& page);

void BuildAnalogPage(PageContext& page);
void RenderAnalogPage(PageContext& page);
void ApplyAnalogPage(PageContext& page);

void BuildLowRecoilPage(PageContext& page);
void RenderLowRecoilPage(PageContext& page);
void ApplyLowRecoilPage(PageContext& page);

void BuildReverseYPage(PageContext& page);
void RenderReverseYPage(PageContext& page);
void ApplyReverseYPage(PageContext& page);

}  // namespace torq
