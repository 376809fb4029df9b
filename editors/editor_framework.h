// The editor pages: a left press on a slot opens the page of the slot's feature, a panel of
// controls over the lower left of the main screen with a confirm tick and a cancel cross.
// Confirming copies the page's controls into the slot's part of the live record; cancelling
// leaves the record alone. Nothing is sent to the controller from a page.
//
// Each feature binds four page members (editors/feature_pages.h): a builder (run after
// BuildPageBase), a render step, an apply step and an optional input hook. A feature whose
// members are not written yet shows the bare skeleton: the title, confirm and cancel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "config/configuration_record.h"
#include "ui/ui_base.h"

namespace torq {

class CustomImageEditor;
class Dialogs;
class hgeFont;
class UIAtlas;
class UIBase;
class UICheck;
class UIPanel;
class UISlider;
struct ConfigurationRecord;
struct LiveConfiguration;

constexpr int PAGE_SLIDERS = 4;
constexpr int PAGE_CHECKS = 12;

// The confirm and cancel buttons of every page (their userData: 0 confirm, 1 cancel).
constexpr std::int32_t PAGE_BUTTON_CONFIRM = 0;
constexpr std::int32_t PAGE_BUTTON_CANCEL = 1;

inline constexpr const char* kUnknownAppType = "Unknown app type";

// The value a page slider shows beside its track, in the page's small font: the slider's
// value divided by `divisor`, plus `offset`, put into `format` (one %d). A divisor of 0
// shows nothing.
struct SliderCaption {
  int divisor = 0;
  int offset = 0;
  const char* format = "%d";
};

// Whatever a page keeps besides its widgets (the remapping's working copy, a drag). The
// builder creates it; it is deleted together with the page's panel.
struct PageState {
  virtual ~PageState();
};

struct EditorState;
struct ComboState;
class ComboDatabase;

// What a page member works on: the open page, the record whose slot it edits, and the font
// its texts are drawn in (null when the program has none). The Custom Image page also needs
// the record's change flags, the file chooser and the picture editor, which outlive pages;
// each is null when the program has none (a program without an engine has no picture).
struct PageContext {
  EditorState& editor;
  ConfigurationRecord& record;
  hgeFont* smallFont;
  const UIAtlas* atlas;  // the pictures of the page and its widgets (null: none)
  // What the pages read and change besides the record (null when not given): the dirty
  // flags a confirm sets, the dialogs and the custom picture of the Custom Image page, the
  // active combo list and the built-in database of the Combo Sequences page.
  LiveConfiguration* live = nullptr;
  Dialogs* dialogs = nullptr;
  CustomImageEditor* customImage = nullptr;
  ComboState* combos = nullptr;
  const ComboDatabase* comboDatabase = nullptr;
  // The pointer of this frame, for help boxes drawn beside it.
  int pointerX = 0;
  int pointerY = 0;

  [[nodiscard]] UIPanel& Panel() const;
  [[nodiscard]] int Slot() const;
};

// Plain functions, so that the feature table is a constant.
struct PageMembers {
  void (*build)(PageContext&) = nullptr;   // adds the page's widgets after BuildPageBase
  void (*render)(PageContext&) = nullptr;  // the page's own drawing under its widgets
  void (*apply)(PageContext&) = nullptr;   // copies the controls into the record on confirm
  // Frames in which no widget holds the pointer (see the application's page input).
  void (*inputHook)(PageContext&, int buttons, int x, int y) = nullptr;
};

// The editor pages of one program: the feature table, the open page and what it keeps.
struct EditorState {
  EditorState();  // no page open, the built-in feature table (editors/feature_pages.h)
  ~EditorState();
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;

  int editFeature = 0;                                // feature of the open page (featureCode - 200)
  int editSlot = 0;                                   // slot being edited
  std::unique_ptr<UIPanel> editorPanel;               // none when no page is open
  std::array<UISlider*, PAGE_SLIDERS> pageSliders{};  // valid while editorPanel lives
  std::array<UICheck*, PAGE_CHECKS> pageChecks{};
  std::array<SliderCaption, PAGE_SLIDERS> sliderCaptions{};
  std::unique_ptr<PageState> pageState;  // lives exactly as long as editorPanel
  std::array<PageMembers, FEATURE_COUNT> pages;
  // Called on every page close, confirmed, cancelled or abandoned: the custom picture
  // editor drops a picture that was loaded but never applied. Empty until it installs one.
  std::function<void()> pageClosedHook;
};

// The page members of feature (0..9); nullptr for a code outside the ten features.
[[nodiscard]] const PageMembers* PageFor(const EditorState& editor, int feature);

// Binds a feature (0..9) to other page members than the built-in table's; a later call
// replaces the earlier one.
void RegisterPage(EditorState& editor, int feature, const PageMembers& members);

// What opening a page found.
enum class PageOpenResult {
  Opened,          // the page of a known feature is built
  UnknownFeature,  // the code names none of the ten features: no page, nothing built
};

// Opens the page of `feature` for `slot` in `context`: the skeleton (BuildPageBase) with
// buttons calling onButton(userData), then the page's own builder.
[[nodiscard]] PageOpenResult OpenPage(PageContext context, int slot, int feature,
                                      const std::function<void(std::int32_t userData)>& onButton);

// The skeleton every page starts with: editorPanel with the confirm and cancel buttons.
void BuildPageBase(EditorState& editor, const UIAtlas* atlas,
                   const std::function<void(std::int32_t userData)>& onButton);

// The open page's apply step (confirm).
void ApplyPage(PageContext context);

// The open page's input hook, for a frame in which no widget holds the pointer.
void RunPageInputHook(PageContext context, int buttons, int x, int y);

// The open page's drawing: its box (style 3 at (10, 252)), title, render step and widgets.
// Draws nothing without a page.
void RenderPage(PageContext context);

// Runs the page-closed hook, if any.
void RunPageClosedHook(const EditorState& editor);

// The controller left while a page was open: the page closes without applying anything (the
// record it would edit is gone with the controller), the page-closed hook runs and the panel
// is deleted at once, since the page input no longer runs to do it. No page open: nothing.
void AbandonPage(EditorState& editor);

// Deletes the page's panel, widgets and page state, if any (shutdown).
void DestroyEditorPanel(EditorState& editor);

}  // namespace torq
