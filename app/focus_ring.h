// The keyboard focus ring: a rounded amber outline a few pixels outside the focused
// control, in the amber of the artwork's headings and lights, over a dark edge that keeps it
// visible on the light frames as on the dark panels. The main screen and the editor host
// draw it around their focused controls.
#pragma once

namespace torq {

class UIAtlas;

void DrawFocusRing(const UIAtlas* atlas, int left, int top, int width, int height);

}  // namespace torq
