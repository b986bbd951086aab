/*
 * Runs a real main window on the test's own thread and plays the user: keys are posted to the
 * focused control and then pumped through TranslateWindowKeys, as a message loop would do. The
 * fake desktop records what the window asks of it and answers file dialogs from a queue that the
 * test fills beforehand.
 */
#include "window_fixture.h"

#include <iterator>

#include "common/utf16.h"

namespace marbrook::win32::testing {

std::string Utf8(const std::wstring& text) { return ToUtf8(text); }

DialogRunner FakeDesktop::FileDialogs() {
  if (system_dialogs) return &RunSystemFileDialog;
  // The runner captures this object by pointer, so it must not outlive the FakeDesktop. It records
  // each request before it takes an answer, so even an unexpected dialog can be inspected.
  return [this](OPENFILENAMEW& request, bool save, DWORD& error) -> BOOL {
    std::wstring filter;
    if (request.lpstrFilter != nullptr) {
      // Up to and with the two NULs that end the list.
      const wchar_t* end = request.lpstrFilter;
      while (end[0] != L'\0' || end[1] != L'\0') ++end;
      // `end` stops on the first of the two closing NULs, so + 2 keeps both: "A\0*.a\0\0" is
      // stored as seven characters.
      filter.assign(request.lpstrFilter, end + 2);
    }
    dialogs.push_back({save, request.lpstrFile, filter, request.lpstrDefExt != nullptr ? request.lpstrDefExt : L"",
                       request.Flags});
    if (while_dialog_open) while_dialog_open();
    error = 0;
    if (dialog_answers.empty()) {
      ADD_FAILURE() << "a file dialog nobody expected";
      return FALSE;
    }
    const DialogAnswer answer_now = dialog_answers.front();
    dialog_answers.pop_front();
    switch (answer_now.what) {
      case DialogAnswer::kAccept:
        wcsncpy(request.lpstrFile, answer_now.path.c_str(), request.nMaxFile);
        return TRUE;
      case DialogAnswer::kCancel:
        return FALSE;
      case DialogAnswer::kFail:
        // Cancel and failure both return FALSE; only a nonzero `error` tells them apart.
        error = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    return FALSE;
  };
}

HFONT FakeDesktop::MessageFont(UINT dpi) {
  if (font_pixels == 0) return Desktop::MessageFont(dpi);
  // A negative height asks for the character height, without internal leading. `font_pixels`
  // counts at 96 dpi, so 12 becomes -18 at 144 dpi.
  return CreateFontW(-MulDiv(font_pixels, static_cast<int>(dpi), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     font_face.c_str());
}

std::vector<std::wstring> FakeDesktop::Texts() const {
  std::vector<std::wstring> texts;
  for (const Box& box : shown) texts.push_back(box.text);
  return texts;
}

void FakeDesktop::Record(Kind kind, const std::wstring& text, bool yes_by_default) {
  // System cursors are shared, so comparing handles is enough to tell whether the wait cursor was
  // showing.
  shown.push_back({kind, text, GetCursor() == LoadCursorW(nullptr, IDC_WAIT), yes_by_default});
}

std::wstring SourcePath(const std::wstring& relative) { return ToUtf16(MARBROOK_SOURCE_DIR) + L"/" + relative; }

void WindowTest::SetUp() {
  window_ = CreateMainWindow(GetModuleHandleW(nullptr), desktop_);
  ASSERT_NE(window_, nullptr);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  Pump();
}

void WindowTest::TearDown() {
  if (WindowAlive()) DestroyWindow(window_);
  // The window's end asks the loop to stop; the next test has a loop of its
  // own.
  Pump();
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

std::wstring WindowTest::Text(int id) const {
  wchar_t text[1024];
  GetWindowTextW(Control(id), text, static_cast<int>(std::size(text)));
  return text;
}

void WindowTest::Fill(const std::wstring& input, const std::wstring& output, const std::wstring& title) {
  Type(ktxtIFname, input);
  Type(ktxtOFname, output);
  Type(ktxtTitle, title);
}

void WindowTest::Key(WPARAM key) {
  HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr);
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  // Bits 30 and 31 mark a key that was down and is now released; the low 1 is the repeat count.
  PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
  Pump();
}

void WindowTest::AltKey(wchar_t letter) {
  HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr);
  // Bit 29: Alt is held.
  PostMessageW(focus, WM_SYSCHAR, letter, 1 | (1 << 29));
  Pump();
}

void WindowTest::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Put back for TearDown to find.
      PostQuitMessage(static_cast<int>(message.wParam));
      // Going on instead would fetch the reposted WM_QUIT again without end.
      return;
    }
    // An earlier message may have destroyed the window while others are still queued.
    if (IsWindow(window_) && TranslateWindowKeys(window_, message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace marbrook::win32::testing
