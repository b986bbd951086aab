#pragma once

// The window frmQuelm as every toolkit builds it: its controls in tab order
// at their places in twips, its menus, and the command each one runs.

#include <array>
#include <functional>
#include <iterator>
#include <span>

namespace marbrook::window {

// What a button or a menu entry runs. Buttons and menu entries that share a
// command share one operation.
enum class Command {
  kNone,
  kConvert,
  kQuit,
  kBrowseInput,
  kBrowseOutput,
  kUtf8Page,
  kHelpDocument,
  kHomePage,
  kAbout,
};

// The three text boxes, whose texts the commands read and write.
enum class TextBox { txtIFname, txtOFname, txtTitle };

enum class ControlKind { kLabel, kTextBox, kButton };

// Places in twips (1/1440 inch) from the client area's top left corner. "&"
// in a caption marks its access key; a label's key moves the focus to the
// control after it, its box.
struct Control {
  const char* name;
  ControlKind kind;
  const char* caption;
  int left;
  int top;
  int width;
  int height;
  Command command;  // of a button
};

// The area below the menu bar.
inline constexpr int kClientWidth = 5895;
inline constexpr int kClientHeight = 2415;

// In tab order; the first box takes the focus when the window appears.
inline constexpr Control kControls[] = {
    {"lblIFname", ControlKind::kLabel, "入力ファイル(&I):", 120, 240, 1170, 180, Command::kNone},
    {"txtIFname", ControlKind::kTextBox, "", 1440, 120, 3375, 375, Command::kNone},
    {"cmdIBrows", ControlKind::kButton, "参照...", 4920, 120, 855, 375, Command::kBrowseInput},
    {"lblOFname", ControlKind::kLabel, "出力ファイル(&O):", 120, 840, 1245, 180, Command::kNone},
    {"txtOFname", ControlKind::kTextBox, "", 1440, 720, 3375, 375, Command::kNone},
    {"cmdOBrows", ControlKind::kButton, "参照...", 4920, 720, 855, 375, Command::kBrowseOutput},
    {"Label1", ControlKind::kLabel, "タイトル(&T):", 120, 1440, 840, 180, Command::kNone},
    {"txtTitle", ControlKind::kTextBox, "", 1440, 1320, 3375, 375, Command::kNone},
    {"cmdOK", ControlKind::kButton, "変換(&C)", 3360, 1920, 1095, 375, Command::kConvert},
    {"cmdCancel", ControlKind::kButton, "終了(&X)", 4680, 1920, 1095, 375, Command::kQuit},
};
// Enter presses it.
inline constexpr const char* kDefaultButton = "cmdOK";
// Esc presses it.
inline constexpr const char* kCancelButton = "cmdCancel";

// A menu of the menu bar and its entries; an entry without a caption is a
// separator line. A check entry shows a setting, checked when it is on.
struct MenuEntry {
  const char* name;
  const char* caption;
  Command command;
  bool check = false;
};
struct Menu {
  const char* name;
  const char* caption;
  std::span<const MenuEntry> entries;
};

inline constexpr MenuEntry kFileEntries[] = {
    {"mnuIBrows", "入力ファイル名(&I)...", Command::kBrowseInput},
    {"mnuOBrows", "出力ファイル名(&O)...", Command::kBrowseOutput},
    {"mnuSep", nullptr, Command::kNone},
    {"mnuUtf8", "UTF-8 で出力(&U)", Command::kUtf8Page, true},
    {"mnuSep2", nullptr, Command::kNone},
    {"mnuExit", "終了(&X)", Command::kQuit},
};
inline constexpr MenuEntry kHelpEntries[] = {
    {"mnuDoc", "ヘルプ(&H)", Command::kHelpDocument},
    {"mnuWeb", "ホームページ(&P)", Command::kHomePage},
    {"mnuAbout", "バージョン情報(&A)...", Command::kAbout},
};
inline constexpr Menu kMenus[] = {
    {"mnuFile", "ファイル(&F)", kFileEntries},
    {"mnuHelp", "ヘルプ(&H)", kHelpEntries},
};

// The least room between a label's caption and its box, in twips: as close
// as the output file's label comes to its box in kControls.
inline constexpr int kLabelGap = 75;

// What a control needs to show its caption or a line of text whole, in
// pixels at the window's DPI, as the toolkit measures it with its font.
struct Extent {
  int width = 0;
  int height = 0;
};

// The factor by which the whole layout, window and controls alike, grows so
// that every caption shows whole with the toolkit's font: each label ends
// kLabelGap before its box, each button holds its caption, each text box a
// line. 1 when the places in kControls already suffice: the layout only
// grows. `needed` is asked about each element of kControls itself.
double LayoutScale(const std::function<Extent(const Control&)>& needed, double dpi_x, double dpi_y);

// A control's place in pixels from the client area's top left corner.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// The window as every toolkit lays it out with its font: the client area
// and every control grown alike by LayoutScale, each label as large as its
// caption needs, level with its box's text. `needed` as for LayoutScale.
struct WindowLayout {
  double scale = 1;
  int client_width = 0;
  int client_height = 0;
  std::array<Place, std::size(kControls)> places{};  // in the order of kControls
};
WindowLayout LayOut(const std::function<Extent(const Control&)>& needed, double dpi_x, double dpi_y);

// A place in twips, scaled, as pixels at the given DPI.
int ScaledPixels(int twips, double scale, double dpi);

// The top of a label `label_height` pixels high, whose caption is then
// centred on its box as the box's text is.
int LabelTop(const Control& box, int label_height, double scale, double dpi_y);

// The control after `label`, an element of kControls: the box its access
// key moves the focus to.
const Control& BoxOfLabel(const Control& label);

// The control of that name, which must be one of kControls.
const Control& ControlNamed(const char* name);

// The box's control name, "txtIFname" for TextBox::txtIFname.
const char* Name(TextBox box);

}  // namespace marbrook::window
