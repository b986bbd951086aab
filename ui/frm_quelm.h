#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace marbrook {

class CommonDialog;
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
};

// The real ones: Qt's message boxes, file dialogs and desktop services.
WindowServices DesktopWindowServices();

// The main window: input name, output name and page title, and the commands
// that convert, choose files, open the help and quit. A QDialog for its
// default button (Enter) and cancel button (Esc); it has a window's frame.
class frmQuelm : public QDialog {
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

 private:
  void CreateControls();
  void CreateMenus();
  void SetPlace(QWidget* control, int left, int top, int width, int height) const;
  void Centre();

  // Commands; buttons and menu entries share them.
  void Convert();
  void Quit();
  void BrowseInput();
  void BrowseOutput();
  void OpenHelpDocument();
  void OpenHomePage();
  void ShowAbout(QWidget& window);

  WindowServices services_;
  bool centred_ = false;

  QWidget* client_ = nullptr;
  QLabel* lblIFname_ = nullptr;
  QLineEdit* txtIFname_ = nullptr;
  QPushButton* cmdIBrows_ = nullptr;
  QLabel* lblOFname_ = nullptr;
  QLineEdit* txtOFname_ = nullptr;
  QPushButton* cmdOBrows_ = nullptr;
  QLabel* Label1_ = nullptr;
  QLineEdit* txtTitle_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  CommonDialog* cdlFOpen_ = nullptr;
};

}  // namespace marbrook
