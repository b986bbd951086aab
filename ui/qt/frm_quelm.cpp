/*
 * Builds the main window from the tables kControls and kMenus, and hands what the user does in it
 * (buttons, menu entries, dropped files) to rules_, which is given the window itself. In the other
 * direction the window offers its texts, boxes, dialogs, check marks and settings through small
 * functions that speak UTF-8 std::string and turn it into Qt's types here. controls_ runs parallel
 * to kControls, and boxes_ is indexed by TextBox, so the order of the table matters throughout.
 * Boxes and dialogs are wrapped in ModalScope, which puts the focus back afterwards.
 */
#include "frm_quelm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "common/texts.h"
#include "document_viewer.h"
#include "file_dialog.h"
#include "message_boxes.h"
#include "rules/twips.h"
#include "shell.h"

namespace marbrook {
namespace {

using window::Command;
using window::ControlKind;
using window::kControls;
using window::TextBox;

QIcon WindowIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/icons/marbrook-%1.png").arg(size));
  return icon;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The local files that a drag carries, in its order.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  // An empty list is how TakeFileDrop learns that a drag is not about files, so missing data must
  // give one too.
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    // Other addresses are left out: a drag of one web address and two files gives the two files.
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  return files;
}

}  // namespace

WindowServices DesktopWindowServices() {
  // Static, because the window keeps plain pointers to them: they are made at the first call and
  // last until the program ends, and further calls give the same four objects.
  static QtMessageBoxes boxes;
  static QtFileDialogBackend file_dialog;
  static DesktopShellOpen shell;
  static QtShellAbout about;
  return {&boxes, &file_dialog, &shell, &about, &marbrook::ExecutablePath, &marbrook::DesktopOpensDocument};
}

// Around a box or dialog: afterwards the window is active again with the
// focus where it was. Window managers do not always give it back, after a
// dialog that showed a box of its own above it.
class frmQuelm::ModalScope {
 public:
  explicit ModalScope(frmQuelm& window) : window_(window), focus_(window.LastFocus()) {}
  ~ModalScope() { window_.GiveFocusBack(focus_); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  frmQuelm& window_;
  // Becomes null if the control is deleted while the box is open, which GiveFocusBack takes as
  // nothing to focus.
  QPointer<QWidget> focus_;
};

// Falls back to the window's own focus widget until a control of the table has had the focus.
QWidget* frmQuelm::LastFocus() const { return last_focus_ != nullptr ? last_focus_.data() : focusWidget(); }

void frmQuelm::GiveFocusBack(QWidget* focus) {
  // A window hidden or closed while the dialog was open must not be raised again.
  if (!isVisible()) return;
  raise();
  activateWindow();
  if (focus != nullptr) focus->setFocus(Qt::ActiveWindowFocusReason);
}

frmQuelm::frmQuelm(const WindowServices& services, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services),
      rules_(*this) {
  setObjectName(QStringLiteral("frmQuelm"));
  setWindowTitle(QString::fromUtf8(text::kWindowCaption));
  setWindowIcon(WindowIcon());
  setAcceptDrops(true);

  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  CreateControls();
  PlaceControls();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client_);
  // The window takes the size of menu bar and client area, and keeps it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Needs the layout made above, since the menu bar is attached through layout().
  CreateMenus();
  // Only now, when controls and menus exist: SetText and SetChecked, for instance, look them up.
  rules_.Start();

  // The control that last had the focus, whatever took it since: a menu
  // opened from the keyboard holds it while a command it ran shows its
  // dialog, and would otherwise keep it after.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The signal covers the whole application, so focus in dialogs and menus is filtered out by
    // the search in controls_. A null `now`, when no widget has the focus, leaves the last control
    // remembered.
    if (now != nullptr && std::find(controls_.begin(), controls_.end(), now) != controls_.end()) last_focus_ = now;
  });
  boxes_[0]->setFocus();
}

frmQuelm::~frmQuelm() = default;

// A label is kept only until the next text box takes it as its own, so in kControls a label must
// come before its box. A text box without a label of its own gets no buddy.
void frmQuelm::CreateControls() {
  QLabel* label = nullptr;
  QWidget* previous = nullptr;
  std::size_t box = 0;
  // Created in tab order.
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const window::Control& c = kControls[i];
    const QString caption = QString::fromUtf8(c.caption);
    QWidget* control = nullptr;
    switch (c.kind) {
      case ControlKind::kLabel:
        control = label = new QLabel(caption, client_);
        break;
      case ControlKind::kTextBox: {
        // QLineEdit by itself stops at 32767 characters.
        auto* t = new QLineEdit(client_);
        // Long titles and paths are the user's business.
        t->setMaxLength(std::numeric_limits<int>::max());
        // A file dropped on it is the window's; text is the box's own.
        t->installEventFilter(this);
        // The n-th text box of the table becomes boxes_[n], and Text and SetText index it by the
        // value of TextBox: both orders must agree.
        boxes_.at(box++) = t;
        // A label's access key passes the focus to its box.
        if (label != nullptr) label->setBuddy(t);
        label = nullptr;
        control = t;
        break;
      }
      case ControlKind::kButton: {
        auto* b = new QPushButton(caption, client_);
        const Command command = c.command;
        connect(b, &QPushButton::clicked, this, [this, command] { rules_.Run(command); });
        // Comparing with a string_view compares the characters, not the addresses of the two
        // names.
        b->setDefault(c.name == std::string_view(window::kDefaultButton));
        control = b;
        break;
      }
    }
    // More than a label for debugging: keyPressEvent finds the cancel button by this name.
    control->setObjectName(QString::fromLatin1(c.name));
    controls_.at(i) = control;
    // Labels take no part in the tab chain; each other control is linked to the one before it, as
    // A to B, then B to C.
    if (c.kind != ControlKind::kLabel) {
      if (previous != nullptr) setTabOrder(previous, control);
      previous = control;
    }
  }
}

void frmQuelm::PlaceControls() {
  const double dpi_x = logicalDpiX();
  const double dpi_y = logicalDpiY();
  // What each control needs for its caption with the window's font.
  const auto needed = [this](const window::Control& c) -> window::Extent {
    // The index comes from the address, so LayOut has to pass the elements of kControls
    // themselves: &kControls[3] gives controls_.at(3), while a copy would give a meaningless
    // index.
    const QWidget* control = controls_.at(static_cast<std::size_t>(&c - kControls));
    const QFontMetrics metrics(control->font());
    switch (c.kind) {
      case ControlKind::kLabel:
        return {control->sizeHint().width(), control->sizeHint().height()};
      case ControlKind::kTextBox:
        // Zero width: a text box asks for no width of its own, only for the height of its line.
        return {0, control->minimumSizeHint().height()};
      case ControlKind::kButton:
        break;
    }
    // The caption with a character's room on either side, inside a frame.
    const QSize text = metrics.size(Qt::TextShowMnemonic, QString::fromUtf8(c.caption));
    // TextShowMnemonic leaves the "&" of an access key out of the measure. A caption of 40 by 16
    // pixels with an average character of 7 needs 40 + 2 * 7 = 54 by 16 + 4 = 20.
    return {text.width() + 2 * metrics.averageCharWidth(), text.height() + 4};
  };
  const window::WindowLayout laid_out = window::LayOut(needed, dpi_x, dpi_y);
  // The places below are relative to client_, the controls' parent; the window follows its size
  // through the layout's SetFixedSize.
  client_->setFixedSize(laid_out.client_width, laid_out.client_height);
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const window::Place& p = laid_out.places.at(i);
    controls_.at(i)->setGeometry(p.left, p.top, p.width, p.height);
  }
}

void frmQuelm::CreateMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("menuBar"));
  layout()->setMenuBar(bar);
  for (const window::Menu& m : window::kMenus) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(m.caption));
    menu->setObjectName(QString::fromLatin1(m.name));
    menu->menuAction()->setObjectName(QString::fromLatin1(m.name));
    for (const window::MenuEntry& e : m.entries) {
      // An entry without a caption is a separator.
      QAction* action = e.caption == nullptr ? menu->addSeparator() : menu->addAction(QString::fromUtf8(e.caption));
      action->setObjectName(QString::fromLatin1(e.name));
      action->setCheckable(e.check);
      const Command command = e.command;
      if (command != Command::kNone) connect(action, &QAction::triggered, this, [this, command] { rules_.Run(command); });
    }
  }
}

void frmQuelm::showEvent(QShowEvent* event) {
  // Once, before the window first appears.
  if (!centred_) {
    // Later showings leave the window where the user has moved it.
    centred_ = true;
    Centre();
  }
  QDialog::showEvent(event);
}

void frmQuelm::keyPressEvent(QKeyEvent* event) {
  // Esc presses the cancel button; QDialog would only hide the window.
  if (event->matches(QKeySequence::Cancel)) {
    // click() runs the same path as the mouse, and does nothing while the button is disabled.
    // kCancelButton must name a button of kControls.
    findChild<QPushButton*>(QString::fromLatin1(window::kCancelButton))->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// True means that the event was a file drag and is dealt with; false leaves it to the caller's
// usual handling, so that dragged text still reaches the text boxes.
bool frmQuelm::TakeFileDrop(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (LocalFiles(drag->mimeData()).empty()) return false;
      // Without this Qt would not deliver the drop that follows.
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::string> files = LocalFiles(drop->mimeData());
      if (files.empty()) return false;
      drop->acceptProposedAction();
      rules_.DropFiles(files);
      return true;
    }
    default:
      return false;
  }
}

void frmQuelm::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeFileDrop(event)) QDialog::dragEnterEvent(event);
}

void frmQuelm::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrop(event)) QDialog::dragMoveEvent(event);
}

void frmQuelm::dropEvent(QDropEvent* event) {
  if (!TakeFileDrop(event)) QDialog::dropEvent(event);
}

bool frmQuelm::eventFilter(QObject* watched, QEvent* event) {
  // Sees the text boxes' events before they do: true ends a file drag here, before the box can
  // handle it. Elsewhere in the window drags arrive through the three handlers above.
  return TakeFileDrop(event) || QDialog::eventFilter(watched, event);
}

void frmQuelm::Centre() {
  QScreen* const s = screen();
  if (s == nullptr) return;
  const QRect area = s->geometry();
  // The outer size: frame, title bar and menu bar, as far as the platform
  // knows the frame before the window is shown.
  const QSize outer = frameGeometry().size();
  // The screen's own corner is added because a second screen may begin at, say, x = 1920.
  move(area.left() + CentredPosition(area.width(), outer.width(), logicalDpiX()),
       area.top() + CentredPosition(area.height(), outer.height(), logicalDpiY()));
}

void frmQuelm::ParCheck(bool& Passed) { rules_.ParCheck(Passed); }

std::string frmQuelm::Text(TextBox box) { return boxes_.at(static_cast<std::size_t>(box))->text().toStdString(); }

void frmQuelm::SetText(TextBox box, const std::string& text) {
  boxes_.at(static_cast<std::size_t>(box))->setText(FromUtf8(text));
}

void frmQuelm::Warn(const std::string& text) {
  const ModalScope scope(*this);
  services_.boxes->Warn(this, FromUtf8(text));
}

bool frmQuelm::Ask(const std::string& text, window::Answer by_default) {
  const ModalScope scope(*this);
  // The box takes a bool, true when Yes is the default answer. The focus goes back only after the
  // answer is there, as scope ends with the function.
  return services_.boxes->Ask(this, FromUtf8(text), by_default == window::Answer::kYes);
}

void frmQuelm::Inform(const std::string& text) {
  const ModalScope scope(*this);
  services_.boxes->Inform(this, FromUtf8(text));
}

void frmQuelm::SetWaitCursor(bool wait) {
  if (wait) {
    // Qt stacks override cursors, so each call with true needs one with false: after two and one
    // the wait cursor is still shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

window::FileDialogResult frmQuelm::RunFileDialog(const window::FileDialogRequest& request) {
  const ModalScope scope(*this);
  return services_.file_dialog->Run(this, ToQt(request));
}

void frmQuelm::ShellOpenDocument(const std::string& path, std::function<void()> failed) {
  services_.shell->OpenDocument(this, FromUtf8(path), std::move(failed));
}

void frmQuelm::ShellOpenAddress(const std::string& address) { services_.shell->Open(this, QUrl(FromUtf8(address))); }

bool frmQuelm::DesktopOpensDocument(const std::string& path) {
  return services_.desktop_opens_document(FromUtf8(path), services_.executable_path());
}

void frmQuelm::ShowDocument(const std::string& path) {
  if (viewer_ == nullptr) {
    // Made once and reused, so the signal is connected once. A ModalScope would not do, as the
    // viewer does not keep the window waiting: the focus goes back when it finishes.
    viewer_ = new DocumentViewer(this);
    // Closed, it gives the window back its focus, as a box does.
    connect(viewer_, &QDialog::finished, this, [this] { GiveFocusBack(viewer_focus_); });
  }
  // Before Open, which may move the focus to the viewer.
  viewer_focus_ = LastFocus();
  viewer_->Open(FromUtf8(path));
}

void frmQuelm::ShellAbout(const std::string& application_text, const std::string& other_text) {
  const ModalScope scope(*this);
  services_.about->Show(this, FromUtf8(application_text), FromUtf8(other_text), windowIcon());
}

void frmQuelm::SetChecked(Command command, bool checked) {
  for (const window::Menu& m : window::kMenus) {
    for (const window::MenuEntry& e : m.entries) {
      // No stop at the first match: all checkable entries that share the command change together.
      if (e.command != command || !e.check) continue;
      // setChecked does not emit triggered, so marking an entry does not run its command again.
      if (auto* action = findChild<QAction*>(QString::fromLatin1(e.name))) action->setChecked(checked);
    }
  }
}

// In the desktop's place for a program's settings: ~/.config/marbrook/marbrook.conf.
bool frmQuelm::Setting(std::string_view name, bool fallback) {
  const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("marbrook"),
                           QStringLiteral("marbrook"));
  // The size is passed because a string_view need not end in a zero. A missing value gives the
  // fallback; a stored text "false", "0" or an empty one reads as false.
  return settings.value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), fallback).toBool();
}

void frmQuelm::KeepSetting(std::string_view name, bool value) {
  // The same scope and names as in Setting, or a kept value would not be found again. The object's
  // destructor writes out what is pending.
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("marbrook"),
                     QStringLiteral("marbrook"));
  settings.setValue(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), value);
}

std::string frmQuelm::ExecutablePath() { return services_.executable_path().toStdString(); }

void frmQuelm::Close() { close(); }

}  // namespace marbrook
