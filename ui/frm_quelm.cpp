/*
 * Builds the main window, with its positions given in twips, and runs a conversion from what the
 * user enters. The browse handlers fill the file name boxes through one shared CommonDialog;
 * Convert has the names checked by ParCheck, asks the user, calls the engine and reports the
 * outcome. Buttons and menu entries lead to the same handlers. Message boxes, file dialogs, opened
 * documents and the about box go through WindowServices, whose pointers must stay valid as long as
 * the window does.
 */
#include "frm_quelm.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <limits>
#include <string>

#include "common_dialog.h"
#include "help_menu.h"
#include "marbrook/build_info.h"
#include "marbrook/engine.h"
#include "message_boxes.h"
#include "twips.h"

namespace marbrook {
namespace {

// Client area below the menu bar, in twips.
constexpr int kClientWidth = 5895;
// A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and the client area is 5895 / 15 = 393
// by 2415 / 15 = 161 pixels.
constexpr int kClientHeight = 2415;

// File names reach the engine in the file system's encoding; titles in UTF-8.
std::string FileNameBytes(const QString& name) { return QFile::encodeName(name).toStdString(); }

// One icon with three sizes lets Qt choose the one that suits the title bar or the task switcher
// instead of scaling a single picture.
QIcon WindowIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/icons/marbrook-%1.png").arg(size));
  return icon;
}

// Restores the pointer also when the conversion throws.
class Hourglass {
 public:
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore. That is why
  // the class cannot be copied: a copy would restore twice.
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

// The objects are static, so the pointers handed out stay valid after the return, and every call
// gives the same ones.
WindowServices DesktopWindowServices() {
  static QtMessageBoxes boxes;
  static QtFileDialogBackend file_dialog;
  static DesktopShellOpen shell;
  static QtShellAbout about;
  return {&boxes, &file_dialog, &shell, &about, &ExecutablePath};
}

// CustomizeWindowHint switches off the default title bar buttons; only the hints listed after it
// come back, so the window has a close button but none to minimise or maximise.
frmQuelm::frmQuelm(const WindowServices& services, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services) {
  setObjectName(QStringLiteral("frmQuelm"));
  setWindowTitle(QStringLiteral("Marbrook for Windows9x"));
  setWindowIcon(WindowIcon());

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  // Must come before CreateControls, which makes every control a child of client_.
  client_->setFixedSize(TwipsToPixels(kClientWidth, logicalDpiX()), TwipsToPixels(kClientHeight, logicalDpiY()));
  CreateControls();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client_);
  // The window takes the size of menu bar and client area, and keeps it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Comes after the layout is made, since CreateMenus hands the menu bar to it.
  CreateMenus();

  // The browse handlers use this object. They are connected already, but no click can arrive
  // before the constructor has returned to the event loop.
  cdlFOpen_ = new CommonDialog(*services_.file_dialog, this);
  cdlFOpen_->setObjectName(QStringLiteral("cdlFOpen"));

  txtIFname_->setFocus();
}

// Nothing is deleted by hand: the client area, the controls, the menu bar and cdlFOpen_ are
// descendants of the window, and Qt deletes them with it.
frmQuelm::~frmQuelm() = default;

// Places a control relative to its parent, with the horizontal and vertical resolution applied
// separately. At 96 dpi a text box at 1440, 120 of 3375 by 375 twips lands at 96, 8 and measures
// 225 by 25 pixels.
void frmQuelm::SetPlace(QWidget* control, int left, int top, int width, int height) const {
  const double x = logicalDpiX();
  const double y = logicalDpiY();
  control->setGeometry(TwipsToPixels(left, x), TwipsToPixels(top, y), TwipsToPixels(width, x),
                       TwipsToPixels(height, y));
}

void frmQuelm::CreateControls() {
  const auto label = [this](const char* name, const char* caption, int left, int top, int width, int height) {
    auto* l = new QLabel(QString::fromUtf8(caption), client_);
    l->setObjectName(QString::fromLatin1(name));
    SetPlace(l, left, top, width, height);
    return l;
  };
  const auto text_box = [this](const char* name, int left, int top) {
    auto* t = new QLineEdit(client_);
    t->setObjectName(QString::fromLatin1(name));
    // Long titles and paths are the user's business.
    t->setMaxLength(std::numeric_limits<int>::max());
    SetPlace(t, left, top, 3375, 375);
    return t;
  };
  const auto button = [this](const char* name, const char* caption, int left, int top, int width) {
    auto* b = new QPushButton(QString::fromUtf8(caption), client_);
    b->setObjectName(QString::fromLatin1(name));
    SetPlace(b, left, top, width, 375);
    return b;
  };

  // Created in tab order.
  lblIFname_ = label("lblIFname", "入力ファイル(&I):", 120, 240, 1170, 180);
  txtIFname_ = text_box("txtIFname", 1440, 120);
  cmdIBrows_ = button("cmdIBrows", "参照...", 4920, 120, 855);
  lblOFname_ = label("lblOFname", "出力ファイル(&O):", 120, 840, 1245, 180);
  txtOFname_ = text_box("txtOFname", 1440, 720);
  cmdOBrows_ = button("cmdOBrows", "参照...", 4920, 720, 855);
  Label1_ = label("Label1", "タイトル(&T):", 120, 1440, 840, 180);
  txtTitle_ = text_box("txtTitle", 1440, 1320);
  cmdOK_ = button("cmdOK", "変換(&C)", 3360, 1920, 1095);
  cmdCancel_ = button("cmdCancel", "終了(&X)", 4680, 1920, 1095);

  // A label's access key passes the focus to its box.
  lblIFname_->setBuddy(txtIFname_);
  lblOFname_->setBuddy(txtOFname_);
  Label1_->setBuddy(txtTitle_);
  // Labels size themselves to their captions from their places.
  for (QLabel* l : {lblIFname_, lblOFname_, Label1_}) l->adjustSize();

  // Each call links one pair, so the pairs must run from front to back: seven controls need six
  // calls. The labels are left out, as they pass the focus on to their boxes.
  QWidget* const order[] = {txtIFname_, cmdIBrows_, txtOFname_, cmdOBrows_, txtTitle_, cmdOK_, cmdCancel_};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Enter in a text box therefore starts Convert, which still asks before it writes.
  cmdOK_->setDefault(true);

  connect(cmdOK_, &QPushButton::clicked, this, &frmQuelm::Convert);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmQuelm::Quit);
  connect(cmdIBrows_, &QPushButton::clicked, this, &frmQuelm::BrowseInput);
  connect(cmdOBrows_, &QPushButton::clicked, this, &frmQuelm::BrowseOutput);
}

void frmQuelm::CreateMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("menuBar"));
  // As the layout's menu bar it gets its own height above client_, so it covers no control and
  // counts in the fixed window size.
  layout()->setMenuBar(bar);

  const auto menu = [bar](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    // The menu and the action that opens it share a name; a lookup by name has to give the type as
    // well.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  const auto entry = [](QMenu* m, const char* name, const char* caption) {
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };

  QMenu* mnuFile = menu("mnuFile", "ファイル(&F)");
  connect(entry(mnuFile, "mnuIBrows", "入力ファイル名(&I)..."), &QAction::triggered, this, &frmQuelm::BrowseInput);
  connect(entry(mnuFile, "mnuOBrows", "出力ファイル名(&O)..."), &QAction::triggered, this, &frmQuelm::BrowseOutput);
  mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuSep"));
  connect(entry(mnuFile, "mnuExit", "終了(&X)"), &QAction::triggered, this, &frmQuelm::Quit);

  QMenu* mnuHelp = menu("mnuHelp", "ヘルプ(&H)");
  connect(entry(mnuHelp, "mnuDoc", "ヘルプ(&H)"), &QAction::triggered, this, &frmQuelm::OpenHelpDocument);
  connect(entry(mnuHelp, "mnuWeb", "ホームページ(&P)"), &QAction::triggered, this, &frmQuelm::OpenHomePage);
  connect(entry(mnuHelp, "mnuAbout", "バージョン情報(&A)..."), &QAction::triggered, this,
          [this] { ShowAbout(*this); });
}

void frmQuelm::showEvent(QShowEvent* event) {
  // Once, before the window first appears.
  if (!centred_) {
    // A show event comes again when the window is shown after being hidden; without the flag it
    // would jump back from where the user had moved it.
    centred_ = true;
    Centre();
  }
  QDialog::showEvent(event);
}

void frmQuelm::keyPressEvent(QKeyEvent* event) {
  // Esc presses the cancel button; QDialog would only hide the window.
  if (event->matches(QKeySequence::Cancel)) {
    // Takes the same way as a mouse click, through the clicked signal to Quit.
    cmdCancel_->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmQuelm::Centre() {
  QScreen* const s = screen();
  // Without a screen there is nothing to centre on, and the window system chooses the place.
  if (s == nullptr) return;
  const double dpi_x = logicalDpiX();
  const double dpi_y = logicalDpiY();
  // This is the whole screen, including what a taskbar covers. On a second screen its left or top
  // edge may not be zero, so move() below adds the edges to the offsets.
  const QRect area = s->geometry();
  // The outer size: frame, title bar and menu bar, as far as the platform
  // knows the frame before the window is shown.
  const QSize outer = frameGeometry().size();
  const int left = CentredOffset(PixelsToTwips(area.width(), dpi_x) - PixelsToTwips(outer.width(), dpi_x));
  const int top = CentredOffset(PixelsToTwips(area.height(), dpi_y) - PixelsToTwips(outer.height(), dpi_y));
  move(area.left() + TwipsToPixels(left, dpi_x), area.top() + TwipsToPixels(top, dpi_y));
}

// Passed turns true only at the very end, so every early return means refusal. The checks stop at
// the first failure, so the user sees one warning at a time. The title is not checked, nor is an
// output file that exists already.
void frmQuelm::ParCheck(bool& Passed) {
  Passed = false;
  const QString input = txtIFname_->text();
  const QString output = txtOFname_->text();
  if (input.isEmpty() || output.isEmpty()) {
    services_.boxes->Warn(this, QStringLiteral("ファイル名を指定して下さい."));
    return;
  }
  // Equal texts are settled without asking the engine; SameFile is there for two spellings of one
  // file, such as another case on Windows.
  if (input == output || SameFile(FileNameBytes(input), FileNameBytes(output))) {
    services_.boxes->Warn(this, QStringLiteral("ファイル名が同じです."));
    return;
  }
  if (!FileExists(FileNameBytes(input))) {
    services_.boxes->Warn(this, QStringLiteral("入力ファイルが存在しません."));
    return;
  }
  Passed = true;
}

void frmQuelm::Convert() {
  bool passed = false;
  ParCheck(passed);
  if (!passed) return;
  if (!services_.boxes->Ask(this, QStringLiteral("HTMLファイルに変換します.\r\nよろしいですか?"))) return;

  // A failure is shown and the window stays, with what the user typed.
  QString failure;
  {
    // The inner block ends before any message box opens, so the user answers it with the normal
    // pointer.
    const Hourglass hourglass;
    const std::string output = FileNameBytes(txtOFname_->text());
    const std::string input = FileNameBytes(txtIFname_->text());
    const std::string title = txtTitle_->text().toStdString();
    try {
      // The output comes first. Both names are plain strings, so swapping them would still compile
      // and would make the user's input the file to be written.
      ConvertFile(output, input, title);
    } catch (const std::exception& e) {
      // fromUtf8 gives a string that is not null even for an empty message, so the isNull test
      // below still tells a failure from success.
      failure = QString::fromUtf8(e.what());
    }
  }
  if (!failure.isNull()) {
    services_.boxes->Warn(this, failure);
    return;
  }
  services_.boxes->Inform(this, QStringLiteral("HTMLファイルの変換が終了しました."));
}

void frmQuelm::Quit() { close(); }

void frmQuelm::BrowseInput() {
  // Without this a cancel would come back as kAccepted and could not be told apart below.
  cdlFOpen_->CancelError = true;
  cdlFOpen_->FileName = txtIFname_->text();
  cdlFOpen_->Filter = QStringLiteral("Text(*.txt;*.doc)|*.txt;*.doc|All Files(*.*)|*.*");
  // Clears the overwrite bit that BrowseOutput leaves in the shared object. DefaultExt is not set
  // here, so it is empty until BrowseOutput has run and "html" from then on.
  cdlFOpen_->Flags = 0;
  // A failed dialog counts as accepted: the box gets whatever FileName holds.
  if (cdlFOpen_->ShowOpen() == CommonDialog::kCancelled) return;
  txtIFname_->setText(cdlFOpen_->FileName);
}

void frmQuelm::BrowseOutput() {
  cdlFOpen_->CancelError = true;
  cdlFOpen_->DefaultExt = QStringLiteral("html");
  // A box of blanks is not empty. With both boxes empty the name of the
  // previous dialog stays.
  if (!txtOFname_->text().isEmpty()) {
    cdlFOpen_->FileName = txtOFname_->text();
  } else if (!txtIFname_->text().isEmpty()) {
    // With only the input named, the dialog opens with a page name derived from it; a name already
    // in the output box takes precedence.
    cdlFOpen_->FileName = QString::fromStdString(HtmlFileName(txtIFname_->text().toStdString()));
  }
  cdlFOpen_->Filter = QStringLiteral("Hyper Text(*.htm;*.html)|*.htm;*.html|All Files(*.*)|*.*");
  cdlFOpen_->Flags = CommonDialog::kOverwritePrompt;
  if (cdlFOpen_->ShowSave() == CommonDialog::kCancelled) return;
  // After a failure FileName still holds the name set above, so a name suggested from the input
  // then appears in the box.
  txtOFname_->setText(cdlFOpen_->FileName);
}

void frmQuelm::OpenHelpDocument() {
  const QString path = HelpDocumentPath(services_.executable_path());
  // Checked first so that a missing document gives the program's own warning rather than whatever
  // the shell does with it.
  if (!FileExists(FileNameBytes(path))) {
    services_.boxes->Warn(this, QStringLiteral("ドキュメントファイルが見つかりません."));
    return;
  }
  // fromLocalFile makes a file URL of the path, so that a space, a "#" or a drive letter in it is
  // not taken for URL syntax.
  services_.shell->Open(this, QUrl::fromLocalFile(path));
}

void frmQuelm::OpenHomePage() { services_.shell->Open(this, QUrl(QString::fromUtf8(build::kHomePage))); }

// The given window is the parent of the about box and also supplies its icon, so the box can be
// shown over a window other than this one.
void frmQuelm::ShowAbout(QWidget& window) {
  services_.about->Show(&window,
                        AboutText(QString::fromUtf8(build::kTitle), build::kVersionMajor, build::kVersionMinor),
                        QString::fromUtf8(build::kCopyright), window.windowIcon());
}

}  // namespace marbrook
