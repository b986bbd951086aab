// The window's rules as any toolkit sees them: what they ask of it, in which
// order, and what they do to the files.

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/texts.h"
#include "file_dialog_script.h"
#include "marbrook/build_info.h"
#include "rules/twips.h"
#include "rules/window_rules.h"
#include "test_support.h"

namespace marbrook::window {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A toolkit that records each call as one line, and answers as told.
class FakeToolkit : public WindowToolkit, public test::FileDialogScript {
 public:
  std::string Text(TextBox box) override { return texts[box]; }
  void SetText(TextBox box, const std::string& text) override {
    calls.push_back(std::string("SetText ") + Name(box) + " " + text);
    texts[box] = text;
  }
  void Warn(const std::string& text) override { calls.push_back("Warn " + text); }
  // "Ask No" where No is the default.
  bool Ask(const std::string& text, Answer by_default) override {
    calls.push_back((by_default == Answer::kYes ? "Ask " : "Ask No ") + text);
    return answer;
  }
  void Inform(const std::string& text) override { calls.push_back("Inform " + text); }
  void SetWaitCursor(bool wait) override { calls.push_back(wait ? "WaitCursor on" : "WaitCursor off"); }
  FileDialogResult RunFileDialog(const FileDialogRequest& request) override {
    requests.push_back(request);
    if (dialog_throws) throw std::runtime_error("the dialog failed");
    return Next();
  }
  void ShellOpenDocument(const std::string& path, std::function<void()> failed) override {
    calls.push_back("ShellOpenDocument " + path);
    if (desktop_fails) failed();
  }
  void ShellOpenAddress(const std::string& address) override { calls.push_back("ShellOpenAddress " + address); }
  bool DesktopOpensDocument(const std::string&) override { return desktop_opens_documents; }
  void ShowDocument(const std::string& path) override { calls.push_back("ShowDocument " + path); }
  void ShellAbout(const std::string& application_text, const std::string& other_text) override {
    calls.push_back("ShellAbout " + application_text + " | " + other_text);
  }
  void SetChecked(Command command, bool checked) override {
    calls.push_back(std::string(command == Command::kUtf8Page ? "Check UTF-8 " : "Check ") + (checked ? "on" : "off"));
  }
  bool Setting(std::string_view name, bool fallback) override {
    const auto kept = settings.find(name);
    return kept == settings.end() ? fallback : kept->second;
  }
  void KeepSetting(std::string_view name, bool value) override { settings[std::string(name)] = value; }
  std::string ExecutablePath() override { return executable; }
  void Close() override { calls.push_back("Close"); }

  void Fill(const std::string& input, const std::string& output, const std::string& title = {}) {
    texts[TextBox::txtIFname] = input;
    texts[TextBox::txtOFname] = output;
    texts[TextBox::txtTitle] = title;
  }

  std::map<TextBox, std::string> texts;
  Strings calls;
  bool answer = false;
  std::vector<FileDialogRequest> requests;
  bool dialog_throws = false;
  bool desktop_opens_documents = true;
  bool desktop_fails = false;  // its program cannot be started
  std::string executable = "/nowhere/marbrook";
  std::map<std::string, bool, std::less<>> settings;  // kept between runs
};

std::string Warning(const char* text) { return std::string("Warn ") + text; }

class WindowRulesTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_ / name; }
  const FileDialogRequest& LastRequest() const { return toolkit_.requests.back(); }

  TempDir dir_;
  FakeToolkit toolkit_;
  WindowRules rules_{toolkit_};
};

// Each toolkit's convert button reaches this rule; the cases are here once.
TEST_F(WindowRulesTest, ParCheckStopsAtTheFirstFailingCheckInItsOrder) {
  const std::string input = Path("memo.txt");
  WriteFile(input, "memo\r\n");
  fs::create_hard_link(input, Path("hard.txt"));
  fs::create_directory(Path("folder"));
#ifndef _WIN32
  fs::create_symlink(input, Path("soft.txt"));
  ASSERT_EQ(::mkfifo(Path("page.fifo").c_str(), 0600), 0);
  // The page named, with the engine's reason: the name alone would not tell.
  const std::string fifo_refused =
      Path("page.fifo") + ": 出力ファイルには書き込みません: 名前付きパイプ (FIFO) です";
#endif
  // Named, with what it is: the window has no way to force an encoding.
  WriteFile(Path("photo.png"), std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  const std::string not_text = Path("photo.png") + ": テキストファイルではありません: PNG 形式の画像です";
  const std::string output = Path("memo.html");
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    const char* warning;  // nullptr: passes
  };
  const Case cases[] = {
      {"both empty", "", "", text::kNoFileName},
      {"output empty", input, "", text::kNoFileName},
      {"input empty", "", output, text::kNoFileName},
      {"output empty, input missing", Path("none.txt"), "", text::kNoFileName},
      {"same text before the existence test", Path("none.txt"), Path("none.txt"), text::kSameFile},
      {"another spelling of the path", input, dir_.path().string() + "/./memo.txt", text::kSameFile},
      {"one file under two names", Path("hard.txt"), input, text::kSameFile},
      {"missing input", Path("none.txt"), output, text::kNoInputFile},
      {"a directory is no input", Path("folder"), output, text::kNoInputFile},
      {"blanks are a name", "  ", output, text::kNoInputFile},
      {"blanks only in both", "  ", "  ", text::kSameFile},
      {"passes, with an empty title", input, output, nullptr},
      {"a picture is no text", Path("photo.png"), output, not_text.c_str()},
#ifdef _WIN32
      // A device is neither file, before any other check.
      {"device as input", Path("aux.txt"), output, text::kDeviceName},
      {"device as page", input, Path("Con.html"), text::kDeviceName},
      {"the same device", "NUL", "NUL", text::kDeviceName},
      {"a \\\\.\\ path", "\\\\.\\C:", output, text::kDeviceName},
      {"one file under another letter case", input, Path("MEMO.TXT"), text::kSameFile},
#else
      // On Windows the temporary folder may be on another drive than the
      // current one, and then has no relative name.
      {"absolute and relative", input, fs::relative(input).string(), text::kSameFile},
      {"symbolic link", input, Path("soft.txt"), text::kSameFile},
      {"letter case differs, two names on this file system", input, Path("MEMO.TXT"), nullptr},
      {"missing input before a FIFO as page", Path("none.txt"), Path("page.fifo"), text::kNoInputFile},
      {"a FIFO as page, never opened", input, Path("page.fifo"), fifo_refused.c_str()},
#endif
  };
  for (const Case& c : cases) {
    toolkit_.calls.clear();
    toolkit_.Fill(c.input, c.output);
    bool passed = c.warning != nullptr;  // the opposite of what is expected
    rules_.ParCheck(passed);
    EXPECT_EQ(passed, c.warning == nullptr) << c.what;
    EXPECT_EQ(toolkit_.calls, c.warning != nullptr ? Strings{Warning(c.warning)} : Strings{}) << c.what;
  }
  EXPECT_FALSE(fs::exists(output)) << "ParCheck writes nothing";
  EXPECT_EQ(ReadFile(input), "memo\r\n");
}

#ifndef _WIN32
// Runs this process as another user while it lives, as far as files are
// concerned: root reads any file.
class AsAnotherUser {
 public:
  AsAnotherUser(uid_t user, gid_t group) {
    changed_ = ::setegid(group) == 0 && ::seteuid(user) == 0;
    if (!changed_) ::setegid(0);
  }
  ~AsAnotherUser() {
    if (changed_ && ::seteuid(0) == 0) ::setegid(0);
  }
  AsAnotherUser(const AsAnotherUser&) = delete;
  AsAnotherUser& operator=(const AsAnotherUser&) = delete;
  bool changed() const { return changed_; }

 private:
  bool changed_ = false;
};
#endif

// A file that is there but may not be read is no missing file: its own
// warning, with the system's reason.
TEST_F(WindowRulesTest, ParCheckTellsAnUnreadableInputFromAMissingOne) {
  const std::string input = Path("memo.txt");
  WriteFile(input, "memo\r\n");
#ifdef _WIN32
  // Held by another program that shares it with nobody.
  const HANDLE held = ::CreateFileW(fs::path(input).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
  // As nobody where it runs as root, who reads any file: nobody may enter
  // the folder, but not read the file.
  fs::permissions(input, fs::perms::none);
  std::optional<AsAnotherUser> nobody;
  if (::geteuid() == 0) {
    fs::permissions(Path(""), fs::perms(0755));
    nobody.emplace(65534, 65534);
    if (!nobody->changed()) GTEST_SKIP() << "root may not become nobody here";
  }
#endif
  toolkit_.Fill(input, Path("memo.html"));
  bool passed = true;
  rules_.ParCheck(passed);
  EXPECT_FALSE(passed);
  ASSERT_EQ(toolkit_.calls.size(), 1u);
  // The reason takes the text's full stop.
  const std::string warning = Warning("入力ファイルを読み込めません: ");
  EXPECT_EQ(toolkit_.calls[0].substr(0, warning.size()), warning);
  EXPECT_GT(toolkit_.calls[0].size(), warning.size()) << "no reason";
#ifdef _WIN32
  ::CloseHandle(held);
#endif
}

TEST_F(WindowRulesTest, ConvertAsksThenConvertsUnderTheHourglassThenReports) {
  WriteFile(Path("memo.txt"), "a<b\r\n");
  toolkit_.Fill(Path("memo.txt"), Path("memo.html"), "メモ</title><b>&");
  const std::string question = std::string("Ask ") + text::kConvertQuestion;

  toolkit_.answer = false;
  rules_.Convert();
  EXPECT_EQ(toolkit_.calls, Strings{question});
  EXPECT_FALSE(fs::exists(Path("memo.html")));

  toolkit_.calls.clear();
  toolkit_.answer = true;
  rules_.Convert();
  EXPECT_EQ(toolkit_.calls,
            (Strings{question, "WaitCursor on", "WaitCursor off", std::string("Inform ") + text::kConverted}));
  const std::string page = ReadFile(Path("memo.html"));
  EXPECT_NE(page.find("<title>\x83\x81\x83\x82&lt;/title&gt;&lt;b&gt;&amp;</title>\r\n"), std::string::npos)
      << "the title box's text, in CP932";
  EXPECT_NE(page.find("a&lt;b<br>\r\n"), std::string::npos);
}

// An output that is there already, whatever it holds, is named in the
// question, which says it will be replaced, and No is the default: a name
// mistyped into the output box must not cost a file.
TEST_F(WindowRulesTest, AnExistingOutputIsNamedAndReplacedOnlyOnYes) {
  WriteFile(Path("memo.txt"), "memo\r\n");
  WriteFile(Path("important.txt"), "important data\r\n");
  toolkit_.Fill(Path("memo.txt"), Path("important.txt"));
  const std::string question = "Ask No HTMLファイルに変換します.\r\n" + Path("important.txt") +
                               " は既に存在します.\r\n上書きしますか?";

  toolkit_.answer = false;
  rules_.Convert();
  EXPECT_EQ(toolkit_.calls, Strings{question});
  EXPECT_EQ(ReadFile(Path("important.txt")), "important data\r\n");

  toolkit_.calls.clear();
  toolkit_.answer = true;
  rules_.Convert();
  EXPECT_EQ(toolkit_.calls,
            (Strings{question, "WaitCursor on", "WaitCursor off", std::string("Inform ") + text::kConverted}));
  EXPECT_NE(ReadFile(Path("important.txt")).find("memo<br>\r\n"), std::string::npos);
}

// A name chosen in the Save dialog, which asked there about replacing the
// file, is not asked about again while the box holds it: the convert
// question only. Another name in the box, or a name the dialog gave for a
// file that was not there, is asked about as any.
TEST_F(WindowRulesTest, TheSaveDialogsQuestionIsNotAskedTwice) {
  WriteFile(Path("memo.txt"), "memo\r\n");
  WriteFile(Path("old.html"), "old\r\n");
  WriteFile(Path("other.html"), "other\r\n");
  toolkit_.Fill(Path("memo.txt"), "");
  const std::string convert = std::string("Ask ") + text::kConvertQuestion;
  const auto replace = [&](const char* name) {
    return "Ask No HTMLファイルに変換します.\r\n" + Path(name) + " は既に存在します.\r\n上書きしますか?";
  };
  const auto run = [&] {
    toolkit_.calls.clear();
    rules_.Convert();
    return toolkit_.calls.empty() ? std::string() : toolkit_.calls.front();
  };
  toolkit_.answer = true;
  toolkit_.Accept(Path("old.html"));
  rules_.BrowseOutput();
  EXPECT_EQ(run(), convert);
  EXPECT_NE(ReadFile(Path("old.html")).find("memo<br>"), std::string::npos);
  EXPECT_EQ(run(), convert) << "the same box, converted again";

  toolkit_.texts[TextBox::txtOFname] = Path("other.html");
  EXPECT_EQ(run(), replace("other.html")) << "typed over";
  toolkit_.Accept(Path("new.html"));
  rules_.BrowseOutput();
  EXPECT_EQ(run(), convert) << "no file of the name: nothing to ask";
  EXPECT_EQ(run(), replace("new.html")) << "the dialog asked nothing about the page written since";

  // A cancel keeps the box and what the dialog asked before.
  toolkit_.Accept(Path("other.html"));
  rules_.BrowseOutput();
  toolkit_.Cancel();
  rules_.BrowseOutput();
  EXPECT_EQ(run(), convert);
}

// The UTF-8 page is a setting kept between runs, off until the user turns it
// on; a window starts as the last one was left, and its pages follow it.
TEST_F(WindowRulesTest, TheUtf8PageIsASettingKeptBetweenRunsThatThePagesFollow) {
  // メモ～ in Shift_JIS, then a lead byte that a blank cuts off.
  WriteFile(Path("memo.txt"), "\x83\x81\x83\x82\x81\x60\r\n\x81 x\r\n");
  toolkit_.Fill(Path("memo.txt"), Path("memo.html"));
  toolkit_.answer = true;
  const auto convert = [&] {
    toolkit_.calls.clear();
    rules_.Convert();
    return ReadFile(Path("memo.html"));
  };
  rules_.Start();
  EXPECT_EQ(toolkit_.calls, Strings{"Check UTF-8 off"});
  EXPECT_NE(convert().find("\x83\x81\x83\x82\x81\x60<br>\r\n\x81 x<br>"), std::string::npos) << "in the text's own encoding";

  toolkit_.calls.clear();
  rules_.Run(Command::kUtf8Page);
  EXPECT_EQ(toolkit_.calls, Strings{"Check UTF-8 on"});
  EXPECT_EQ(toolkit_.settings, (std::map<std::string, bool, std::less<>>{{"utf8_page", true}}));
  // The ～ as a browser reads the text, U+FF5E; the cut byte one U+FFFD, told.
  EXPECT_NE(convert().find("メモ～<br>\r\n\xEF\xBF\xBD x<br>"), std::string::npos);
  EXPECT_EQ(toolkit_.calls.back(), std::string("Inform ") + text::kConverted +
                                       "\r\n文字にならないバイトを 1 か所 U+FFFD (\xEF\xBF\xBD) にしました.");

  FakeToolkit next_run;
  next_run.settings = toolkit_.settings;
  WindowRules next_rules(next_run);
  next_rules.Start();
  EXPECT_EQ(next_run.calls, Strings{"Check UTF-8 on"});
  next_rules.Run(Command::kUtf8Page);
  EXPECT_FALSE(next_run.settings.at("utf8_page"));
}

TEST_F(WindowRulesTest, AFailedConversionIsShownAfterTheHourglassAndTheWindowStays) {
  WriteFile(Path("memo.txt"), "memo\r\n");
  const std::string output = Path("no/such/dir/memo.html");
  toolkit_.Fill(Path("memo.txt"), output, "Memo");
  toolkit_.answer = true;
  rules_.Convert();
  ASSERT_EQ(toolkit_.calls.size(), 4u);
  EXPECT_EQ(toolkit_.calls[1], "WaitCursor on");
  EXPECT_EQ(toolkit_.calls[2], "WaitCursor off");
  EXPECT_EQ(toolkit_.calls[3].rfind("Warn ", 0), 0u) << toolkit_.calls[3];
  EXPECT_NE(toolkit_.calls[3].find(output), std::string::npos) << "names the file: " << toolkit_.calls[3];
}

TEST_F(WindowRulesTest, QuitClosesTheWindowWithoutAQuestion) {
  toolkit_.Fill(Path("memo.txt"), Path("memo.html"), "Memo");
  rules_.Run(Command::kQuit);
  EXPECT_EQ(toolkit_.calls, Strings{"Close"});
}

TEST(CommonDialogTest, TellsACancelApartOnlyWhenCancelErrorIsSet) {
  using Status = FileDialogResult::Status;
  struct Case {
    const char* what;
    bool cancel_error;
    std::function<FileDialogResult()> dialog;
    CommonDialog::Outcome outcome;
    std::string file_name;
  };
  const Case cases[] = {
      {"accepted", true, [] { return FileDialogResult{Status::kAccepted, "/chosen.txt"}; }, CommonDialog::kAccepted,
       "/chosen.txt"},
      {"cancelled, CancelError", true, [] { return FileDialogResult{Status::kCancelled, {}}; },
       CommonDialog::kCancelled, "start.txt"},
      {"cancelled, no CancelError", false, [] { return FileDialogResult{Status::kCancelled, {}}; },
       CommonDialog::kAccepted, "start.txt"},
      {"failed", true, [] { return FileDialogResult{Status::kFailed, "/ignored"}; }, CommonDialog::kFailed,
       "start.txt"},
      {"throws", true, []() -> FileDialogResult { throw std::runtime_error("no dialog"); }, CommonDialog::kFailed,
       "start.txt"},
  };
  for (const Case& c : cases) {
    CommonDialog dialog([&c](const FileDialogRequest&) { return c.dialog(); });
    dialog.CancelError = c.cancel_error;
    dialog.FileName = "start.txt";
    EXPECT_EQ(dialog.ShowOpen(), c.outcome) << c.what;
    EXPECT_EQ(dialog.FileName, c.file_name) << c.what;
  }
}

TEST(FilterEntriesTest, SplitsDescriptionsAndPatterns) {
  using Entries = std::vector<std::pair<std::string, Strings>>;
  EXPECT_EQ(FilterEntries(text::kOpenFilter),
            (Entries{{"Text(*.txt;*.doc)", {"*.txt", "*.doc"}}, {"All Files(*.*)", {"*.*"}}}));
  EXPECT_EQ(FilterEntries(""), Entries{});
  EXPECT_EQ(FilterEntries("Text| *.txt ;;|Dangling"), (Entries{{"Text", {"*.txt"}}}));
}

TEST_F(WindowRulesTest, SaveDialogStartsWithTheOutputOrTheDerivedName) {
  struct Case {
    std::string input;
    std::string output;
    std::string initial;
  };
  const Case cases[] = {
      {"/data/memo.txt", "", "/data/memo.html"},
      {"memo", "", "memo.html"},
      {"/web.old/memo.txt", "", "/web.old/memo.html"},  // the file's own full stop
      {"/data/2026.01.05 議事録.txt", "", "/data/2026.01.05 議事録.html"},  // its last
      {"/data/.notes", "", "/data/.notes.html"},
      {"/data/memo.txt", "/out/page.htm", "/out/page.htm"},
      {"/data/memo.txt", "  ", "  "},  // blanks are not empty
      {"  ", "", "  .html"},
      {"", "", ""},  // nothing chosen yet: no name
  };
  for (const Case& c : cases) {
    FakeToolkit toolkit;
    WindowRules rules(toolkit);
    toolkit.Fill(c.input, c.output);
    toolkit.Cancel();
    rules.BrowseOutput();
    EXPECT_EQ(toolkit.requests.back().file_name, c.initial) << c.input << " | " << c.output;
  }
}

TEST_F(WindowRulesTest, WithBothBoxesEmptyTheSaveDialogStartsWithTheLastChosenName) {
  toolkit_.Accept("/data/memo.txt");
  rules_.BrowseInput();
  toolkit_.Fill("", "");
  toolkit_.Cancel();
  rules_.BrowseOutput();
  EXPECT_EQ(LastRequest().file_name, "/data/memo.txt");
  // The Open dialog always starts with the input box's text, even empty.
  toolkit_.Cancel();
  rules_.BrowseInput();
  EXPECT_EQ(LastRequest().file_name, "");
}

TEST_F(WindowRulesTest, ACancelLeavesTheBoxAsItWas) {
  for (const std::string text : {"", "old.txt"}) {
    for (const TextBox box : {TextBox::txtIFname, TextBox::txtOFname}) {
      toolkit_.calls.clear();
      toolkit_.texts[box] = text;
      // Each operation sets CancelError itself; without it a cancel would
      // come back as an accepted dialog.
      rules_.cdlFOpen.CancelError = false;
      rules_.cdlFOpen.FileName = "/left/over.txt";
      toolkit_.Cancel();
      box == TextBox::txtIFname ? rules_.BrowseInput() : rules_.BrowseOutput();
      EXPECT_EQ(toolkit_.texts[box], text) << Name(box);
      EXPECT_EQ(toolkit_.calls, Strings{}) << Name(box);
    }
  }
}

TEST_F(WindowRulesTest, AnAcceptedOrFailedDialogWritesTheBox) {
  struct Case {
    const char* what;
    TextBox box;
    std::function<void(FakeToolkit&)> script;
    std::string expected;
  };
  const Case cases[] = {
      {"Open accepted", TextBox::txtIFname, [](auto& t) { t.Accept("/new/path.txt"); }, "/new/path.txt"},
      {"Save accepted", TextBox::txtOFname, [](auto& t) { t.Accept("/new/page.html"); }, "/new/page.html"},
      // A failure counts as accepted: the box gets the name the dialog held.
      {"Open failed", TextBox::txtIFname, [](auto& t) { t.Fail(); }, "/data/memo.txt"},
      {"Save failed", TextBox::txtOFname, [](auto& t) { t.Fail(); }, "/data/memo.html"},
      {"Save throws", TextBox::txtOFname, [](auto& t) { t.dialog_throws = true; }, "/data/memo.html"},
  };
  for (const Case& c : cases) {
    FakeToolkit toolkit;
    WindowRules rules(toolkit);
    toolkit.Fill("/data/memo.txt", "");
    c.script(toolkit);
    c.box == TextBox::txtIFname ? rules.BrowseInput() : rules.BrowseOutput();
    EXPECT_EQ(toolkit.texts[c.box], c.expected) << c.what;
    EXPECT_EQ(toolkit.calls, Strings{std::string("SetText ") + Name(c.box) + " " + c.expected})
        << c.what << ": no failure is shown";
  }
}

TEST_F(WindowRulesTest, EachBrowseSetsItsSettingsAndTheOthersStay) {
  using Mode = FileDialogRequest::Mode;
  toolkit_.Cancel();
  rules_.BrowseInput();
  EXPECT_EQ(LastRequest().mode, Mode::kOpen);
  EXPECT_EQ(LastRequest().filter, text::kOpenFilter);
  EXPECT_FALSE(LastRequest().overwrite_prompt);
  EXPECT_EQ(LastRequest().default_ext, "") << "before the first Save dialog";

  toolkit_.Cancel();
  rules_.BrowseOutput();
  EXPECT_EQ(LastRequest().mode, Mode::kSave);
  EXPECT_EQ(LastRequest().filter, text::kSaveFilter);
  EXPECT_TRUE(LastRequest().overwrite_prompt);
  EXPECT_EQ(LastRequest().default_ext, "html");
  EXPECT_EQ(rules_.cdlFOpen.Flags, CommonDialog::kOverwritePrompt);

  toolkit_.Cancel();
  rules_.BrowseInput();
  EXPECT_EQ(LastRequest().filter, text::kOpenFilter);
  EXPECT_FALSE(LastRequest().overwrite_prompt);
  EXPECT_EQ(LastRequest().default_ext, "html") << "kept from the Save dialog";
  EXPECT_EQ(rules_.cdlFOpen.Flags, 0);
  EXPECT_TRUE(rules_.cdlFOpen.CancelError);
}

TEST(HelpDocumentPathTest, IsBesideTheProgramUnderItsName) {
  struct Case {
    const char* executable;
    const char* separators;
    const char* document;
  };
  const Case cases[] = {
      {"/opt/tools/marbrook", "/", "/opt/tools/marbrook.TXT"},
      {"/opt/tools/conv", "/", "/opt/tools/conv.TXT"},  // renamed: the new name
      {"/opt/my.tools/marbrook", "/", "/opt/my.tools/marbrook.TXT"},
      {"/opt/tools/a.b.exe", "/", "/opt/tools/a.b.TXT"},  // only the last extension goes
      {"/marbrook", "/", "/marbrook.TXT"},
      {"C:\\Tools\\Quelm.exe", "\\/", "C:\\Tools\\Quelm.TXT"},
      {"C:\\Tools\\conv.exe", "\\/", "C:\\Tools\\conv.TXT"},
      {"C:/Tools/Quelm.exe", "\\/", "C:/Tools\\Quelm.TXT"},  // the separator put in is the platform's
  };
  for (const Case& c : cases) EXPECT_EQ(HelpDocumentPath(c.executable, c.separators), c.document) << c.executable;
}

TEST(AboutTextTest, ShowsTheMinorNumberWithTwoDigitsAtLeast) {
  struct Case {
    int major;
    int minor;
    const char* text;
  };
  const Case cases[] = {
      {0, 21, "Marbrookのバージョン情報#Marbrook Ver.0.21"},
      {0, 5, "Marbrookのバージョン情報#Marbrook Ver.0.05"},
      {1, 123, "Marbrookのバージョン情報#Marbrook Ver.1.123"},
      {10, 0, "Marbrookのバージョン情報#Marbrook Ver.10.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(AboutText("Marbrook", c.major, c.minor), c.text) << c.minor;
}

TEST_F(WindowRulesTest, HelpShowsTheDocumentThroughTheDesktopOrItsOwnViewer) {
  WriteFile(Path("marbrook.TXT"), "help");
  WriteFile(Path("lower.txt"), "help");
  fs::create_directory(Path("folder.TXT"));
  struct Case {
    const char* program;
    bool desktop_opens;
    Strings shown;
    bool desktop_fails = false;
  };
  const std::string document = Path("marbrook.TXT");
  const Case cases[] = {
      {"marbrook", true, {"ShellOpenDocument " + document}},
      // The desktop would give it back to this program, or has none.
      {"marbrook", false, {"ShowDocument " + document}},
      // Its program could not be started after all.
      {"marbrook", true, {"ShellOpenDocument " + document, "ShowDocument " + document}, true},
      {"missing", true, {Warning(text::kNoHelpDocument)}},
#ifndef _WIN32
      // ".TXT" in capitals; Windows' file names ignore letter case.
      {"lower", true, {Warning(text::kNoHelpDocument)}},
#endif
      {"folder", false, {Warning(text::kNoHelpDocument)}},  // there, but no file to read
  };
  for (const Case& c : cases) {
    toolkit_.calls.clear();
    toolkit_.desktop_opens_documents = c.desktop_opens;
    toolkit_.desktop_fails = c.desktop_fails;
    // Asked at each command: the program may have been renamed since.
    toolkit_.executable = Path(c.program);
    rules_.Run(Command::kHelpDocument);
    EXPECT_EQ(toolkit_.calls, c.shown) << c.program;
  }
}

TEST_F(WindowRulesTest, HomePageAndAboutBox) {
  rules_.Run(Command::kHomePage);
  rules_.Run(Command::kAbout);
  EXPECT_EQ(toolkit_.calls, (Strings{std::string("ShellOpenAddress ") + build::kHomePage,
                                     std::string("ShellAbout Marbrookのバージョン情報#Marbrook Ver.0.21 | ") +
                                         build::kCopyright}));
}

// Dropped from a folder whose name holds a full stop, beside an unrelated
// page: the page proposed is the file's own, and its title is its name.
TEST_F(WindowRulesTest, ADroppedFileConvertedWithoutATitleIsTitledByItsPageName) {
  fs::create_directory(Path("report.2024"));
  const std::string input = Path("report.2024/memo.txt");
  const std::string page = Path("report.2024/memo.html");
  WriteFile(input, "memo\r\n");
  WriteFile(Path("report.html"), "unrelated");
  rules_.DropFiles({input});
  toolkit_.Accept(page);
  rules_.BrowseOutput();
  EXPECT_EQ(LastRequest().file_name, page);
  toolkit_.answer = true;
  rules_.Convert();
  EXPECT_NE(ReadFile(page).find("<title>memo.html</title>\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(Path("report.html")), "unrelated");
}

TEST_F(WindowRulesTest, ADroppedFileGoesIntoTheInputBoxAndNothingElseHappens) {
  toolkit_.Fill("old.txt", "old.html", "title");
  rules_.DropFiles({});
  rules_.DropFiles({"/data/first.txt", "/data/second.txt"});
  EXPECT_EQ(toolkit_.calls, Strings{"SetText txtIFname /data/first.txt"});
  EXPECT_EQ(toolkit_.texts[TextBox::txtOFname], "old.html");
}

TEST(LayoutScaleTest, GrowsTheLayoutOnlyAsFarAsTheWidestNeedAsks) {
  // What each control needs, as a font would: labels wide, boxes a line,
  // buttons their caption, all in pixels at 96 DPI.
  const auto measure = [](int label_width, int box_height, int button_width) {
    return [=](const Control& c) -> Extent {
      switch (c.kind) {
        case ControlKind::kLabel:
          return {label_width, 16};
        case ControlKind::kTextBox:
          return {0, box_height};
        case ControlKind::kButton:
          break;
      }
      return {button_width, 18};
    };
  };
  // The tightest label has 1440 - 120 - 75 twips: 83 px at 96 DPI.
  EXPECT_DOUBLE_EQ(LayoutScale(measure(83, 25, 57), 96, 96), 1.0);
  EXPECT_DOUBLE_EQ(LayoutScale(measure(40, 10, 20), 96, 96), 1.0) << "never smaller";
  EXPECT_DOUBLE_EQ(LayoutScale(measure(166, 25, 57), 96, 96), 2.0);
  EXPECT_DOUBLE_EQ(LayoutScale(measure(83, 30, 57), 96, 96), 1.2);
  EXPECT_DOUBLE_EQ(LayoutScale(measure(83, 25, 114), 96, 96), 2.0) << "the narrow browse buttons";
  // At 144 DPI the same font takes one and a half times the pixels.
  EXPECT_DOUBLE_EQ(LayoutScale(measure(124, 37, 85), 144, 144), 1.0);
  EXPECT_NEAR(LayoutScale(measure(149, 37, 85), 144, 144), 1.2, 0.01);

  EXPECT_EQ(ScaledPixels(kClientWidth, 1.0, 96), 393);
  EXPECT_EQ(ScaledPixels(kClientHeight, 1.0, 96), 161);
  EXPECT_EQ(ScaledPixels(kClientWidth, 1.2, 96), 472);
  // A 16 px label is centred on a 25 px box at 8 px: at 12.
  EXPECT_EQ(LabelTop(ControlNamed("txtIFname"), 16, 1.0, 96), 12);
}

// Both toolkits place their controls by this one layout.
TEST(LayOutTest, GrowsEveryPlaceByOneFactorAndSizesTheLabelsToTheirCaptions) {
  const auto measure = [](int label_width) {
    return [=](const Control& c) -> Extent {
      if (c.kind == ControlKind::kLabel) return {label_width, 16};
      return {0, 0};
    };
  };
  const WindowLayout fits = LayOut(measure(60), 96, 96);
  EXPECT_DOUBLE_EQ(fits.scale, 1.0);
  EXPECT_EQ(fits.client_width, 393);
  EXPECT_EQ(fits.client_height, 161);
  const auto place = [](const WindowLayout& layout, const char* name) {
    return layout.places[static_cast<std::size_t>(&ControlNamed(name) - kControls)];
  };
  EXPECT_EQ(place(fits, "cmdOK"), (Place{224, 128, 73, 25}));
  EXPECT_EQ(place(fits, "lblIFname"), (Place{8, 12, 60, 16})) << "its caption's size, level with its box";

  // Twice the room a label has: twice the window, the label as wide as its
  // caption and still level with its box.
  const WindowLayout grown = LayOut(measure(166), 96, 96);
  EXPECT_DOUBLE_EQ(grown.scale, 2.0);
  EXPECT_EQ(grown.client_width, 786);
  EXPECT_EQ(grown.client_height, 322);
  EXPECT_EQ(place(grown, "cmdOK"), (Place{448, 256, 146, 50}));
  EXPECT_EQ(place(grown, "lblOFname"), (Place{16, 113, 166, 16}));
  EXPECT_LE(place(grown, "lblOFname").left + 166, place(grown, "txtOFname").left);
}

TEST(TwipsTest, ConvertsAtTheLogicalDpi) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  const Case cases[] = {
      {15, 96, 1}, {5895, 96, 393}, {2415, 96, 161},  // 15 twips to a pixel at 96 DPI
      {1440, 120, 120}, {375, 120, 31}, {5895, 144, 590},  // 31.25 and 589.5 rounded
  };
  for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
}

TEST(CentringTest, HalvesTheFreeSpaceTowardZero) {
  const std::pair<double, int> cases[] = {
      {301, 150}, {-101, -50}, {300, 150}, {1, 0}, {-1, 0}, {0, 0},
      {300.6, 150},  // rounded to 301 first
      {-100.6, -50},
  };
  for (const auto& [free, offset] : cases) EXPECT_EQ(CentredOffset(free), offset) << free;

  struct Place {
    int screen;
    int window;
    double dpi;
    int position;
  };
  const Place places[] = {
      {1920, 455, 96, 732},    // 21975 twips left, 10987 of them
      {1920, 683, 144, 619},   // 618.5 pixels, rounded in twips
      {1024, 1100, 96, -38},   // wider than the screen
  };
  for (const Place& p : places) {
    EXPECT_EQ(CentredPosition(p.screen, p.window, p.dpi), p.position) << p.window << " on " << p.screen;
  }
}

}  // namespace
}  // namespace marbrook::window
