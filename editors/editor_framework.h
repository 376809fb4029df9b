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

namespace torq {

class hgeFont;
class UIBase;
class UICheck;
class UIPanel;
class UISlider;
struct ConfigurationRecord;

constexpr int PAGE_SLIDERS = 4;
constexpr int PAGE_CHECKS = 12;

// The confirm and cancel buttons of every page (their userData: 0 confirm, 1 cancel).
constexpr std::int32_t PAGE_BUTTON_CONFIRM = 0;
constexpr std::int32_t PAGE_BUTTON_CANCEL = 1;

inline constexpr const char* kUnknownAppType = "Unknown app type";

// Whatever a page keeps besides its widgets (the remapping's working copy, a drag). The
// builder creates it; it is deleted together with the page's panel.
struct PageState {
  virtual ~PageState();
};

struct EditorState {
  int editFeature = 0;                                // feature of the open page (featureCode - 200)
  int editSlot = 0;                                   // slot being edited
  std::unique_ptr<UIPanel> editorPanel;               // none when no page is open
  std::array<UISlider*, PAGE_SLIDERS> pageSliders{};  // valid while editorPanel lives
  std::array<UICheck*, PAGE_CHECKS> pageChecks{};
  std::unique_ptr<PageState> pageState;  // lives exactly as long as editorPanel

  EditorState();
  ~EditorState();
};

// What a page member works on: the open page, the record whose slot it edits, and the font
// its texts are drawn in (null when the program has none).
struct PageContext {
  EditorState& editor;
  ConfigurationRecord& record;
  hgeFont* smallFont;

  [[nodiscard]] UIPanel& Panel() const { return *editor.editorPanel; }
  [[nodiscard]] int Slot() const { return editor.editSlot; }
};

struct PageMembers {
  void (*build)(PageContext&) = nullptr;   // adds the page's widgets after BuildPageBase
  void (*render)(PageContext&) = nullptr;  // the page's own drawing under its widgets
  void (*apply)(PageContext&) = nullptr;   // copies the controls into the record on confirm
  // Frames in which no widget holds the pointer (see PageInput).
  void (*inputHook)(PageContext&, int buttons, int x, int y) = nullptr;
};

[[nodiscard]] EditorState& Editor();
// Closes any page and puts the feature table back as built (tests).
void ResetEditorState();

// Binds a feature (0..9) to other page members than the built-in table's; a later call
// replaces the earlier one.
void RegisterPage(int feature, const PageMembers& members);

// Called on every page close, confirmed, cancelled or abandoned: the custom picture editor
// drops a picture that was loaded but never applied. Empty until that editor installs it.
void SetPageClosedHook(std::function<void()> hook);

// Opens the page of `feature` for `slot`: disables actionPanel, enters STATE_EDITING_APP
// and builds the page. A feature outside 0..9 gets the message "Unknown app type", no page,
// and the screen stays in (or returns to) STATE_WORKING with actionPanel enabled.
void OpenPage(int slot, int feature);

// The skeleton every page starts with: editorPanel with the confirm and cancel buttons.
void BuildPageBase();

// Callback of the confirm and cancel buttons. Applies on confirm, then returns to the main
// screen; PageInput deletes the page after the dispatch that called this.
void OnPageButton(UIBase* button, std::int32_t event, std::int32_t userData);

// The input of STATE_EDITING_APP with the frame's mouse sample.
void PageInput(int buttons, int x, int y, int wheel);

// The drawing of STATE_EDITING_APP, after the main screen. Draws nothing without a page.
void PageRender();

// The controller left while a page was open: the page closes without applying anything (the
// record it would edit is gone with the controller), the page-closed hook runs and the panel
// is deleted at once, since PageInput no longer runs to do it. No page open: nothing.
void AbandonPage();

// Deletes the page's panel, widgets and page state, if any (shutdown).
void DestroyEditorPanel();

}  // namespace torq
