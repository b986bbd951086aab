#pragma once

// Every text the program shows its user, each written once: the window of
// every toolkit and the command line take them from here. UTF-8.

namespace marbrook::text {

inline constexpr char kWindowCaption[] = "Marbrook for Windows9x";
// No display to show the window on: none set, or none that answers.
inline constexpr char kNoDisplay[] = "ウィンドウを表示する画面がありません.";

// Warnings: the convert command's checks, the command line's refusals and
// the Help command.
inline constexpr char kNoFileName[] = "ファイル名を指定して下さい.";
inline constexpr char kSameFile[] = "ファイル名が同じです.";
inline constexpr char kNoInputFile[] = "入力ファイルが存在しません.";
// The input is there, but may not be read: permissions, or another program
// holds it.
inline constexpr char kInputUnreadable[] = "入力ファイルを読み込めません.";
// A folder given as the input, by mistake for a file in it or for -o.
inline constexpr char kInputIsAFolder[] = "入力ファイルがフォルダーです.";
inline constexpr char kDeviceName[] = "デバイス名はファイル名に使えません.";
// The page is not written where its name leads: a device, a FIFO, another
// user's link in a folder anyone may write to. The engine says which.
inline constexpr char kPageRefused[] = "出力ファイルには書き込みません.";
inline constexpr char kNoHelpDocument[] = "ドキュメントファイルが見つかりません.";
// The command line's page given as a folder (-o DIR) for one file, which
// names no page; and an input whose name gives none.
inline constexpr char kOutputIsAFolder[] = "出力ファイルがフォルダーです.";
inline constexpr char kNoPageName[] = "入力ファイルの名前からページの名前ができません (-o で指定できます).";
// A device's page beside it (marbrook /dev/zero): its folder is the
// system's, of devices, not one for pages.
inline constexpr char kNoPageBesideADevice[] = "デバイスのフォルダーにはページを書きません (-o で指定できます).";
// A file is where the page named after its file would go, and it is none
// of this program's pages: the user's own, kept unless --force.
inline constexpr char kNotAPage[] = "出力ファイルはこのプログラムのページではないので置き換えません (--force で置き換えます).";
// The input is plainly no text; the reason follows its name, the format's
// name before the kinds: "PNG 形式の画像です".
inline constexpr char kNotText[] = "テキストファイルではありません.";
inline constexpr char kNulBytes[] = "NUL バイトがあります";
inline constexpr char kImageFormat[] = " 形式の画像です";
inline constexpr char kArchiveFormat[] = " 形式の圧縮ファイルです";
inline constexpr char kExecutableFormat[] = " 形式の実行ファイルです";

// The command line's refusals within a run of several files, each followed
// by the earlier file and its page.
inline constexpr char kSamePageInRun[] = "出力ファイルが前のファイルと同じです.";
inline constexpr char kInputIsPageInRun[] = "入力ファイルが前のファイルの出力ファイルです.";
inline constexpr char kPageIsInputInRun[] = "出力ファイルが前の入力ファイルです.";
// The progress line of a long run, on a terminal: files done, files in
// all, the MB read so far, within files too, and the speed; the file in
// hand follows.
inline constexpr char kProgress[] = "%zu/%zu ファイル  %.0f MB  %.1f MB/s  ";
// The box at the end of a run lists only the first of many messages; the
// last line tells where all of them are.
inline constexpr char kMoreMessages[] = "ほか %zu 件";
inline constexpr char kAllOnStandardError[] = "すべて標準エラー出力に書きました.";
inline constexpr char kAllInLog[] = "すべて次のファイルに書きました: ";
// On a UTF-8 page, how often a byte or more of the text made no character,
// each shown as U+FFFD, as a browser shows it: a note, the page is written.
inline constexpr char kReplaced[] = "文字にならないバイトを %llu か所 U+FFFD (�) にしました.";

// What the Windows program's box says to someone who started it with /? or
// --help from the desktop, where the terminal's usage would be cut into a
// narrow box: what it does, how to give it files, where its help lies (the
// path follows).
inline constexpr char kDesktopHelp[] =
    "Marbrook は, テキストファイルを HTML ページに変換します.\r\n\r\n"
    "テキストファイルを marbrook.exe かそのショートカットの上にドロップするか, "
    "エクスプローラーでファイルを選んで右クリックし, [送る] の [Marbrook] を選ぶと, "
    "同じフォルダーにページができます (memo.txt なら memo.html). "
    "いくつ選んでもかまいません. UTF-8 のページにするには [Marbrook (UTF-8)] を選びます.\r\n\r\n"
    "ファイルを渡さずに起動すると (スタート メニューから), ウィンドウが開きます.\r\n\r\n"
    "詳しくはヘルプをご覧ください:\r\n";

// The convert command's question and its completion box. Lines are joined
// with CR LF; a toolkit that shows a CR turns it into its own line break.
inline constexpr char kConvertQuestion[] = "HTMLファイルに変換します.\r\nよろしいですか?";
// Where the output is there already: its name between the lines, and the
// words of every Save dialog. No is the default.
inline constexpr char kReplaceQuestionHead[] = "HTMLファイルに変換します.\r\n";
inline constexpr char kReplaceQuestionTail[] = " は既に存在します.\r\n上書きしますか?";
inline constexpr char kConverted[] = "HTMLファイルの変換が終了しました.";

// The file dialogs' choices: description and patterns alternately, "|"
// between them, ";" between the patterns of one entry.
inline constexpr char kOpenFilter[] = "Text(*.txt;*.doc)|*.txt;*.doc|All Files(*.*)|*.*";
inline constexpr char kSaveFilter[] = "Hyper Text(*.htm;*.html)|*.htm;*.html|All Files(*.*)|*.*";
inline constexpr char kPageExtension[] = "html";

// The About box's application text: before "#" its title, after it the
// first line.
inline constexpr char kAboutTitleTail[] = "のバージョン情報";
inline constexpr char kAboutVersion[] = " Ver.";

}  // namespace marbrook::text
