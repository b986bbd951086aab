#pragma once

// The main window driven from a test: the test types into the boxes, presses
// the buttons and chooses menu commands, and every box, dialog and shell
// call the window makes is answered here instead of waiting for a person.

#include <windows.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"
#include "win32/desktop.h"
#include "win32/file_dialogs.h"
#include "win32/main_window.h"

namespace marbrook::win32::testing {

// Readable failure messages for wide texts.
std::string Utf8(const std::wstring& text);

class FakeDesktop : public Desktop {
 public:
  enum Kind { kWarning, kQuestion, kInformation };
  struct Box {
    Kind kind;
    std::wstring text;
    bool hourglass;  // whether the pointer was the hourglass then
    bool yes_by_default = true;  // a question's
  };
  // One showing of a file dialog, as the system would have got it.
  struct DialogRequest {
    bool save;
    std::wstring file_name;
    std::wstring filter;  // as the system takes it, NULs and all
    std::wstring default_ext;
    DWORD flags;
  };
  struct DialogAnswer {
    enum Kind { kAccept, kCancel, kFail };
    Kind what;
    std::wstring path;
  };
  struct AboutCall {
    HWND owner;
    std::wstring application_text;
    std::wstring other_text;
    HICON icon;
  };

  void Warn(HWND, const std::wstring& text) override { Record(kWarning, text); }
  bool Ask(HWND, const std::wstring& text, bool yes_by_default) override {
    Record(kQuestion, text, yes_by_default);
    return answer;
  }
  void Inform(HWND, const std::wstring& text) override { Record(kInformation, text); }
  DialogRunner FileDialogs() override;
  void Open(HWND, const std::wstring& file) override { opened.push_back(file); }
  bool OpensWithAnotherProgram(const std::wstring&) override { return !text_opens_with_this_program; }
  void ShowInNotepad(HWND, const std::wstring& document) override { notepad.push_back(document); }
  void About(HWND owner, const std::wstring& application_text, const std::wstring& other_text,
             HICON icon) override {
    about.push_back({owner, application_text, other_text, icon});
  }
  bool Setting(const std::wstring& name, bool fallback) override {
    const auto kept = settings.find(name);
    return kept == settings.end() ? fallback : kept->second;
  }
  void KeepSetting(const std::wstring& name, bool value) override { settings[name] = value; }
  std::wstring ExecutablePath() override { return executable; }
  // The font asked for below, or the system's.
  HFONT MessageFont(UINT dpi) override;

  std::vector<std::wstring> Texts() const;

  bool answer = false;  // to every question
  bool system_dialogs = false;  // the system's file dialogs instead of answers
  std::vector<Box> shown;
  std::deque<DialogAnswer> dialog_answers;
  // Run by each answered dialog before it returns, as the system's dialog
  // may leave the activation elsewhere.
  std::function<void()> while_dialog_open;
  std::vector<DialogRequest> dialogs;
  std::vector<std::wstring> opened;
  std::vector<std::wstring> notepad;
  bool text_opens_with_this_program = false;
  std::vector<AboutCall> about;
  std::wstring executable = L"C:\\nowhere\\marbrook.exe";
  std::map<std::wstring, bool> settings;  // kept between runs
  // The message font's face and height in pixels at 96 DPI; the system's
  // own font when 0.
  std::wstring font_face = L"IPAGothic";
  int font_pixels = 0;

 private:
  void Record(Kind kind, const std::wstring& text, bool yes_by_default = true);
};

// The source tree, where the sample and the page it must give lie.
std::wstring SourcePath(const std::wstring& relative);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Control(int id) const { return GetDlgItem(window_, id); }
  std::wstring Text(int id) const;
  void Type(int id, const std::wstring& text) { SetWindowTextW(Control(id), text.c_str()); }
  void Fill(const std::wstring& input, const std::wstring& output, const std::wstring& title = L"");
  // As a mouse click does: the button tells the window.
  void Press(int id) { SendMessageW(Control(id), BM_CLICK, 0, 0); }
  void Choose(int menu_id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(menu_id, 0), 0); }
  // A key pressed and released where the focus is, through the window's
  // message loop with its dialog keys.
  void Key(WPARAM key);
  void AltKey(wchar_t letter);
  // Runs the window's messages until none is waiting.
  void Pump();
  bool WindowAlive() const { return IsWindow(window_) != FALSE; }

  // A name in the test's own folder.
  std::wstring InFolder(const std::wstring& name) const { return (folder_.path() / name).wstring(); }

  marbrook::test::TempDir folder_;
  FakeDesktop desktop_;
  HWND window_ = nullptr;
};

}  // namespace marbrook::win32::testing
