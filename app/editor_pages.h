// The editor host: the frame the feature pages open in. It opens the page of a slot's
// feature, feeds it the pointer and the keys in STATE_EDITING_APP, draws it with its focus
// ring, and closes it again. The pages themselves live in editors/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/key_bindings.h"
#include "editors/editor_framework.h"

namespace torq {

class ComboDatabase;
class CustomImageEditor;
class StateRequests;
class TitleBar;
class UIBase;
struct ComboState;
struct LiveConfiguration;
struct MouseSample;
struct ShellState;
struct PointerHold;

// What the host tells the screen under it.
class EditorHostEvents {
 public:
  // The page was confirmed or cancelled: the screen under it takes the pointer back.
  virtual void PageClosed() = 0;

 protected:
  ~EditorHostEvents() = default;
};

class EditorHost {
 public:
  // shell: the font, atlas, dialogs and pointer the pages use, and the state that tells a
  // closed page. live, combos, comboDatabase and the picture editor customImage holds (none
  // without an engine; made after the host, once the file worker it decodes on is) are what
  // the pages edit. The title bar sees every event the page does; pointer keeps which buttons
  // the last frame saw and whether the pointer is taken.
  EditorHost(const ShellState& shell, LiveConfiguration& live, ComboState& combos, const ComboDatabase& comboDatabase,
             const std::unique_ptr<CustomImageEditor>& customImage, TitleBar& titleBar, PointerHold& pointer,
             StateRequests& requests, EditorHostEvents& events);
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // Opens the page of `feature` for `slot`: enters STATE_EDITING_APP and builds the page,
  // nothing focused. A feature outside 0..9 gets the message "Unknown app type", no page,
  // and the screen stays in (or returns to) STATE_WORKING. True when a page opened.
  bool Open(int slot, int feature);

  // The confirm (userData 0) and cancel (1) buttons: applies on confirm (and marks the
  // record changed), runs the page-closed hook, then returns to the main screen; the page
  // input deletes the page after the dispatch that called this.
  void PressPageButton(std::int32_t userData);

  // The input of STATE_EDITING_APP with the frame's mouse sample: the title bar and the page
  // see every event; a frame in which no widget holds the pointer goes to the page's hook.
  void Input(const MouseSample& mouse);

  // Tab walks the page's controls top to bottom and left to right, the arrows move the
  // focused slider by one step or the focused list by one row, Space acts on the focused
  // control, Return presses the focused button or else confirms the page, and Escape
  // cancels it (app/page_keys.cpp).
  void Key(KeyCommand command);

  // The drawing of STATE_EDITING_APP, after the main screen; the focus ring goes on top of
  // everything else.
  void Render();
  void DrawFocus() const;

  // The controller left while a page was open: the page closes unapplied.
  void Abandon();
  // Deletes the open page, if any (start-up, shutdown).
  void DestroyPage();

  // The open page and the feature table; no page: no editorPanel.
  [[nodiscard]] const EditorState& Pages() const { return editor_; }
  // The focused control of the open page, or nullptr.
  [[nodiscard]] UIBase* FocusedControl() const;

  // Binds a feature (0..9) to other page members than the built-in table's.
  void RegisterPage(int feature, const PageMembers& members);
  // What runs on every page close, confirmed, cancelled or abandoned. The host's own drops
  // a picture that was loaded but never confirmed.
  void SetPageClosedHook(std::function<void()> hook);

 private:
  [[nodiscard]] PageContext Context();

  const ShellState& shell_;
  LiveConfiguration& live_;
  ComboState& combos_;
  const ComboDatabase& comboDatabase_;
  const std::unique_ptr<CustomImageEditor>& customImage_;
  TitleBar& titleBar_;
  PointerHold& pointer_;
  StateRequests& requests_;
  EditorHostEvents& events_;
  EditorState editor_;
  // The focused control's place in the page's Tab order, -1 for none.
  int focusedControl_ = -1;
};

}  // namespace torq
