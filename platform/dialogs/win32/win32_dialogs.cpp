/*
 * Shows message boxes, file choosers and web pages through the Windows shell, widening the
 * program's text on the way in and narrowing a chosen path on the way out. Each of the three asks
 * OwnerForThisThread for its parent window, so the calling thread decides whether there is one. A
 * chooser is a fixed sequence of COM calls, and the small guard classes give back its interfaces,
 * text and apartment on every return path.
 */
#include "platform/dialogs/win32/win32_dialogs.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>
// clang-format on

#include <vector>

#include "platform/files/win32/wide_text.h"

namespace torq {
namespace {

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return pointer_; }
  // For an empty pointer only: an interface already held would be overwritten without its Release.
  Interface** Out() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for a chooser on the calling thread: apartment-threaded, as the shell's dialogs
// want. A thread that has COM already keeps its own.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    // S_FALSE, COM already set up here in the same mode, also counts as success and needs its own
    // CoUninitialize; a failed call must not be balanced.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result_;
};

class CoTaskText {
 public:
  // The shell allocates the text and leaves freeing it to the caller; CoTaskMemFree accepts null,
  // so an unfilled holder is fine.
  ~CoTaskText() { CoTaskMemFree(text_); }
  wchar_t** Out() { return &text_; }
  [[nodiscard]] const wchar_t* Get() const { return text_; }

 private:
  wchar_t* text_ = nullptr;
};

}  // namespace

// Before SetOwnerWindow is called, ownerThread_ matches no running thread, so the answer is 0 then
// too.
WindowHandle Win32Dialogs::OwnerForThisThread() const {
  return std::this_thread::get_id() == ownerThread_ ? owner_ : 0;
}

MessageAnswer Win32Dialogs::ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                                        MessageButtons buttons) {
  UINT style = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
  switch (icon) {
    case MessageIcon::Question: style |= MB_ICONQUESTION; break;
    case MessageIcon::Error: style |= MB_ICONERROR; break;
    case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
  }
  const HWND owner = reinterpret_cast<HWND>(OwnerForThisThread());
  // A box without an owner still comes to the front, not behind the program's window.
  if (owner == nullptr) style |= MB_SETFOREGROUND | MB_TASKMODAL;
  const int answer = MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(), style);
  switch (answer) {
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    case IDOK: return MessageAnswer::Ok;
    default:
      Log("Message box could not be shown (error " + std::to_string(GetLastError()) + ")");
      return MessageAnswer::Failed;
  }
}

std::optional<std::string> Win32Dialogs::ShowFileDialog(FileDialogKind kind, const std::string& filter,
                                                        const std::string& defaultExtension) {
  // Declared first so that it is destroyed last: the dialog and item must be released before COM
  // is closed.
  const ComApartment apartment;
  ComPtr<IFileDialog> dialog;
  const CLSID& type = kind == FileDialogKind::Open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog;
  const IID& interfaceId = kind == FileDialogKind::Open ? IID_IFileOpenDialog : IID_IFileSaveDialog;
  if (FAILED(
          CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, interfaceId, reinterpret_cast<void**>(dialog.Out())))) {
    Log("File dialog could not be created");
    return std::nullopt;
  }
  // The filter's texts must outlive SetFileTypes' copy, which they do here.
  std::vector<std::wstring> names;
  std::vector<std::wstring> specs;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    // Patterns are joined with semicolons: *.png and *.jpg become *.png;*.jpg.
    std::wstring spec;
    for (const std::string& pattern : entry.patterns) {
      if (!spec.empty()) spec += L';';
      spec += WideText(pattern);
    }
    names.push_back(WideText(entry.description));
    specs.push_back(spec);
  }
  // Filled only once both vectors are complete, since a growing vector moves its strings and would
  // leave these raw pointers dangling.
  std::vector<COMDLG_FILTERSPEC> types;
  for (std::size_t i = 0; i < names.size(); ++i) types.push_back({names[i].c_str(), specs[i].c_str()});
  if (!types.empty()) dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
  if (!defaultExtension.empty()) dialog->SetDefaultExtension(WideText(defaultExtension).c_str());
  FILEOPENDIALOGOPTIONS options = 0;
  // Read first, so that the flags below add to the dialog's own defaults instead of replacing
  // them.
  dialog->GetOptions(&options);
  // Files of the file system only; a save asks before replacing; an open needs the file.
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  options |= kind == FileDialogKind::Open ? FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST : FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);

  const HRESULT shown = dialog->Show(reinterpret_cast<HWND>(OwnerForThisThread()));
  // Cancelling is an ordinary answer and is not logged; the caller gets the same empty result as
  // for a failure.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  ComPtr<IShellItem> item;
  CoTaskText path;
  // The order matters: there is a result only after a successful Show, and an item to ask only
  // after GetResult.
  if (FAILED(shown) || FAILED(dialog->GetResult(item.Out())) ||
      FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, path.Out())) || path.Get() == nullptr) {
    Log("File dialog failed");
    return std::nullopt;
  }
  return Utf8Text(path.Get());
}

int Win32Dialogs::LaunchUrl(const std::string& url) {
  // The shell's launch results are the numbers kOpenUrl* name: above 32 is success.
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(reinterpret_cast<HWND>(OwnerForThisThread()), L"open",
                                                              WideText(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // For example, 42 becomes kOpenUrlSuccess, while 2 is returned as 2.
  return result > 32 ? kOpenUrlSuccess : static_cast<int>(result);
}

}  // namespace torq
