/*
 * Forwards the page's build, render, apply and input steps to the picture editor in the context,
 * and skips a step when a pointer it needs is null. The page keeps no state of its own, so closing
 * it leaves the picture to that editor.
 */
#include "editors/custom_image_page.h"

#include "config/configuration_record.h"
#include "editors/custom_image_editor.h"
#include "ui/ui_button.h"
#include "ui/ui_panel.h"

namespace torq {

void BuildCustomImagePage(PageContext& page) {
  CustomImageEditor* editor = page.customImage;
  Dialogs* dialogs = page.dialogs;
  if (editor == nullptr || dialogs == nullptr) return;
  auto* load = page.Panel().Add<UIButton>(LOAD_IMAGE_BUTTON_ID, LOAD_IMAGE_RECT_NORMAL, LOAD_IMAGE_RECT_PRESSED,
                                          LOAD_IMAGE_RECT_HOVER, LOAD_IMAGE_BUTTON_X, LOAD_IMAGE_BUTTON_Y);
  // The record outlives the page's widgets; the result's message boxes are the editor's.
  ConfigurationRecord& record = page.record;
  // The two pointers are copied into the callback and the record is held by reference. Capturing
  // `page` would dangle, because OpenPage's context is a by-value parameter that ends before the
  // button can be pressed.
  load->callback = [editor, dialogs, &record](UIBase*, std::int32_t, std::int32_t) {
    (void)editor->LoadImage(*dialogs, record);
  };
  load->userData = 0;
}

void RenderCustomImagePage(PageContext& page) {
  if (page.customImage != nullptr && page.smallFont != nullptr) page.customImage->Render(page.atlas, *page.smallFont);
}

void ApplyCustomImagePage(PageContext& page) {
  if (page.customImage != nullptr && page.live != nullptr) page.customImage->Apply(*page.live, page.Slot());
}

void CustomImageInputHook(PageContext& page, int buttons, int x, int y) {
  if (page.customImage != nullptr) page.customImage->PanStep(buttons, x, y);
}

}  // namespace torq
