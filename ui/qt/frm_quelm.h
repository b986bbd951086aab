#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

#include "rules/window_rules.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMimeData;
class QShowEvent;

namespace marbrook {

class DocumentViewer;
class FileDialogBackend;
class MessageBoxes;
class ShellAbout;
class ShellOpen;

// What the window asks of the desktop. The window does not own them.
struct WindowServices {
  MessageBoxes* boxes = nullptr;
  FileDialogBackend* file_dialog = nullptr;
  ShellOpen* shell = nullptr;
  ShellAbout* about = nullptr;
  // The running program's file, asked anew at each Help command.
  std::function<QString()> executable_path;
  // Whether the desktop opens a document with a program other than this
  // one (the document, this program's file).
  std::function<bool(const QString&, const QString&)> desktop_opens_document;
};

// The real ones: Qt's message boxes, file dialogs and desktop services.
WindowServices DesktopWindowServices();

// The main window in Qt: its widgets, boxes, dialogs and shell calls, for
// the window's rules. A QDialog for its default button (Enter) and cancel
// button (Esc); it has a window's frame.
class frmQuelm : public QDialog, private window::WindowToolkit {
  Q_OBJECT

 public:
  explicit frmQuelm(const WindowServices& services, QWidget* parent = nullptr);
  ~frmQuelm() override;

  // Sets Passed to true only when the two names may be converted; otherwise
  // shows the warning of the first check that fails.
  void ParCheck(bool& Passed);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ModalScope;

  void CreateControls();
  void CreateMenus();
  void PlaceControls();
  void Centre();
  // True, having handled it, for a drag or drop of files.
  bool TakeFileDrop(QEvent* event);
  // The control that had the focus last, or the window's focus widget.
  QWidget* LastFocus() const;
  // Makes the window active again, with the focus on `focus`.
  void GiveFocusBack(QWidget* focus);

  // What the rules ask of the toolkit.
  std::string Text(window::TextBox box) override;
  void SetText(window::TextBox box, const std::string& text) override;
  void Warn(const std::string& text) override;
  bool Ask(const std::string& text, window::Answer by_default) override;
  void Inform(const std::string& text) override;
  void SetWaitCursor(bool wait) override;
  window::FileDialogResult RunFileDialog(const window::FileDialogRequest& request) override;
  void ShellOpenDocument(const std::string& path, std::function<void()> failed) override;
  void ShellOpenAddress(const std::string& address) override;
  bool DesktopOpensDocument(const std::string& path) override;
  void ShowDocument(const std::string& path) override;
  void ShellAbout(const std::string& application_text, const std::string& other_text) override;
  void SetChecked(window::Command command, bool checked) override;
  bool Setting(std::string_view name, bool fallback) override;
  void KeepSetting(std::string_view name, bool value) override;
  std::string ExecutablePath() override;
  void Close() override;

  WindowServices services_;
  window::WindowRules rules_;
  bool centred_ = false;

  QWidget* client_ = nullptr;
  // The controls of window::kControls, in its order.
  std::array<QWidget*, std::size(window::kControls)> controls_{};
  std::array<QLineEdit*, 3> boxes_{};
  QPointer<DocumentViewer> viewer_;
  QPointer<QWidget> last_focus_;
  QPointer<QWidget> viewer_focus_;  // where the focus goes back when the viewer closes
};

}  // namespace marbrook
