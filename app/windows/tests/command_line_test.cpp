#include "command_line.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/utf16.h"
#include "test_support.h"

namespace marbrook {
namespace {

TEST(ArgumentText, FollowsTheProgramNameAndItsBlanks) {
  struct Case {
    std::wstring_view command_line;
    std::wstring_view argument_text;
  };
  const Case cases[] = {
      {L"marbrook.exe", L""},
      {L"marbrook.exe   ", L""},
      {LR"("C:\Program Files\Marbrook\marbrook.exe")", L""},
      {LR"(marbrook.exe C:\doc\memo.txt)", LR"(C:\doc\memo.txt)"},
      {L"marbrook.exe \t C:\\doc\\memo.txt", LR"(C:\doc\memo.txt)"},
      // Blanks inside the program's quoted name do not end it.
      {LR"("C:\Program Files\marbrook.exe" C:\doc\memo.txt)", LR"(C:\doc\memo.txt)"},
      // Neither split nor unquoted: blanks and quotes inside stay.
      {LR"(marbrook.exe C:\my doc\a  b.txt)", LR"(C:\my doc\a  b.txt)"},
      {LR"(marbrook.exe C:\doc\"a".txt)", LR"(C:\doc\"a".txt)"},
      {LR"(marbrook.exe "C:\a b.txt" "C:\c.txt")", LR"("C:\a b.txt" "C:\c.txt")"},
      {LR"(marbrook.exe "C:\a b.txt)", LR"("C:\a b.txt)"},
      {LR"(marbrook.exe C:\memo.txt )", LR"(C:\memo.txt )"},
      // Explorer's quoted drop loses its one pair of quotes.
      {LR"("C:\Program Files\marbrook.exe" "C:\my doc\memo.txt")", LR"(C:\my doc\memo.txt)"},
      {LR"(marbrook.exe "")", L""},
      {LR"(marbrook.exe ")", LR"(")"},
      // A quote opening the program's name runs to the next one only.
      {LR"("marbrook".exe x)", L".exe x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgumentText(c.command_line), c.argument_text) << ToUtf8(c.command_line);
  }
}

// As the system splits them, and as Explorer writes several dropped files.
TEST(Arguments, SplitAsTheSystemSplits) {
  struct Case {
    std::wstring command_line;
    std::vector<std::wstring> arguments;
  };
  const Case cases[] = {
      {L"marbrook.exe", {}},
      {LR"("C:\Program Files\Marbrook\marbrook.exe" "C:\my doc\a b.txt" C:\doc\メモ.txt)",
       {LR"(C:\my doc\a b.txt)", L"C:\\doc\\メモ.txt"}},
      {LR"(marbrook.exe C:\a.txt  "C:\b c.txt")", {LR"(C:\a.txt)", LR"(C:\b c.txt)"}},
      {LR"(marbrook.exe C:\my doc\a.txt)", {LR"(C:\my)", LR"(doc\a.txt)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Arguments(c.command_line), c.arguments) << ToUtf8(c.command_line);
}

TEST(ArgumentText, KeepsEveryCharacterOfAJapaneseName) {
  const std::wstring name = L"C:\\文書\\ソ表\\メモ.txt";
  EXPECT_EQ(ArgumentText(L"marbrook.exe " + name), name);
  EXPECT_EQ(ToUtf16(ToUtf8(name)), name);
  EXPECT_EQ(ToUtf8(L"ソ"), "\xE3\x82\xBD");
}

// Started in its own folder, as the Start menu's shortcut starts it, the
// window starts in Documents; started anywhere else, there.
TEST(WindowFolder, IsDocumentsInsteadOfTheProgramsOwn) {
  test::TempDir tmp;
  const std::wstring root = tmp.path().wstring();
  const std::wstring folder = root + L"\\Program Files\\Marbrook";
  const std::wstring documents = root + L"\\Documents";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(documents);
  const std::wstring program = folder + L"\\marbrook.exe";
  wchar_t short_name[MAX_PATH];
  const DWORD n = ::GetShortPathNameW(folder.c_str(), short_name, MAX_PATH);
  ASSERT_GT(n, 0u);
  struct {
    const char* what;
    std::wstring current;
    std::wstring program;
    std::wstring documents;
    std::wstring folder;
  } const cases[] = {
      {"the program's own", folder, program, documents, documents},
      {"with a separator after it", folder + L"\\", program, documents, documents},
      {"in another case", root + L"\\PROGRAM FILES\\marbrook", program, documents, documents},
      {"by its short name", std::wstring(short_name, n), program, documents, documents},
      {"another folder", root, program, documents, root},
      {"no Documents", folder, program, L"", folder},
      {"the program named without a folder", folder, L"marbrook.exe", documents, folder},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowFolder(c.current, c.program, c.documents), c.folder) << c.what;
}

}  // namespace
}  // namespace marbrook
