/*
 * Runs one editor page at a time on the state in EditorState. OpenPage notes the slot and feature,
 * builds the skeleton and then lets the feature's builder add its widgets. The later steps find
 * the page's functions again through editFeature and do nothing while no panel exists. The slider
 * and check lists hold plain pointers to the panel's widgets, so they are emptied whenever the
 * panel is replaced or deleted.
 */
#include "editors/editor_framework.h"

#include <cstdio>

#include "config/configuration_record.h"
#include "editors/feature_pages.h"
#include "platform/engine/hge_font.h"
#include "ui/draw.h"
#include "ui/ui_button.h"
#include "ui/ui_check.h"
#include "ui/ui_panel.h"
#include "ui/ui_slider.h"

namespace torq {
namespace {

constexpr std::int32_t kConfirmNormal = 155, kConfirmDown = 156, kConfirmHover = 157;
constexpr std::int32_t kCancelNormal = 111, kCancelDown = 112, kCancelHover = 113;
constexpr int kConfirmX = 390, kCancelX = 430, kPageButtonY = 492;
constexpr int kPageBoxStyle = 3;
constexpr int kPageLeft = 10, kPageTop = 252, kPageWidth = 460, kPageHeight = 280;
constexpr int kTitleX = 28, kTitleY = 270;

// Copies the members out of the constant table, so RegisterPage can rebind a feature for one
// EditorState without changing the table itself.
std::array<PageMembers, FEATURE_COUNT> BuiltInPages() {
  std::array<PageMembers, FEATURE_COUNT> pages{};
  for (std::size_t feature = 0; feature < pages.size(); ++feature) pages[feature] = FeaturePages()[feature].members;
  return pages;
}

constexpr std::uint32_t kCaptionColour = 0xFFFFFFFF;
// Right of the 220-pixel track, clear of the page's edge.
constexpr int kCaptionGap = 16, kCaptionRaise = 2;

// The division is between integers: a slider at 300 with divisor 100 and offset 1 shows "4", and
// so does one at 399.
void RenderSliderCaptions(const EditorState& editor, hgeFont* font) {
  if (font == nullptr) return;
  for (std::size_t i = 0; i < editor.pageSliders.size(); ++i) {
    const UISlider* slider = editor.pageSliders[i];
    const SliderCaption& caption = editor.sliderCaptions[i];
    // Unused list entries are null, and the divisor test also keeps the division below from
    // dividing by zero.
    if (slider == nullptr || caption.divisor == 0 || !slider->visible) continue;
    char text[32];
    std::snprintf(text, sizeof text, caption.format, slider->value / caption.divisor + caption.offset);
    font->SetColor(kCaptionColour);
    font->Render(static_cast<float>(slider->x + slider->width + kCaptionGap),
                 static_cast<float>(slider->y - kCaptionRaise), HGETEXT_LEFT, text);
  }
}

bool KnownFeature(int feature) { return feature >= 0 && feature < FEATURE_COUNT; }

}  // namespace

PageState::~PageState() = default;
EditorState::EditorState() : pages(BuiltInPages()) {}
// Defined here and not in the header, since deleting the panel through its unique_ptr needs the
// full UIPanel type, which the header only declares.
EditorState::~EditorState() = default;

// Needs an open panel. Builders run after BuildPageBase has made it, and the other page steps are
// called behind a panel check.
UIPanel& PageContext::Panel() const { return *editor.editorPanel; }
int PageContext::Slot() const { return editor.editSlot; }

const PageMembers* PageFor(const EditorState& editor, int feature) {
  if (!KnownFeature(feature)) return nullptr;
  return &editor.pages[static_cast<std::size_t>(feature)];
}

void RegisterPage(EditorState& editor, int feature, const PageMembers& members) {
  if (!KnownFeature(feature)) return;
  editor.pages[static_cast<std::size_t>(feature)] = members;
}

PageOpenResult OpenPage(PageContext context, int slot, int feature,
                        const std::function<void(std::int32_t userData)>& onButton) {
  EditorState& editor = context.editor;
  // Stored before the builder runs, because builders learn their slot through PageContext::Slot().
  editor.editSlot = slot;
  editor.editFeature = feature;
  const PageMembers* page = PageFor(editor, feature);
  if (page == nullptr) return PageOpenResult::UnknownFeature;
  // Must come before the builder: it empties the lists and creates the panel that the builder
  // fills.
  BuildPageBase(editor, context.atlas, onButton);
  if (page->build != nullptr) page->build(context);
  return PageOpenResult::Opened;
}

void BuildPageBase(EditorState& editor, const UIAtlas* atlas,
                   const std::function<void(std::int32_t userData)>& onButton) {
  // What belonged to an earlier page goes first, so no list entry still points at a widget of the
  // panel replaced below.
  editor.pageSliders = {};
  editor.pageChecks = {};
  editor.sliderCaptions = {};
  editor.pageState.reset();
  editor.editorPanel = std::make_unique<UIPanel>(atlas, 0, 0);
  // The callback owns a copy of onButton, as the buttons outlast this call and the caller's
  // function object may not. Both buttons share it and differ by their userData.
  const UICallback callback = [onButton](UIBase*, std::int32_t, std::int32_t userData) { onButton(userData); };
  auto* confirm =
      editor.editorPanel->Add<UIButton>(0, kConfirmNormal, kConfirmDown, kConfirmHover, kConfirmX, kPageButtonY);
  confirm->callback = callback;
  confirm->userData = PAGE_BUTTON_CONFIRM;
  auto* cancel = editor.editorPanel->Add<UIButton>(1, kCancelNormal, kCancelDown, kCancelHover, kCancelX, kPageButtonY);
  cancel->callback = callback;
  cancel->userData = PAGE_BUTTON_CANCEL;
}

void ApplyPage(PageContext context) {
  const PageMembers* page = PageFor(context.editor, context.editor.editFeature);
  if (page != nullptr && page->apply != nullptr && context.editor.editorPanel) page->apply(context);
}

void RunPageInputHook(PageContext context, int buttons, int x, int y) {
  if (!context.editor.editorPanel) return;
  const PageMembers* page = PageFor(context.editor, context.editor.editFeature);
  if (page != nullptr && page->inputHook != nullptr) page->inputHook(context, buttons, x, y);
}

void RenderPage(PageContext context) {
  EditorState& editor = context.editor;
  if (!editor.editorPanel) return;
  const PageMembers* page = PageFor(editor, editor.editFeature);
  if (page == nullptr) return;
  const UIAtlas* atlas = context.atlas;
  // Painted back to front: box, title, the page's own drawing, widgets, then the slider captions
  // on top.
  DrawBox(atlas, kPageBoxStyle, kPageLeft, kPageTop, kPageWidth, kPageHeight, 255);
  // The index needs no check of its own, because PageFor has already returned null for a feature
  // outside the table.
  DrawSprite(atlas, FeaturePages()[static_cast<std::size_t>(editor.editFeature)].titleRect, kTitleX, kTitleY, 255);
  if (page->render != nullptr) page->render(context);
  editor.editorPanel->RenderChildren(255);
  RenderSliderCaptions(editor, context.smallFont);
}

void RunPageClosedHook(const EditorState& editor) {
  if (editor.pageClosedHook) editor.pageClosedHook();
}

void AbandonPage(EditorState& editor) {
  if (!editor.editorPanel) return;
  // Runs while the panel and page state still exist. A second call finds no panel and returns, so
  // the hook is not run twice for one page.
  RunPageClosedHook(editor);
  DestroyEditorPanel(editor);
}

// The captions may stay: they are drawn from RenderPage, which stops without a panel, and
// BuildPageBase resets them for the next page.
void DestroyEditorPanel(EditorState& editor) {
  editor.pageSliders = {};
  editor.pageChecks = {};
  editor.pageState.reset();
  editor.editorPanel.reset();
}

}  // namespace torq
